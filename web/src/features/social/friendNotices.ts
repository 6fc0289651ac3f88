// Friends' now-playing notices, as the Connect link delivers them. The realtime connection feeds
// `deliverFriendNowPlaying`; screens subscribe for their own lifetime with `useFriendNowPlaying`.
import { useEffect, useLayoutEffect, useRef } from "react";

type FriendListener = (userId: string) => void;

const listeners = new Set<FriendListener>();

/** Hands a friend's notice (the friend's user id) to every subscribed screen. */
export function deliverFriendNowPlaying(userId: string): void {
  for (const listener of [...listeners]) listener(userId);
}

/** Calls the latest `listener` with each friend notice while the calling component is mounted. */
export function useFriendNowPlaying(listener: FriendListener): void {
  const latest = useRef(listener);
  useLayoutEffect(() => {
    latest.current = listener;
  });
  useEffect(() => {
    const entry: FriendListener = (userId) => latest.current(userId);
    listeners.add(entry);
    return () => {
      listeners.delete(entry);
    };
  }, []);
}
