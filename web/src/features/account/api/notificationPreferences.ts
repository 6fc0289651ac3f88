// The notification kinds the account has turned on or off, of those this page knows.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import { knownNotificationPreferences } from "../settings/notificationTypes";
import { orFallback } from "./fallback";
import { accountKeys } from "./keys";

export const notificationPreferencesQuery = queryOptions({
  queryKey: accountKeys.notifications(),
  queryFn: () => orFallback(apiEndpoints.fetchNotificationPreferences(), (answer) => knownNotificationPreferences(answer.preferences), []),
});

export const useNotificationPreferences = () => useQuery(notificationPreferencesQuery);
