import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { MotionConfig } from "framer-motion";
import { lazy, Suspense, useEffect, useRef, type ReactNode } from "react";
import { BrowserRouter, useNavigate } from "react-router";
import { queryClient } from "@/api";
import { RouteTableProvider } from "@/design";
import { AuthProvider, cachedSessionUser, useAuth } from "@/features/auth";
import { startMediaSessionBridge } from "@/features/player";
import { installBeforeQuitHandler, installDeepLinkBridge, installSessionWarning, installWindowChromeSync } from "./desktopBridge";
import { WindowDragRegion } from "./layout/WindowDragRegion";
import { LoadingScreen } from "./layout/LoadingScreen";
import { appRouteTable } from "./routes";
import { SignedOutApp } from "./SignedOutApp";

// The signed-in application (its shell, the player and its audio engine, the library) is a
// chunk of its own: the sign-in screen never waits for it. A start with a remembered user
// fetches it at once, beside the host's session check, so the signed-in start waits no longer.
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
        <MotionConfig reducedMotion="user">
          <Router>
            <AuthProvider>
              <AppGate />
            </AuthProvider>
          </Router>
        </MotionConfig>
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
  useEffect(() => startMediaSessionBridge(), []);
  useEffect(() => installBeforeQuitHandler(), []);
  useEffect(() => installSessionWarning(), []);
  useEffect(() => installWindowChromeSync(), []);
  useEffect(() => {
    if (cachedSessionUser()) void loadSignedInApp();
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

function SignedInLoading() {
  return (
    <>
      <WindowDragRegion />
      <LoadingScreen />
    </>
  );
}
