// The account's sign-in methods: its e-mail, whether it has a password, its linked logins.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { AccountSecurity } from "@/api/contracts";
import { orFallback } from "./fallback";
import { accountKeys } from "./keys";

export const accountSecurityQuery = queryOptions({
  queryKey: accountKeys.security(),
  queryFn: (): Promise<AccountSecurity> =>
    orFallback(apiEndpoints.fetchAccountSecurity(), (security) => security, { email: null, hasPassword: true, logins: [] }),
});

export const useAccountSecurity = () => useQuery(accountSecurityQuery);
