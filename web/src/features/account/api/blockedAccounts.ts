// The accounts this user has blocked.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import { orFallback } from "./fallback";
import { socialKeys } from "@/features/social";

export const blockedAccountsQuery = queryOptions({
  queryKey: socialKeys.blocked(),
  queryFn: () => orFallback(apiEndpoints.fetchBlockedUsers(), (answer) => answer.users, []),
});

export const useBlockedAccounts = () => useQuery(blockedAccountsQuery);
