// The taste the account screen edits: chosen genres and artists, and the genres on offer.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { AccountTaste } from "@/api/contracts";
import { orFallback } from "./fallback";
import { accountKeys } from "./keys";

export const accountTasteQuery = queryOptions({
  queryKey: accountKeys.taste(),
  queryFn: (): Promise<AccountTaste> =>
    orFallback(apiEndpoints.fetchAccountTaste(), (taste) => taste, { genres: [], artists: [], availableGenres: [] }),
});

export const useAccountTaste = () => useQuery(accountTasteQuery);
