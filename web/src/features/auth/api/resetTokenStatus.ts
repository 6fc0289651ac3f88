// Whether a password-reset link can still be used, asked once per token.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { ResetLinkReason } from "../passwordReset";
import { authKeys } from "./keys";

export type TokenStatus = "valid" | ResetLinkReason;

/** The token's status as the service tells it; a failed request counts as an invalid link. */
export async function loadResetTokenStatus(token: string): Promise<TokenStatus> {
  const result = await apiEndpoints.fetchResetTokenStatus(token);
  return result.ok ? result.value.status : "invalid";
}

export const resetTokenStatusQuery = (token: string) =>
  queryOptions({ queryKey: authKeys.resetToken(token), queryFn: () => loadResetTokenStatus(token), retry: false });

export const useResetTokenStatus = (token: string) => useQuery(resetTokenStatusQuery(token));
