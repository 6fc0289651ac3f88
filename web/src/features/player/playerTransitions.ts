// State changes shared by the player store and the queue's own continuations.
import type { PlayerFields, QueueItem } from "./playerTypes";

export const historyLimit = 100;

/** `history` with the current track in front, when one is current. */
export function pushHistory(state: Pick<PlayerFields, "nowPlaying" | "history">): string[] {
  if (!state.nowPlaying) return state.history;
  return [state.nowPlaying.id, ...state.history].slice(0, historyLimit);
}

/** Asks the audio side to load item `index` and play it. */
export function loadItem(state: Pick<PlayerFields, "loadNonce">, item: QueueItem, index: number): Partial<PlayerFields> {
  return {
    nowPlaying: item.track,
    queueIndex: index,
    progress: 0,
    duration: item.track.durationMs,
    buffered: 0,
    isPlaying: true,
    status: "loading",
    error: null,
    loadNonce: state.loadNonce + 1,
  };
}

/** Back to the start of the current track. */
export function restart(state: Pick<PlayerFields, "seekNonce">): Partial<PlayerFields> {
  return { progress: 0, pendingSeekMs: 0, seekNonce: state.seekNonce + 1 };
}

/** Paused at the start of the current track; the queue, index and track stay. */
export function stopPlayback(state: Pick<PlayerFields, "nowPlaying" | "seekNonce">, immediateFade: boolean): Partial<PlayerFields> {
  return {
    isPlaying: false,
    status: state.nowPlaying ? "paused" : "idle",
    ...restart(state),
    immediateFade,
  };
}

export const queueKey = "tarvello:queue";
export const queueIndexKey = "tarvello:queueIndex";
export const progressKey = "tarvello:progress";

/** Writes one remembered-queue key; a full or unavailable storage is ignored. */
export function writeRemembered(state: Pick<PlayerFields, "rememberQueue">, key: string, value: string): void {
  if (!state.rememberQueue) return;
  try {
    localStorage.setItem(key, value);
  } catch {
    // Remembering the queue is a convenience; playback goes on without it.
  }
}
