// What friends are playing: loaded at mount, every minute, whenever the page becomes visible
// and shortly after a friend's notice; the service clock is estimated from each round trip.
import { useEffect, useRef, useState } from "react";
import { apiEndpoints } from "@/api";
import type { FriendListening } from "@/api/contracts";
import { useFriendNowPlaying } from "../friendNotices";

export const friendsReloadIntervalMs = 60_000;
export const friendNoticeDelayMs = 1200;
const clockTickMs = 1000;

export type FriendsListeningState =
  | { kind: "loading" }
  | { kind: "failed" }
  | { kind: "loaded"; friends: FriendListening[] };

export interface FriendsListeningView {
  state: FriendsListeningState;
  /** The service's time now, by the local clock and the estimated offset. */
  serviceNowMs: number;
}

export function useFriendsListening(): FriendsListeningView {
  const [state, setState] = useState<FriendsListeningState>({ kind: "loading" });
  const [offsetMs, setOffsetMs] = useState(0);
  const [nowMs, setNowMs] = useState(() => Date.now());
  const loadRef = useRef<() => void>(() => {});
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    let alive = true;
    const load = async () => {
      const sentAt = Date.now();
      const result = await apiEndpoints.fetchFriendsListening();
      if (!alive) return;
      if (!result.ok) {
        // A failed reload keeps what was shown; only a first failure says so.
        setState((previous) => (previous.kind === "loaded" ? previous : { kind: "failed" }));
        return;
      }
      setOffsetMs(result.value.serverTimeMs - Math.round((sentAt + Date.now()) / 2));
      setState({ kind: "loaded", friends: result.value.friends });
    };
    loadRef.current = () => void load();
    void load();
    const reload = setInterval(() => void load(), friendsReloadIntervalMs);
    const tick = setInterval(() => setNowMs(Date.now()), clockTickMs);
    const onVisibility = () => {
      if (document.visibilityState === "visible") void load();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      alive = false;
      loadRef.current = () => {};
      clearInterval(reload);
      clearInterval(tick);
      document.removeEventListener("visibilitychange", onVisibility);
      if (noticeTimer.current !== null) clearTimeout(noticeTimer.current);
      noticeTimer.current = null;
    };
  }, []);

  useFriendNowPlaying(() => {
    // One timer: notices within the delay ride on the first one's reload.
    if (noticeTimer.current !== null) return;
    noticeTimer.current = setTimeout(() => {
      noticeTimer.current = null;
      loadRef.current();
    }, friendNoticeDelayMs);
  });

  return { state, serviceNowMs: nowMs + offsetMs };
}
