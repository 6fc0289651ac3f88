// Reordering the upcoming songs from the keyboard: Space on a row lifts its song, the up and
// down arrows move it one place, Space or Enter drops it and Escape puts it back. Every key
// moves the song from where the queue holds it at that moment, so keys that come faster than
// the list is drawn still move the lifted song, one place each.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { arrayMove } from "@dnd-kit/sortable";
import { usePlayerStore } from "@/features/player";

/** Moves the upcoming item `activeUid` to where `overUid` is and hands the new order to the store. */
export function reorderUpcoming(activeUid: string, overUid: string): void {
  const player = usePlayerStore.getState();
  const upcoming = player.queue.slice(player.queueIndex + 1);
  const from = upcoming.findIndex((item) => item.uid === activeUid);
  const to = upcoming.findIndex((item) => item.uid === overUid);
  if (from < 0 || to < 0 || from === to) return;
  player.setUpcomingQueue(arrayMove(upcoming, from, to));
}

/** The upcoming items' uids, as the store holds them now. */
function upcomingUids(): string[] {
  const player = usePlayerStore.getState();
  return player.queue.slice(player.queueIndex + 1).map((item) => item.uid);
}

export const reorderInstructions = "Press Space on a song to pick it up, the up and down arrows to move it, Space to drop it or Escape to put it back.";

export interface KeyboardReorder {
  /** The uid of the lifted song, or null. */
  lifted: string | null;
  /** What a screen reader is told of the last key. */
  announcement: string;
  /** For the list's keys, caught before the rows' own. */
  onKeyDownCapture: (event: KeyboardEvent<HTMLElement>) => void;
}

/**
 * `uidAt` names the song of the row that has the focus (from the key's target), or null off a
 * row; `titleOf` a song's title by uid; `focusRow` moves the focus to the row at a position
 * once it is drawn there.
 */
export function useKeyboardReorder({
  uidAt,
  titleOf,
  focusRow,
}: {
  uidAt: (target: HTMLElement) => string | null;
  titleOf: (uid: string) => string;
  focusRow: (position: number) => void;
}): KeyboardReorder {
  const [lifted, setLifted] = useState<string | null>(null);
  const [announcement, setAnnouncement] = useState("");
  const start = useRef<{ uid: string; position: number } | null>(null);
  const [follow, setFollow] = useState<{ position: number } | null>(null);

  // The moved row is drawn at its new place a render later: the focus goes after it there.
  useEffect(() => {
    if (follow) focusRow(follow.position);
  }, [follow, focusRow]);

  // A song that leaves the queue while lifted (played, removed) is no longer held.
  const liftedGone = usePlayerStore((s) => lifted !== null && !s.queue.slice(s.queueIndex + 1).some((item) => item.uid === lifted));
  useEffect(() => {
    if (liftedGone) {
      start.current = null;
      setLifted(null);
    }
  }, [liftedGone]);

  const place = (uid: string) => {
    const uids = upcomingUids();
    return { position: uids.indexOf(uid), count: uids.length };
  };

  const onKeyDownCapture = (event: KeyboardEvent<HTMLElement>) => {
    const target = event.target as HTMLElement;
    const held = start.current?.uid ?? null;
    if (held === null) {
      if (event.key !== " " || target.getAttribute("role") !== "row") return;
      const uid = uidAt(target);
      if (uid === null) return;
      event.preventDefault();
      event.stopPropagation();
      const { position, count } = place(uid);
      start.current = { uid, position };
      setLifted(uid);
      setAnnouncement(`Picked up ${titleOf(uid)}. Position ${position + 2} of ${count + 1}.`);
      return;
    }
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      event.stopPropagation();
      const uids = upcomingUids();
      const from = uids.indexOf(held);
      const to = from + (event.key === "ArrowDown" ? 1 : -1);
      if (from < 0 || to < 0 || to >= uids.length) return;
      reorderUpcoming(held, uids[to]!);
      setFollow({ position: to });
      setAnnouncement(`${titleOf(held)} moved to position ${to + 2} of ${uids.length + 1}.`);
    } else if (event.key === " " || event.key === "Enter") {
      event.preventDefault();
      event.stopPropagation();
      const { position, count } = place(held);
      start.current = null;
      setLifted(null);
      setAnnouncement(`Dropped ${titleOf(held)} at position ${position + 2} of ${count + 1}.`);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      const from = start.current!;
      const uids = upcomingUids();
      const back = uids[Math.min(from.position, uids.length - 1)];
      if (back !== undefined && back !== held) reorderUpcoming(held, back);
      setFollow({ position: upcomingUids().indexOf(held) });
      start.current = null;
      setLifted(null);
      setAnnouncement(`${titleOf(held)} put back at position ${from.position + 2}.`);
    } else if (event.key === "Tab") {
      start.current = null;
      setLifted(null);
    }
  };

  return { lifted, announcement, onKeyDownCapture };
}
