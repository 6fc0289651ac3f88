import { useLocation } from "react-router";
import { PageSkeleton } from "./PageSkeletons";
import { useRouteTable } from "./routeTable";

export type { SkeletonKind } from "./routeTable";

/** The loading placeholder of the screen at the current path. */
export function RouteSkeleton() {
  return <PageSkeleton kind={useRouteTable().skeletonFor(useLocation().pathname)} />;
}
