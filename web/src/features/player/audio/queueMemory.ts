// The remembered queue: saved when the page is hidden or left, restored at start.
import type { PlayerFields, QueueItem } from "../playerTypes";
import { progressKey, queueIndexKey, queueKey } from "../playerTransitions";

export const rememberedQueueLimit = 200;
/** A saved position this close to the end (beyond the crossfade) restores at the start. */
export const nearEndMarginMs = 5000;

function removeRemembered(storage: Storage): void {
  try {
    storage.removeItem(queueKey);
    storage.removeItem(queueIndexKey);
    storage.removeItem(progressKey);
  } catch {
    // Nothing more to do.
  }
}

/**
 * The part of the queue that is saved: at most 200 items around the current one, so that the
 * saved index always names the item that was playing. Starts at the current item's window of
 * 200 (it keeps as much of what comes next as fits, then of what came before).
 */
export function rememberedWindow(queue: readonly QueueItem[], queueIndex: number): { items: QueueItem[]; index: number } {
  const index = Math.max(0, Math.min(queueIndex, queue.length - 1));
  if (queue.length <= rememberedQueueLimit) return { items: [...queue], index: Math.max(0, queueIndex) };
  const start = Math.max(0, Math.min(index, queue.length - rememberedQueueLimit));
  return { items: queue.slice(start, start + rememberedQueueLimit), index: index - start };
}

export function saveQueue(
  state: Pick<PlayerFields, "queue" | "queueIndex" | "progress" | "rememberQueue" | "jam">,
  storage: Storage = localStorage,
): void {
  if (!state.rememberQueue || state.jam) return;
  try {
    if (state.queue.length === 0) {
      removeRemembered(storage);
      return;
    }
    const { items, index } = rememberedWindow(state.queue, state.queueIndex);
    storage.setItem(queueKey, JSON.stringify(items));
    storage.setItem(queueIndexKey, String(Math.max(0, index)));
    storage.setItem(progressKey, String(Math.max(0, Math.round(state.progress))));
  } catch {
    // A full or unavailable storage only loses the convenience.
  }
}

const text = (v: unknown): v is string => typeof v === "string";

export function isRestorableItem(value: unknown): value is QueueItem {
  if (!value || typeof value !== "object") return false;
  const item = value as Record<string, unknown>;
  const track = item.track as Record<string, unknown> | null | undefined;
  return (
    text(item.uid) &&
    item.uid !== "" &&
    text(item.source) &&
    !!track &&
    typeof track === "object" &&
    text(track.id) &&
    track.id !== "" &&
    text(track.title) &&
    typeof track.durationMs === "number" &&
    Number.isFinite(track.durationMs) &&
    Array.isArray(track.artists) &&
    typeof track.isExplicit === "boolean"
  );
}

export interface RestoredQueue {
  fields: Pick<PlayerFields, "queue" | "queueIndex" | "nowPlaying" | "duration" | "progress" | "isPlaying" | "status" | "loadNonce">;
  /** Where to seek once the track's metadata arrives, or null to start at 0. */
  restorePositionMs: number | null;
}

/**
 * Reads the remembered queue. With `rememberQueue` off the keys are removed; a corrupt record
 * is removed too. When an invalid item had to be dropped, the saved position no longer surely
 * belongs to the item at the saved index, so the track restores at its start.
 */
export function restoreQueue(
  state: Pick<PlayerFields, "rememberQueue" | "jam" | "autoResume" | "crossfadeDurationMs" | "loadNonce">,
  storage: Storage = localStorage,
): RestoredQueue | null {
  if (!state.rememberQueue) {
    removeRemembered(storage);
    return null;
  }
  if (state.jam) return null;
  try {
    const raw = storage.getItem(queueKey);
    if (raw === null) return null;
    const parsed: unknown = JSON.parse(raw);
    if (!Array.isArray(parsed)) throw new Error("The remembered queue is not a list.");
    const valid = parsed.filter(isRestorableItem);
    const queue = valid.slice(0, rememberedQueueLimit);
    if (queue.length === 0) return null;
    const droppedAny = valid.length !== parsed.length;

    const savedIndex = Number(storage.getItem(queueIndexKey) ?? "0");
    const indexFits = Number.isInteger(savedIndex) && savedIndex >= 0 && savedIndex < queue.length;
    const index = indexFits ? savedIndex : 0;
    const track = queue[index].track;
    // A position belongs to the song at the saved index; on any other it restores at the start.
    const saved = indexFits ? Number(storage.getItem(progressKey) ?? "0") : 0;
    const nearEnd = saved >= track.durationMs - (state.crossfadeDurationMs + nearEndMarginMs);
    const position =
      !droppedAny && state.autoResume && Number.isFinite(saved) && saved > 0 && !nearEnd ? Math.min(saved, track.durationMs) : 0;
    return {
      fields: {
        queue,
        queueIndex: index,
        nowPlaying: track,
        duration: track.durationMs,
        progress: position,
        isPlaying: false,
        status: "ready",
        loadNonce: state.loadNonce + 1,
      },
      restorePositionMs: position > 0 ? position : null,
    };
  } catch {
    removeRemembered(storage);
    return null;
  }
}
