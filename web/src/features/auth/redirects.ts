import { homePath, isPublicAuthPath, loginPath, onboardingPath } from "@/config/routes";
import type { SessionUser } from "./commands";
import { isOnboardingPath } from "./nextPath";

export type AuthStatusKind = "loading" | "signedIn" | "signedOut";

/**
 * The path that replaces the current one for this session state, or null to stay. Only
 * the pathname counts: a query string is not carried into "next".
 */
export function authRedirectFor(status: AuthStatusKind, user: SessionUser | null, pathname: string): string | null {
  if (status === "loading") return null;
  const onSignInPage = isPublicAuthPath(pathname);
  if (status === "signedOut") {
    if (onSignInPage) return null;
    if (pathname === "/" || pathname === homePath) return loginPath;
    return `${loginPath}?next=${encodeURIComponent(pathname)}`;
  }
  // The host holds a session but could not read the user (offline at start, for example).
  if (user === null) return onSignInPage ? homePath : null;
  if (user.onboardedAt === null) return isOnboardingPath(pathname) ? null : onboardingPath;
  return onSignInPage || isOnboardingPath(pathname) ? homePath : null;
}
