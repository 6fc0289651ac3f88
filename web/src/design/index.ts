// Shared components and the design system. Features import them from here.
export { AppLink, linkTarget, type AppLinkProps, type LinkTarget } from "./AppLink";
export { lazyScreen, loadedScreenModules, preloadScreenModule, type ScreenLoader, type ScreenModule } from "./lazyScreen";
export { ErrorPanel, genericErrorMessage, QueryView } from "./QueryView";
export {
  routeTableOf,
  RouteTableProvider,
  useRouteTable,
  type FeatureRoute,
  type RouteAccess,
  type RouteTable,
  type SkeletonKind,
} from "./routeTable";
export { RouteSkeleton } from "./RouteSkeleton";
export { ScreenPlaceholder } from "./ScreenPlaceholder";
