// The months that have a capsule.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { insightsKeys } from "./keys";

export const capsuleMonthsQuery = queryOptions({
  queryKey: insightsKeys.capsuleMonths(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchCapsuleMonths()),
});

export const useCapsuleMonthsQuery = () => useQuery(capsuleMonthsQuery);
