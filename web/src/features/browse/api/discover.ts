// The discover screen's shelves; kept for the next start by the start-up cache.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { browseKeys } from "./keys";

export const discoverQuery = queryOptions({
  queryKey: browseKeys.discover(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchDiscover()),
});

export const useDiscoverQuery = () => useQuery(discoverQuery);
