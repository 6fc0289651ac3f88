import { useLocation } from "react-router";
import { useRouteTable } from "./routeTable";

export type { SkeletonKind } from "./routeTable";

// Until the design system's page skeletons exist every kind draws the same pulsing page;
// the kind is on the element so each can get its own layout without touching the table.
export function RouteSkeleton() {
  const kind = useRouteTable().skeletonFor(useLocation().pathname);
  return (
    <div aria-busy="true" aria-label="Loading" data-skeleton={kind} className="flex flex-col gap-4 px-6 py-8">
      <div className="h-8 w-64 animate-pulse rounded bg-white/8" />
      {Array.from({ length: 8 }, (_, row) => (
        <div key={row} className="h-10 w-full animate-pulse rounded bg-white/8" />
      ))}
    </div>
  );
}
