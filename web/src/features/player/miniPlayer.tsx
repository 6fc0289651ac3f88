// The mini player as the shell sees it: its state, the ways in and out, and its view, whose
// module loads the first time the mini player shows.
import { lazy, Suspense } from "react";

export { enterMiniPlayer, exitMiniPlayer, miniPlayerLoader, restoreWindowAfterReload, toggleMiniPlayer, useMiniPlayer } from "./miniPlayerStore";

const LazyMiniPlayerView = lazy(() => import("./mini/MiniPlayerView").then((module) => ({ default: module.MiniPlayerView })));

export function MiniPlayerView() {
  return (
    <Suspense fallback={<section aria-label="Mini player" aria-busy="true" className="h-screen" />}>
      <LazyMiniPlayerView />
    </Suspense>
  );
}
