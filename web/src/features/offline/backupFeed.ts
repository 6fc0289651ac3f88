// The backup feed: keeps the songs around the play queue downloaded while the backup is on.
import type { TrackView } from "@/api";
import type { DownloadManager } from "./downloadManager";

export const backupDebounceMs = 5000;

export interface QueueSnapshot {
  queue: readonly { track: TrackView }[];
  queueIndex: number;
}

/** What the feed needs of the player: its queue, and word when it changes. */
export interface QueueSource {
  getState(): QueueSnapshot;
  subscribe(listener: (state: QueueSnapshot, previous: QueueSnapshot) => void): () => void;
}

/** The current song and those after it, then the ones played before, most recent first; no repeats. */
export function backupList({ queue, queueIndex }: QueueSnapshot): TrackView[] {
  const from = Math.max(0, queueIndex);
  const ordered = [...queue.slice(from), ...queue.slice(0, Math.min(from, queue.length)).reverse()];
  const seen = new Set<string>();
  const list: TrackView[] = [];
  for (const { track } of ordered) {
    if (seen.has(track.id)) continue;
    seen.add(track.id);
    list.push(track);
  }
  return list;
}

export function installBackupFeed(manager: DownloadManager, queue: QueueSource): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const trigger = () => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      void manager.syncBackup(backupList(queue.getState()));
    }, backupDebounceMs);
  };
  const offQueue = queue.subscribe((state, previous) => {
    if (state.queue !== previous.queue || state.queueIndex !== previous.queueIndex) trigger();
  });
  const offManager = manager.store.subscribe((state, previous) => {
    if (state.index.settings.backupEnabled !== previous.index.settings.backupEnabled) trigger();
  });
  return () => {
    if (timer !== null) clearTimeout(timer);
    offQueue();
    offManager();
  };
}
