import type { ComponentType } from "react";
import { Navigate, Route } from "react-router";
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

function routeElements(access: RouteAccess) {
  return appRoutes
    .filter((route) => route.access === access)
    .map(({ path, Screen }) => <Route key={path} path={path} element={<Screen />} />);
}

export const signedInRouteElements = (
  <>
    {routeElements("signedIn")}
    <Route path="*" element={<Navigate to={homePath} replace />} />
  </>
);

export const signedOutRouteElements = (
  <>
    {routeElements("signedOut")}
    <Route path="*" element={<Navigate to={loginPath} replace />} />
  </>
);

function NoOnboarding() {
  return <Navigate to={homePath} replace />;
}

/** The screen of the onboarding path and any path below it, drawn without the layout. */
export const OnboardingScreen: ComponentType = appRoutes.find((route) => route.access === "onboarding")?.Screen ?? NoOnboarding;

/** The chunks to load once the page is idle, each once. */
export const idlePrefetchChunks: readonly ScreenLoader[] = [
  ...new Set(appRoutes.flatMap((route) => (route.prefetchWhenIdle ? [route.prefetchWhenIdle] : []))),
];
