// The accounts this user has blocked.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import { orFallback } from "./fallback";
import { accountKeys } from "./keys";

export const blockedAccountsQuery = queryOptions({
  queryKey: accountKeys.blocked(),
  queryFn: () => orFallback(apiEndpoints.fetchBlockedUsers(), (answer) => answer.users, []),
});

export const useBlockedAccounts = () => useQuery(blockedAccountsQuery);
