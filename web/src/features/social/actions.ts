// Follow and block: shared by the profile screen and the account settings. They answer plain
// records and never throw for a failed request; the mutations in api/follow.ts wrap them and
// mark the reads they change.
import { apiEndpoints } from "@/api";
import { createWriteHold, failureCode, heldWrite } from "@/features/library";

export type FollowFailureReason = "unauthenticated" | "invalid_input" | "not_found" | "self_follow" | "blocked" | "rate_limited" | "internal_error";

export type FollowOutcome =
  | { ok: true; isFollowing: boolean; followerCount: number }
  | { ok: false; reason: FollowFailureReason; retryAfterSeconds?: number };

const keptFollowReasons: readonly string[] = ["unauthenticated", "invalid_input", "not_found", "self_follow", "blocked", "rate_limited"];

export const followFailureMessages: Record<string, string> = {
  blocked: "You cannot follow this account.",
  not_found: "That account is no longer available.",
  rate_limited: "You are following a little too fast. Try again shortly.",
  self_follow: "You cannot follow yourself.",
  unauthenticated: "Your session expired. Sign in again.",
};

export const followFailureMessage = (reason: string) => followFailureMessages[reason] ?? "Something went wrong. Try again.";

/** Follows or unfollows a user; the service answers the new state. Kept to the waits the service asks for. */
export const toggleFollowAction = heldWrite(createWriteHold(), async (input: unknown): Promise<FollowOutcome> => {
  const targetUserId = (input as { targetUserId?: unknown } | null)?.targetUserId;
  if (typeof targetUserId !== "string") return { ok: false, reason: "invalid_input" };
  const result = await apiEndpoints.toggleFollow(targetUserId);
  if (!result.ok) {
    const { retryAfterSeconds } = result.failure;
    const code = failureCode(result.failure);
    const reason = (keptFollowReasons.includes(code) ? code : "internal_error") as FollowFailureReason;
    return retryAfterSeconds === null ? { ok: false, reason } : { ok: false, reason, retryAfterSeconds };
  }
  return { ok: true, isFollowing: result.value.isFollowing, followerCount: result.value.followerCount };
});

/** Blocks or unblocks a user; a failure carries the service's own message. */
export async function setBlockedAction(input: unknown): Promise<{ ok: true; isBlocked: boolean } | { ok: false; message: string }> {
  const { targetUserId, blocked } = (input ?? {}) as { targetUserId?: unknown; blocked?: unknown };
  if (typeof targetUserId !== "string" || typeof blocked !== "boolean") {
    return { ok: false, message: "That request was not valid." };
  }
  const result = await apiEndpoints.setUserBlocked(targetUserId, blocked);
  if (!result.ok) return { ok: false, message: result.failure.message };
  return { ok: true, isBlocked: result.value.isBlocked };
}

/** The account settings' name for blocking. */
export const setUserBlockedAction = setBlockedAction;
