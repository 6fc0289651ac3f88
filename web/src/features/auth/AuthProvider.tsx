import { useQueryClient } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { persistStartupCache, restoreStartupCache } from "@/api";
import { loginPath } from "@/config/routes";
import { authHasSession, authStatus, signedOutStatus, type AuthStatus, type SessionUser } from "./commands";
import { subscribeAuthChanged } from "./events";
import { takeNextPath } from "./nextPath";
import { authRedirectFor, type AuthStatusKind } from "./redirects";
import { cachedSessionUser, clearSessionCaches, primeSession } from "./session";
import { setAuthLostHandler } from "./tokenProvider";

export const authRecheckIntervalMs = 15_000;

export interface AuthContextValue {
  status: AuthStatusKind;
  user: SessionUser | null;
  /** Asks the host for the session again and applies the answer. */
  reload(): Promise<void>;
}

export const AuthContext = createContext<AuthContextValue>({ status: "loading", user: null, reload: async () => undefined });

export function useAuth(): AuthContextValue {
  return useContext(AuthContext);
}

interface SessionState {
  status: AuthStatusKind;
  user: SessionUser | null;
}

const askStatus = (): Promise<AuthStatus> => authStatus().catch(() => signedOutStatus);
const statusOf = (answer: AuthStatus): AuthStatusKind => (answer.signedIn ? "signedIn" : "signedOut");

export function AuthProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [session, setSession] = useState<SessionState>({ status: "loading", user: null });

  // Steps that run across awaits read the latest render's user and navigate function.
  const latest = useRef({ user: session.user, navigate });
  latest.current = { user: session.user, navigate };

  const reload = useCallback(async () => {
    const answer = await askStatus();
    const current = latest.current.user;
    const userChanged = current !== null && answer.user !== null && current.id !== answer.user.id;
    if (!answer.signedIn || userChanged) clearSessionCaches(queryClient);
    primeSession(queryClient, answer);
    setSession((previous) => ({
      status: statusOf(answer),
      user: answer.user ?? (answer.signedIn ? previous.user : null),
    }));
  }, [queryClient]);

  // Start: show the previous run's user at once when the host still holds a refresh token,
  // then let the host's answer confirm or overturn it.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void (async () => {
      const cached = cachedSessionUser();
      if (cached && (await authHasSession().catch(() => false))) {
        restoreStartupCache(queryClient, cached.id);
        setSession((previous) => ({
          status: previous.status === "loading" ? "signedIn" : previous.status,
          user: previous.user ?? cached,
        }));
      }
      await reload();
    })();
  }, [queryClient, reload]);

  useEffect(() => persistStartupCache(queryClient, () => latest.current.user?.id ?? null), [queryClient]);

  useEffect(
    () =>
      subscribeAuthChanged(() => {
        void (async () => {
          clearSessionCaches(queryClient);
          const answer = await askStatus();
          primeSession(queryClient, answer);
          setSession({ status: statusOf(answer), user: answer.user });
          latest.current.navigate(answer.signedIn ? takeNextPath() : loginPath, { replace: true });
        })();
      }),
    [queryClient],
  );

  useEffect(() => {
    setAuthLostHandler(() => {
      setSession({ status: "signedOut", user: null });
      clearSessionCaches(queryClient);
      latest.current.navigate(loginPath, { replace: true });
    });
    return () => setAuthLostHandler(null);
  }, [queryClient]);

  // The host holds a session but no user (the service was out of reach): ask again until
  // a user arrives.
  const waitingForUser = session.status === "signedIn" && session.user === null;
  useEffect(() => {
    if (!waitingForUser) return;
    const recheck = () => void reload();
    const timer = setInterval(recheck, authRecheckIntervalMs);
    window.addEventListener("online", recheck);
    return () => {
      clearInterval(timer);
      window.removeEventListener("online", recheck);
    };
  }, [waitingForUser, reload]);

  // Within the commit that drew the path, not after it: a passive effect runs a moment later,
  // and a navigation in between (a deep link's event) would be replaced by the redirect chosen
  // for the path before it.
  useLayoutEffect(() => {
    const target = authRedirectFor(session.status, session.user, pathname);
    if (target !== null) latest.current.navigate(target, { replace: true });
  }, [session.status, session.user, pathname]);

  const value = useMemo(() => ({ ...session, reload }), [session, reload]);
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
