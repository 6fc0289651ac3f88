// The capsule of one month: its top songs, artists and time listened.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { insightsKeys } from "./keys";

export const capsuleQuery = (periodKey: string) =>
  queryOptions({ queryKey: insightsKeys.capsule(periodKey), queryFn: async () => unwrapResult(await apiEndpoints.fetchCapsule(periodKey)) });

export const useCapsuleQuery = (periodKey: string) => useQuery(capsuleQuery(periodKey));
