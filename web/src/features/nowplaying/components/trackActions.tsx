// The song menus and the action bar of the now-playing views, taken from the shared song menu:
// each view offers the part of it that fits where it is.
import { useShallow } from "zustand/react/shallow";
import type { ContextMenuItem } from "@/design";
import { compactTrackMenuItems, queuedTrackMenuItems, TrackContextMenu } from "@/features/songs";
import { usePlayerStore, type Track } from "@/features/player";

/** The side panel's track menu. */
export function panelMenuItems(track: Track, navigate: (path: string) => void): ContextMenuItem[] {
  return compactTrackMenuItems(track, navigate);
}

/** The menu of an upcoming row of the queue panel: the song is already queued. */
export function queueMenuItems(track: Track, navigate: (path: string) => void): ContextMenuItem[] {
  return queuedTrackMenuItems(track, navigate);
}

/** Play or pause, like, and the song's menu, with the queue as the songs around it. */
export function TrackActions({ track }: { track: Track }) {
  const queueTracks = usePlayerStore(useShallow((s) => s.queue.map((item) => item.track)));
  return <TrackContextMenu track={track} contextTracks={queueTracks} contextLabel="Now Playing" />;
}
