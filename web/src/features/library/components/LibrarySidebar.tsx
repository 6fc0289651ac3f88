import { lazy, Suspense } from "react";
import { useLibraryStore } from "../libraryStore";

// The side bar's code loads as its own chunk (it brings drag-and-drop and the menus of the
// browsing screens); until it is there the sidebar shows its placeholder rows.
const Panel = lazy(() => import("../sidebar/LibrarySidebarPanel").then((module) => ({ default: module.LibrarySidebarPanel })));

export function LibrarySidebarPlaceholder() {
  const collapsed = useLibraryStore((state) => state.isCollapsed);
  return (
    <nav aria-label="Your Library" aria-busy data-testid="library-sidebar" className="liquid-sidebar flex h-full flex-col gap-1 overflow-hidden rounded-[12px] p-3">
      {Array.from({ length: 8 }, (_, index) => (
        <span key={index} className="flex items-center gap-3 p-2">
          <span className="size-12 shrink-0 animate-pulse rounded-md bg-white/8 motion-reduce:animate-none" />
          {!collapsed && <span className="h-3 flex-1 animate-pulse rounded bg-white/8 motion-reduce:animate-none" />}
        </span>
      ))}
    </nav>
  );
}

/** "Your Library" beside the main area on wide windows. */
export function LibrarySidebar() {
  return (
    <Suspense fallback={<LibrarySidebarPlaceholder />}>
      <Panel />
    </Suspense>
  );
}
