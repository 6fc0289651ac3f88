import { homePath, onboardingPath } from "@/config/routes";

// Where the page goes after the next successful sign-in. The sign-in screens remember it
// just before they sign in; the provider takes it once the host confirms the session.
let pendingNextPath = homePath;

/** Only in-app paths are kept; anything that could leave the application becomes the home path. */
export function rememberNextPath(path: string): void {
  const inApp = path.startsWith("/") && !path.startsWith("//") && !path.startsWith("/\\");
  pendingNextPath = inApp ? path : homePath;
}

export function takeNextPath(): string {
  const path = pendingNextPath;
  pendingNextPath = homePath;
  return path;
}

export function isOnboardingPath(path: string): boolean {
  return path === onboardingPath || path.startsWith(onboardingPath + "/");
}
