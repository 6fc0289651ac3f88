import { useEffect, useRef } from "react";

// Notices that a playlist changed elsewhere, published here by the app from the realtime link.

export interface PlaylistChange {
  playlistId: string;
  actorId: string | null;
  actorName: string | null;
  /** What was done ("tracks_added", "restored", ...), for the sentence that tells others. */
  operation: string;
  trackTitle: string | null;
}

type Listener = (change: PlaylistChange, myUserId: string | null) => void;
const listeners = new Set<Listener>();
let myUserId: string | null = null;

/** Hands a notice to every screen listening; `userId` is the signed-in user the link belongs to. */
export function publishPlaylistChange(change: PlaylistChange, userId: string | null = myUserId): void {
  myUserId = userId;
  for (const listener of listeners) listener(change, userId);
}

/** Calls `handler` with every notice while the component is mounted. */
export function usePlaylistChanged(handler: Listener): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    const listener: Listener = (change, userId) => latest.current(change, userId);
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }, []);
}
