import { useEffect, useRef } from "react";
import { useLibraryStore } from "./libraryStore";

// Notices that a playlist changed elsewhere, published here by the app from the realtime link.
//
// A busy playlist (a collaborator adding a whole album, a clean-up elsewhere) sends a notice per
// song. Each one would read the playlist again and replace the toast, so the notices of one
// playlist are gathered: the first of a burst is handed on at once, the ones that follow within
// `playlistChangeWindowMs` go out together when the window ends, and so on while they keep coming.

export interface PlaylistChange {
  playlistId: string;
  actorId: string | null;
  actorName: string | null;
  /** What was done ("tracks_added", "restored", ...), for the sentence that tells others. */
  operation: string;
  trackTitle: string | null;
}

/** The operation of a notice that the playlist was deleted. */
export const playlistDeletedOperation = "deleted";

/** How long the notices of one playlist are gathered after one was handed on. */
export const playlistChangeWindowMs = 1000;

/**
 * `change` is the newest notice; `batch` every notice handed on together with it (itself last),
 * oldest first.
 */
type Listener = (change: PlaylistChange, myUserId: string | null, batch: readonly PlaylistChange[]) => void;
const listeners = new Set<Listener>();
let myUserId: string | null = null;

interface Burst {
  pending: PlaylistChange[];
  timer: ReturnType<typeof setTimeout>;
}
const bursts = new Map<string, Burst>();

function deliver(batch: PlaylistChange[]): void {
  const change = batch[batch.length - 1]!;
  for (const listener of [...listeners]) listener(change, myUserId, batch);
}

function gather(playlistId: string): void {
  const burst: Burst = {
    pending: [],
    timer: setTimeout(() => {
      bursts.delete(playlistId);
      if (burst.pending.length === 0) return;
      deliver(burst.pending);
      gather(playlistId);
    }, playlistChangeWindowMs),
  };
  bursts.set(playlistId, burst);
}

/** Hands a notice on to every screen listening; `userId` is the signed-in user the link belongs to. */
export function publishPlaylistChange(change: PlaylistChange, userId: string | null = myUserId): void {
  myUserId = userId;
  const burst = bursts.get(change.playlistId);
  // A deleted playlist leaves the side bar and its screen at once; what was gathered for it is moot.
  if (change.operation === playlistDeletedOperation) {
    if (burst) clearTimeout(burst.timer);
    bursts.delete(change.playlistId);
    useLibraryStore.getState().removePlaylist(change.playlistId);
    deliver([change]);
    return;
  }
  if (burst) {
    burst.pending.push(change);
    return;
  }
  deliver([change]);
  gather(change.playlistId);
}

/**
 * The service answered that the playlist no longer exists (a write refused with "not found"): it
 * was deleted elsewhere and its notice missed, so it goes as a live notice of the delete would.
 */
export function publishPlaylistGone(playlistId: string): void {
  publishPlaylistChange({ playlistId, actorId: null, actorName: null, operation: playlistDeletedOperation, trackTitle: null });
}

/** Forgets the notices being gathered, for a test that starts afresh. */
export function resetPlaylistChanges(): void {
  for (const burst of bursts.values()) clearTimeout(burst.timer);
  bursts.clear();
}

/** Calls `handler` with every notice (or gathered notices) while the component is mounted. */
export function usePlaylistChanged(handler: Listener): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    const listener: Listener = (change, userId, batch) => latest.current(change, userId, batch);
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }, []);
}

/**
 * The sentence that tells the user what others did in a batch of notices, or null when they
 * were all the user's own (or nobody's).
 */
export function describeOthersChanges(batch: readonly PlaylistChange[], myUserId: string | null, describe: (change: PlaylistChange) => string): string | null {
  const others = batch.filter((change) => change.actorId !== null && change.actorId !== myUserId);
  if (others.length === 0) return null;
  if (others.length === 1) return describe(others[0]!);
  const actors = [...new Set(others.map((change) => change.actorName || "Someone"))];
  const who = actors.length === 1 ? actors[0]! : `${actors[0]!} and ${actors.length - 1} ${actors.length === 2 ? "other" : "others"}`;
  return `${who} made ${others.length} changes to the playlist`;
}
