import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { lazy, Suspense, useEffect, useRef, type ReactNode, type RefObject } from "react";
import { BrowserRouter, useNavigate } from "react-router";
import { queryClient } from "@/api";
import { RouteTableProvider } from "@/design";
import { AuthProvider, cachedSessionUser, useAuth, type AuthStatusKind } from "@/features/auth";
import { preloadHomeScreen } from "@/features/browse";
import {
  installBeforeQuitHandler,
  installDeepLinkBridge,
  installSessionWarning,
  installWindowChromeSync,
  keepEarlyMediaAsks,
  type MediaAsk,
} from "./desktopBridge";
import { WindowDragRegion } from "./layout/WindowDragRegion";
import { LoadingScreen } from "./layout/LoadingScreen";
import { appRouteTable } from "./routes";
import { isHomeStart } from "./signInPrefetch";
import { SignedOutApp } from "./SignedOutApp";

// The signed-in application (its shell, the player and its audio engine, the library) is a
// chunk of its own: the sign-in screen never waits for it. A start with a remembered user
// fetches it at once, beside the host's session check, with the home screen's chunk when the
// start is at home, so the signed-in start waits no longer.
const loadSignedInApp = () => import("./SignedInApp");
const SignedInApp = lazy(() => loadSignedInApp().then((module) => ({ default: module.SignedInApp })));

export type AppRouter = (props: { children: ReactNode }) => ReactNode;

function PageRouter({ children }: { children: ReactNode }) {
  return <BrowserRouter useTransitions={false}>{children}</BrowserRouter>;
}

export interface AppProps {
  /** The page's own query cache unless given (tests give each render a fresh one). */
  client?: QueryClient;
  /** The browser's history unless given (tests start at a route in memory). */
  Router?: AppRouter;
}

export function App({ client = queryClient, Router = PageRouter }: AppProps) {
  return (
    <QueryClientProvider client={client}>
      <RouteTableProvider value={appRouteTable}>
        <Router>
          <AuthProvider>
            <AppGate />
          </AuthProvider>
        </Router>
      </RouteTableProvider>
    </QueryClientProvider>
  );
}

/**
 * Chooses between the loading screen, the sign-in screens and the signed-in application,
 * and installs the desktop bridges for the life of the page.
 */
export function AppGate() {
  const { status } = useAuth();
  const navigate = useNavigate();
  // The router hands out a new navigate function after every navigation; re-installing
  // the bridge each time would leave moments with no listener, in which a link is lost.
  const latestNavigate = useRef(navigate);
  latestNavigate.current = navigate;

  useEffect(() => installDeepLinkBridge((path) => latestNavigate.current(path)), []);
  const player = usePlayerFromSignIn(status);
  useEffect(() => installBeforeQuitHandler(() => player.current?.usePlayerStore.getState().pause()), [player]);
  useEffect(() => installSessionWarning(), []);
  useEffect(() => installWindowChromeSync(), []);
  useEffect(() => {
    if (!cachedSessionUser()) return;
    void loadSignedInApp();
    if (isHomeStart(window.location.pathname)) preloadHomeScreen().catch(() => undefined);
  }, []);

  if (status === "signedIn")
    return (
      <Suspense fallback={<SignedInLoading />}>
        <SignedInApp />
      </Suspense>
    );
  return (
    <>
      <WindowDragRegion />
      {status === "loading" ? <LoadingScreen /> : <SignedOutApp />}
    </>
  );
}

type PlayerFeature = typeof import("@/features/player");

/**
 * Loads the player at the first sign-in and runs its bridge to the desktop's media controls
 * while a user is signed in. Before the first sign-in nothing can play, so the player's chunk
 * stays out of the sign-in screen's first load. A play or pause of the media controls on the
 * loading screen before then is kept for the player, which plays the song it restores (or not)
 * as asked. The sign-in screen drops every press, the first time as after a sign-out: stopping
 * the bridge at the sign-out clears the controls, which show nothing playing until the next
 * sign-in, and nothing pressed meanwhile reaches the player. The ref holds the player once it is
 * loaded.
 */
function usePlayerFromSignIn(status: AuthStatusKind): RefObject<PlayerFeature | null> {
  const player = useRef<PlayerFeature | null>(null);
  const signedIn = status === "signedIn";
  const takeEarlyAsks = useRef<(() => MediaAsk[]) | null>(null);
  useEffect(() => {
    const take = keepEarlyMediaAsks();
    takeEarlyAsks.current = take;
    return () => void take();
  }, []);
  useEffect(() => {
    if (status === "signedOut") takeEarlyAsks.current?.();
  }, [status]);
  useEffect(() => {
    if (!signedIn) return;
    let stop: (() => void) | null = null;
    let stopped = false;
    void import("@/features/player").then((feature) => {
      if (stopped) return;
      player.current = feature;
      stop = feature.startMediaSessionBridge(takeEarlyAsks.current?.() ?? []);
    });
    return () => {
      stopped = true;
      stop?.();
    };
  }, [signedIn]);
  return player;
}

function SignedInLoading() {
  return (
    <>
      <WindowDragRegion />
      <LoadingScreen />
    </>
  );
}
