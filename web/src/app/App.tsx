import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { useEffect, useRef, type ReactNode } from "react";
import { BrowserRouter, useNavigate } from "react-router";
import { queryClient } from "@/api";
import { RouteTableProvider } from "@/design";
import { AuthProvider, useAuth } from "@/features/auth";
import { startMediaSessionBridge } from "@/features/player";
import { installBeforeQuitHandler, installDeepLinkBridge, installWindowChromeSync } from "./desktopBridge";
import { WindowDragRegion } from "./layout/WindowDragRegion";
import { LoadingScreen } from "./layout/LoadingScreen";
import { appRouteTable } from "./routes";
import { SignedInApp } from "./SignedInApp";
import { SignedOutApp } from "./SignedOutApp";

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
  useEffect(() => startMediaSessionBridge(), []);
  useEffect(() => installBeforeQuitHandler(), []);
  useEffect(() => installWindowChromeSync(), []);

  if (status === "signedIn") return <SignedInApp />;
  return (
    <>
      <WindowDragRegion />
      {status === "loading" ? <LoadingScreen /> : <SignedOutApp />}
    </>
  );
}
