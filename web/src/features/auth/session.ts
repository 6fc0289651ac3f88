import type { QueryClient } from "@tanstack/react-query";
import {
  activeJamQuery,
  cachedMeResponse,
  clearDedupedReads,
  clearStartupCache,
  meQueryKey,
  restoreStartupCache,
} from "@/api";
import { MeResponse } from "@/api/contracts";
import type { AuthStatus, SessionUser } from "./commands";
import { cacheAccessToken } from "./tokenCache";

/** Forgets every piece of server data the page holds for the session that ended. */
export function clearSessionCaches(queryClient: QueryClient): void {
  queryClient.clear();
  clearStartupCache();
  clearDedupedReads();
}

export type SignInPrefetch = (queryClient: QueryClient, pathname: string) => void;

// The other features' first reads, named by the app that composes them (auth reaches no feature).
let prefetchFeatures: SignInPrefetch = () => undefined;

export function setSignInPrefetch(prefetch: SignInPrefetch): void {
  prefetchFeatures = prefetch;
}

/** Starts loading what the first screens after sign-in are likely to show; nothing is awaited. */
export function prefetchAfterSignIn(queryClient: QueryClient, pathname: string): void {
  void queryClient.prefetchQuery(activeJamQuery);
  prefetchFeatures(queryClient, pathname);
}

/** Seeds the caches from a status answer of the host. */
export function primeSession(queryClient: QueryClient, status: AuthStatus): void {
  cacheAccessToken(status.accessToken);
  const me = MeResponse.safeParse(status.me);
  if (me.success) queryClient.setQueryData(meQueryKey, me.data);
  if (status.signedIn && status.user !== null) {
    restoreStartupCache(queryClient, status.user.id);
    prefetchAfterSignIn(queryClient, window.location.pathname);
  }
}

/** The user of the previous run, from the start-up cache, when its record is still valid. */
export function cachedSessionUser(): SessionUser | null {
  const me = MeResponse.safeParse(cachedMeResponse());
  if (!me.success) return null;
  const { id, email, displayName, handle, avatarUrl, role, tier } = me.data.user;
  return { id, email, displayName, handle, avatarUrl, role, tier, onboardedAt: me.data.onboardedAt };
}
