import { QueryClientProvider } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { BrowserRouter, useNavigate } from "react-router";
import { queryClient } from "@/api";
import { RouteTableProvider } from "@/design";
import { AuthProvider, useAuth } from "@/features/auth";
import { startMediaSessionBridge } from "@/features/player";
import { installBeforeQuitHandler, installDeepLinkBridge, installSessionWarning, installWindowChromeSync } from "./desktopBridge";
import { WindowDragRegion } from "./layout/WindowDragRegion";
import { LoadingScreen } from "./layout/LoadingScreen";
import { appRouteTable } from "./routes";
import { SignedInApp } from "./SignedInApp";
import { SignedOutApp } from "./SignedOutApp";

export function App() {
  return (
    <QueryClientProvider client={queryClient}>
      <RouteTableProvider value={appRouteTable}>
        <BrowserRouter useTransitions={false}>
          <AuthProvider>
            <AppGate />
          </AuthProvider>
        </BrowserRouter>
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

  if (status === "signedIn") return <SignedInApp />;
  return (
    <>
      <WindowDragRegion />
      {status === "loading" ? <LoadingScreen /> : <SignedOutApp />}
    </>
  );
}
