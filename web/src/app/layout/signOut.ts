import { requestAccountRecords } from "@/api";
import { loginPath } from "@/config/routes";
import { authLogout, notifyAuthChanged } from "@/features/auth";
import { unsubscribeWebPush } from "@/features/notify";
import { clearPresence } from "@/features/social";

/** Ends the session on the host; the authentication provider then shows the sign-in screens. */
export async function signOut(): Promise<void> {
  await authLogout().catch(() => undefined);
  notifyAuthChanged();
}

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
 * The account menu's "Log out": presence and push are withdrawn, then the session ends and the
 * page starts again on the sign-in screen, holding nothing of the account.
 */
export async function logOut(): Promise<void> {
  await clearPresence();
  await unsubscribeWebPush().catch(() => undefined);
  await signOut();
  leaveForSignIn();
}
