// The queue beside the main content and in the full-screen view: what plays now and what
// comes next, reordered by dragging or from the keyboard, each upcoming item with play, remove
// and a menu; only the upcoming rows in view are drawn.
import { Music, Play, Trash2, X } from "lucide-react";
import { memo, useCallback, type MouseEvent } from "react";
import { resolveArtworkUrl } from "@/api";
import { ContextMenu, useAppNavigate, useContextMenu, useSidePanelStore } from "@/design";
import { formatDuration, usePlayerStore, type Track } from "@/features/player";
import { artistNames, useUpcomingItems } from "./queueTracks";
import { SidePanel } from "./SidePanel";
import { queueMenuItems } from "./trackActions";
import { playUpcoming, UpcomingRows, type UpcomingRowProps } from "./UpcomingRows";

export const queuePanelWidth = 320;

function Artwork({ track, children }: { track: Track; children?: React.ReactNode }) {
  return (
    <div className="relative size-10 shrink-0 overflow-hidden rounded-md bg-white/8">
      {track.artworkUrl ? (
        <img src={resolveArtworkUrl(track.artworkUrl)} alt="" className="size-full object-cover" />
      ) : (
        <div className="grid size-full place-items-center text-textMuted">
          <Music size={16} aria-hidden="true" />
        </div>
      )}
      {children}
    </div>
  );
}

type PanelMenu = (event: MouseEvent, track: Track) => void;

const QueueItemRow = memo(function QueueItemRow({ item, onMenu }: UpcomingRowProps<PanelMenu>) {
  const { track } = item;
  return (
    <div
      role="row"
      tabIndex={0}
      aria-label={track.title}
      onContextMenu={(event) => onMenu(event, track)}
      className="group flex cursor-grab items-center gap-3 rounded-lg px-2 py-1.5 outline-none hover:bg-white/8 focus-visible:ring-2 focus-visible:ring-brandBright active:cursor-grabbing"
    >
      <span role="gridcell">
        <Artwork track={track}>
          <button
            type="button"
            aria-label={`Play ${track.title}`}
            onClick={() => playUpcoming(item.uid)}
            className="focus-ring absolute inset-0 grid place-items-center bg-black/60 opacity-0 transition-opacity focus-visible:opacity-100 group-hover:opacity-100"
          >
            <Play size={16} aria-hidden="true" className="fill-current" />
          </button>
        </Artwork>
      </span>
      <span role="gridcell" className="min-w-0 flex-1">
        <span className="block truncate text-sm font-semibold">{track.title}</span>
        <span className="block truncate text-xs text-textMuted">{artistNames(track, "Unknown artist")}</span>
      </span>
      <span role="gridcell" className="flex items-center">
        <span className="text-xs tabular-nums text-textMuted group-focus-within:hidden group-hover:hidden">{formatDuration(track.durationMs)}</span>
        <button
          type="button"
          aria-label={`Remove ${track.title} from queue`}
          onClick={() => usePlayerStore.getState().removeFromQueue(item.uid)}
          className="focus-ring hidden rounded-full p-1 text-textMuted hover:text-textBase group-focus-within:block group-hover:block"
        >
          <X size={16} aria-hidden="true" />
        </button>
      </span>
    </div>
  );
});

function NowPlayingEntry({ track }: { track: Track }) {
  return (
    <section aria-label="Now playing" className="flex flex-col gap-2">
      <h3 className="px-2 text-sm font-bold">Now playing</h3>
      <div className="flex items-center gap-3 rounded-lg px-2 py-1.5">
        <Artwork track={track} />
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm font-semibold text-brandBright">{track.title}</div>
          <div className="truncate text-xs text-textMuted">{artistNames(track, "Unknown artist")}</div>
        </div>
        <span className="text-xs tabular-nums text-textMuted">{formatDuration(track.durationMs)}</span>
      </div>
    </section>
  );
}

export function QueueEmptyState() {
  return (
    <div className="flex flex-col items-center gap-2 px-6 py-16 text-center">
      <Music size={40} aria-hidden="true" className="text-textMuted" />
      <p className="font-bold">Your queue is empty</p>
      <p className="text-sm text-textMuted">Play a song to get started</p>
    </div>
  );
}

export function QueuePanel() {
  const open = useSidePanelStore((s) => s.queuePanelOpen);
  const nowPlaying = usePlayerStore((s) => s.nowPlaying);
  const hasItems = usePlayerStore((s) => s.queue.length > 0);
  const upcoming = useUpcomingItems();
  const { push } = useAppNavigate();
  const menu = useContextMenu();
  const { open: openContextMenu } = menu;
  const openMenu = useCallback((event: MouseEvent, track: Track) => openContextMenu(event, queueMenuItems(track, push)), [openContextMenu, push]);

  return (
    <SidePanel
      open={open}
      label="Queue"
      width={queuePanelWidth}
      heading={<h2 className="text-base font-bold text-textBase">Queue</h2>}
      actions={
        hasItems && (
          <button
            type="button"
            aria-label="Clear queue"
            onClick={() => usePlayerStore.getState().clearQueue()}
            className="focus-ring inline-flex items-center gap-1.5 rounded-full px-3 py-1 text-xs font-semibold text-textMuted hover:bg-white/10 hover:text-textBase"
          >
            <Trash2 size={14} aria-hidden="true" /> Clear
          </button>
        )
      }
      closeLabel="Close queue"
      onClose={() => useSidePanelStore.getState().closeQueuePanel()}
    >
      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-4">
        {nowPlaying && <NowPlayingEntry track={nowPlaying} />}
        {upcoming.length > 0 && (
          <section aria-label="Next in queue" className="mt-4 flex flex-col gap-2">
            <h3 className="px-2 text-sm font-bold">Next in queue</h3>
            <UpcomingRows items={upcoming} Row={QueueItemRow} onMenu={openMenu} gridLabel="Next in queue" />
          </section>
        )}
        {!nowPlaying && upcoming.length === 0 && <QueueEmptyState />}
      </div>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </SidePanel>
  );
}
