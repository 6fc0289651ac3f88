export { AuthContext, AuthProvider, authRecheckIntervalMs, useAuth } from "./AuthProvider";
export type { AuthContextValue } from "./AuthProvider";
export { authChangedEvent, notifyAuthChanged, subscribeAuthChanged } from "./events";
export { LocalAccountGuard, accountSettingsKeys, accountStateKeys, applyLocalAccount, localAccountKey } from "./localAccount";
export { isOnboardingPath, rememberNextPath, takeNextPath } from "./nextPath";
export { authRedirectFor } from "./redirects";
export type { AuthStatusKind } from "./redirects";
export { cachedSessionUser, prefetchAfterSignIn, primeSession, setSignInPrefetch } from "./session";
export {
  AuthStatus,
  SessionUser,
  authAccessToken,
  authForget,
  authHasSession,
  authLogin,
  authLogout,
  authLogoutAll,
  authOAuthStart,
  authRefresh,
  authRegister,
  authStatus,
  signedOutStatus,
} from "./commands";
export { idleFormStatus } from "./formStatus";
export { AuthLayout, authRoutes } from "./routes";
export { cacheAccessToken, clearAccessTokenCache, getAccessToken } from "./tokenCache";
export { authTokenProvider, setAuthLostHandler } from "./tokenProvider";
