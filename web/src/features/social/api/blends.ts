// The user's Blends.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { socialKeys } from "./keys";

export const blendsQuery = queryOptions({
  queryKey: socialKeys.blends(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchBlends()),
});

export const useBlendsQuery = () => useQuery(blendsQuery);
