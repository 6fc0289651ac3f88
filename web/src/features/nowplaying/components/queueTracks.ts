// What the now-playing views read of the queue.
import { useShallow } from "zustand/react/shallow";
import { joinArtistNames, usePlayerStore, type QueueItem, type Track } from "@/features/player";

/** The item after the current one in the local queue, or null. */
export function useNextQueueItem(): QueueItem | null {
  return usePlayerStore((s) => (s.queueIndex >= 0 ? (s.queue[s.queueIndex + 1] ?? null) : null));
}

/** The items after the current one; their position p is queue index `queueIndex` + 1 + p. */
export function useUpcomingItems(): QueueItem[] {
  return usePlayerStore(useShallow((s) => s.queue.slice(s.queueIndex + 1)));
}

export const artistNames = (track: Pick<Track, "artists">, fallback = "") =>
  track.artists.length > 0 ? joinArtistNames(track.artists) : fallback;
