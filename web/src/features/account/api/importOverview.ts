// The import screen's overview: the Spotify connection and the import jobs.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { accountKeys } from "./keys";

export const importOverviewQuery = queryOptions({
  queryKey: accountKeys.importOverview(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchImportOverview()),
});

export const useImportOverviewQuery = () => useQuery(importOverviewQuery);
