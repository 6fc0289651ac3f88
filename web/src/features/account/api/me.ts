// The signed-in user: profile fields, preferences and onboarding state. Read by most of the page,
// seeded at sign-in and kept for the next start by the start-up cache.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { accountKeys } from "./keys";

export const meStaleTimeMs = 300_000;

export const meQuery = queryOptions({
  queryKey: accountKeys.me(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchMe()),
  staleTime: meStaleTimeMs,
});

export const useMe = () => useQuery(meQuery);
export const usePreferences = () => useQuery({ ...meQuery, select: (me) => me.preferences });
