// The queue as a page: what plays now and what comes next, with the library's song rows; the
// upcoming rows are reordered by dragging or from the keyboard.
import { Music } from "lucide-react";
import { useCallback, type CSSProperties, type MouseEvent } from "react";
import { ContextMenu, EmptyState, useContextMenu, type ContextMenuItem } from "@/design";
import { TrackListHeader, trackNumberWidth, TrackRow } from "@/features/songs";
import { usePlayerStore } from "@/features/player";
import { queueContext, UpcomingRows, UpcomingTrackRow } from "../components/UpcomingRows";
import { useUpcomingItems } from "../components/queueTracks";

export function QueueScreen() {
  const nowPlaying = usePlayerStore((s) => s.nowPlaying);
  const upcoming = useUpcomingItems();
  const menu = useContextMenu();
  const { open } = menu;
  const openMenu = useCallback((event: MouseEvent, items: ContextMenuItem[]) => open(event, items), [open]);

  // The screen keeps its heading when empty, so the page still opens with what it is.
  if (!nowPlaying && upcoming.length === 0) {
    return (
      <div className="mx-auto w-full max-w-[72rem] px-4 py-6 md:px-8">
        <h1 className="mb-6 text-3xl font-bold">Queue</h1>
        <EmptyState icon={Music} title="Your queue is empty" description="Play a song to get started" />
      </div>
    );
  }

  return (
    <div className="mx-auto w-full max-w-[72rem] px-4 py-6 md:px-8">
      <header className="mb-6 flex items-center justify-between gap-4">
        <h1 className="text-3xl font-bold">Queue</h1>
        {upcoming.length > 0 && (
          <button
            type="button"
            onClick={() => usePlayerStore.getState().clearQueue()}
            className="focus-ring rounded-full border border-white/20 px-4 py-1.5 text-sm font-semibold hover:border-white/40"
          >
            Clear queue
          </button>
        )}
      </header>
      <div role="grid" aria-label="Queue" style={{ "--track-number-width": trackNumberWidth(upcoming.length + 1) } as CSSProperties}>
        <TrackListHeader variant="queue" />
        {nowPlaying && (
          <section aria-label="Now playing" className="mt-4">
            <h2 className="mb-2 px-4 text-lg font-bold">Now playing</h2>
            <div role="rowgroup">
              <TrackRow
                index={0}
                track={nowPlaying}
                variant="queue"
                albumTitle={nowPlaying.albumTitle}
                playbackContext={queueContext}
                onRequestMenu={openMenu}
              />
            </div>
          </section>
        )}
        {upcoming.length > 0 && (
          <section aria-label="Next in queue" className="mt-8">
            <h2 className="mb-2 px-4 text-lg font-bold">Next in queue</h2>
            <UpcomingRows items={upcoming} Row={UpcomingTrackRow} onMenu={openMenu} />
          </section>
        )}
      </div>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </div>
  );
}
