import { authLogout, notifyAuthChanged } from "@/features/auth";
import { unsubscribeWebPush } from "@/features/notify";
import { clearPresence } from "@/features/social";

/** Ends the session on the host; the authentication provider then shows the sign-in screens. */
export async function signOut(): Promise<void> {
  await authLogout().catch(() => undefined);
  notifyAuthChanged();
}

/** The account menu's "Log out": withdraw presence and push first, then sign out. */
export async function logOut(): Promise<void> {
  await clearPresence();
  await unsubscribeWebPush().catch(() => undefined);
  await signOut();
}
