// The account screen's reads besides ["me"]. A failed read gives the tab its fall-back, so
// that a tab never stalls on a secondary list.
import { queryOptions } from "@tanstack/react-query";
import { apiEndpoints, type ApiResult } from "@/api";
import type { AccountTaste } from "@/api/contracts";
import { knownNotificationPreferences } from "../settings/notificationTypes";

async function orFallback<T, R>(request: Promise<ApiResult<T>>, pick: (value: T) => R, fallback: R): Promise<R> {
  const result = await request;
  return result.ok ? pick(result.value) : fallback;
}

export const accountTasteQuery = queryOptions({
  queryKey: ["account", "taste"],
  queryFn: (): Promise<AccountTaste> =>
    orFallback(apiEndpoints.fetchAccountTaste(), (taste) => taste, { genres: [], artists: [], availableGenres: [] }),
});

export const notificationPreferencesQuery = queryOptions({
  queryKey: ["account", "notifications"],
  queryFn: () => orFallback(apiEndpoints.fetchNotificationPreferences(), (answer) => knownNotificationPreferences(answer.preferences), []),
});

export const blockedAccountsQuery = queryOptions({
  queryKey: ["account", "blocked"],
  queryFn: () => orFallback(apiEndpoints.fetchBlockedUsers(), (answer) => answer.users, []),
});
