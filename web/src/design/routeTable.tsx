import { createContext, useContext, type ComponentType } from "react";
import { matchPath } from "react-router";
import type { ScreenLoader } from "./lazyScreen";

// Loading placeholders per kind of screen. Each route names its kind in its feature's
// routes.ts; a path that is no route shows the plain page.
export type SkeletonKind =
  | "home"
  | "discover"
  | "search"
  | "library"
  | "folder"
  | "media-square"
  | "media-round"
  | "track-list"
  | "genre"
  | "stats"
  | "capsule"
  | "capsule-time-listened"
  | "capsule-artists"
  | "capsule-tracks"
  | "friends"
  | "jam"
  | "blend"
  | "import"
  | "onboarding"
  | "insight"
  | "radio"
  | "profile"
  | "account"
  | "page";


/**
 * Where a screen is drawn: inside the signed-in layout, signed in but without the layout
 * (onboarding), or in the sign-in frame while signed out.
 */
export type RouteAccess = "signedIn" | "onboarding" | "signedOut";

/** One screen of a feature: its path, its (usually lazy) component and how it loads. */
export interface FeatureRoute {
  path: string;
  Screen: ComponentType;
  access: RouteAccess;
  /** The placeholder drawn while the screen's chunk or data loads; the plain page when left out. */
  skeleton?: SkeletonKind;
  /** A chunk worth loading once the page is idle, for the screens most often opened next. */
  prefetchWhenIdle?: ScreenLoader;
}

/** What shared components need to know of the routes without importing any feature. */
export interface RouteTable {
  /** True when the path is exactly one of the routes (by the router's own matching). */
  isKnownPath(path: string): boolean;
  skeletonFor(path: string): SkeletonKind;
}

const matches = (pattern: string, path: string) => matchPath({ path: pattern, end: true }, path) !== null;

export function routeTableOf(routes: readonly FeatureRoute[]): RouteTable {
  return {
    isKnownPath: (path) => routes.some((route) => matches(route.path, path)),
    skeletonFor: (path) => routes.find((route) => matches(route.path, path))?.skeleton ?? "page",
  };
}

const RouteTableContext = createContext<RouteTable>(routeTableOf([]));

export const RouteTableProvider = RouteTableContext.Provider;

export function useRouteTable(): RouteTable {
  return useContext(RouteTableContext);
}
