import { useLayoutEffect, type ComponentType } from "react";
import { Route, useNavigate } from "react-router";
import { homePath, loginPath } from "@/config/routes";
import { routeTableOf, type FeatureRoute, type RouteAccess, type ScreenLoader } from "@/design";
import { accountRoutes } from "@/features/account";
import { authRoutes } from "@/features/auth";
import { browseRoutes } from "@/features/browse";
import { libraryRoutes } from "@/features/library";
import { insightsRoutes } from "@/features/insights";
import { notifyRoutes } from "@/features/notify";
import { offlineRoutes } from "@/features/offline";
import { nowPlayingRoutes } from "@/features/nowplaying";
import { socialRoutes } from "@/features/social";

// The router's table: every feature's routes, put together. A new screen is one entry in
// its feature's routes.ts.
export const appRoutes: readonly FeatureRoute[] = [
  ...browseRoutes,
  ...libraryRoutes,
  ...nowPlayingRoutes,
  ...offlineRoutes,
  ...socialRoutes,
  ...insightsRoutes,
  ...accountRoutes,
  ...notifyRoutes,
  ...authRoutes,
];

/** What the shared components know of the routes: the known paths and their skeletons. */
export const appRouteTable = routeTableOf(appRoutes);

/** True when the path is exactly one of the routes (by the router's own matching). */
export const isKnownRoutePath = appRouteTable.isKnownPath;

/**
 * Replaces the path it was drawn for with `to`, within the commit that drew it. The router's own
 * `Navigate` waits for the passive effects, a moment in which a navigation can come in (a deep
 * link's event); it would then replace the new path with one chosen for the old.
 */
function Redirect({ to }: { to: string }) {
  const navigate = useNavigate();
  useLayoutEffect(() => {
    void navigate(to, { replace: true });
  }, [navigate, to]);
  return null;
}

function routeElements(access: RouteAccess) {
  return appRoutes
    .filter((route) => route.access === access)
    .map(({ path, Screen }) => <Route key={path} path={path} element={<Screen />} />);
}

export const signedInRouteElements = (
  <>
    {routeElements("signedIn")}
    <Route path="*" element={<Redirect to={homePath} />} />
  </>
);

export const signedOutRouteElements = (
  <>
    {routeElements("signedOut")}
    <Route path="*" element={<Redirect to={loginPath} />} />
  </>
);

function NoOnboarding() {
  return <Redirect to={homePath} />;
}

/** The screen of the onboarding path and any path below it, drawn without the layout. */
export const OnboardingScreen: ComponentType = appRoutes.find((route) => route.access === "onboarding")?.Screen ?? NoOnboarding;

/** The chunks to load once the page is idle, each once. */
export const idlePrefetchChunks: readonly ScreenLoader[] = [
  ...new Set(appRoutes.flatMap((route) => (route.prefetchWhenIdle ? [route.prefetchWhenIdle] : []))),
];
