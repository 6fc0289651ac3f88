// A jam invitation, by its join code.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiFailureError, apiEndpoints, type ApiFailure } from "@/api";
import type { JamInvite } from "@/api/contracts";
import { isJoinCode } from "../jam/jamActions";
import { socialKeys } from "./keys";

// A lost connection or a failing service is not an answer about the code: the query fails, so
// the screen offers to try again instead of calling the invitation invalid.
const isOutage = (failure: ApiFailure) => failure.httpStatus === null || failure.httpStatus >= 500;

/**
 * The invitation behind a code, or null for a malformed or unknown code (no request is made for
 * a malformed one). Throws when the service could not be asked.
 */
export async function lookupJamInvite(code: string): Promise<JamInvite | null> {
  const normalized = code.trim().toUpperCase();
  if (!isJoinCode(normalized)) return null;
  const result = await apiEndpoints.fetchJamInvite(normalized);
  if (result.ok) return result.value;
  if (isOutage(result.failure)) throw new ApiFailureError(result.failure);
  return null;
}

export const jamInviteQuery = (code: string) =>
  queryOptions({ queryKey: socialKeys.jamInvite(code), queryFn: () => lookupJamInvite(code), enabled: code !== "" });

export const useJamInvite = (code: string) => useQuery(jamInviteQuery(code));
