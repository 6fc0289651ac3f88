import { defaultTimeoutMs, requestAccountRecords, settleChanges } from "@/api";
import { loginPath } from "@/config/routes";
import { authLogout } from "@/features/auth";
import { unsubscribeWebPush } from "@/features/notify";
import { clearPresence } from "@/features/social";

/**
 * The longest a Log out waits for the user's changes to be answered: as long as the page waits
 * for any answer. One still unanswered then stays noted in the account's records, and is told at
 * the account's next sign-in.
 */
export const logOutChangesWaitMs = defaultTimeoutMs;

function leaveForSignIn(): void {
  // The account's records are set aside as the next page load starts; the reload also leaves
  // behind everything this page holds of the account in memory (stores, query caches, modules).
  try {
    requestAccountRecords(null, window.localStorage);
  } catch {
    // No storage: nothing is kept to set aside.
  }
  window.location.replace(loginPath);
}

/**
 * The Log out before the page leaves: the user's changes on their way are answered first (for a
 * while), then presence and push are withdrawn and the session ends on the host. The page that
 * follows shows the sign-in screens.
 */
export async function endSession(): Promise<void> {
  await settleChanges(logOutChangesWaitMs);
  await clearPresence();
  await unsubscribeWebPush().catch(() => undefined);
  await authLogout().catch(() => undefined);
}

/**
 * The account menu's "Log out": the session ends, then the page starts again on the sign-in
 * screen, holding nothing of the account.
 */
export async function logOut(): Promise<void> {
  await endSession();
  leaveForSignIn();
}
