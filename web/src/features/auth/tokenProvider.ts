// The API client's tokens from the session the host keeps: the cached access token, one
// renewal through the host, and the page's sign-out when the session is gone.
import type { RefreshOutcome, TokenProvider } from "@/api";
import { authForget, authRefresh } from "./commands";
import { cacheAccessToken, clearAccessTokenCache, getAccessToken } from "./tokenCache";

let authLostHandler: (() => void) | null = null;

/** Keeps one handler; a later registration replaces the earlier one. */
export function setAuthLostHandler(handler: (() => void) | null): void {
  authLostHandler = handler;
}

export const authTokenProvider: TokenProvider = {
  getAccessToken: () => getAccessToken().catch(() => null),
  async refresh(): Promise<RefreshOutcome> {
    let token: string | null;
    try {
      token = await authRefresh();
    } catch {
      return { kind: "unavailable" };
    }
    cacheAccessToken(token);
    return token === null ? { kind: "invalid" } : { kind: "ok", accessToken: token };
  },
  onAuthLost() {
    clearAccessTokenCache();
    authForget().catch(() => undefined);
    authLostHandler?.();
  },
};
