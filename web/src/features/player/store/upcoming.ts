// What the queue plays after the current item: the ordinary advance, and whether the crossfade
// trigger may move on to it.
import type { PlayerFields, Track } from "../playerTypes";

// Removing the current item leaves `nowPlaying` playing while `queueIndex` designates the
// item that followed it. This remembers that follower for as long as the same load lasts,
// so that `next` plays it instead of passing over it.
let detachedCurrent: { loadNonce: number; nowPlaying: Track | null; followerUid: string } | null = null;

/** Remembers `followerUid` as the item after the current one, removed from the queue. */
export function detachCurrent(state: Pick<PlayerFields, "loadNonce" | "nowPlaying">, followerUid: string): void {
  detachedCurrent = { loadNonce: state.loadNonce, nowPlaying: state.nowPlaying, followerUid };
}

/** The current item is in the queue again (an ordinary advance). */
export function forgetDetachedCurrent(): void {
  detachedCurrent = null;
}

/** Index of the item `next` would load in an ordinary advance. */
export function upcomingIndex(state: PlayerFields): number {
  const detached = detachedCurrent;
  if (detached && detached.loadNonce === state.loadNonce && detached.nowPlaying === state.nowPlaying) {
    const index = state.queue.findIndex((item) => item.uid === detached.followerUid);
    if (index >= 0) return index;
  }
  return state.queueIndex + 1;
}

export function hasNextItem(state: PlayerFields): boolean {
  if (state.jam || state.repeatMode === "track") return false;
  return (
    upcomingIndex(state) < state.queue.length ||
    state.repeatMode === "context" ||
    state.shuffle === "smart" ||
    state.autoplay
  );
}

/**
 * Whether the crossfade trigger moves on to another song now. Only when a song from the queue
 * follows at once: at the end of a queue that stops, under repeat of one track, and where the
 * next songs must first be fetched, the song plays to its end and `next` runs from there, so
 * that no music is cut short and the status never shows loading over a song still heard. A
 * next song shorter than two crossfades is joined at the end too: it plays whole, and never
 * fades into a third song while the first still fades out.
 */
export function crossfadeMovesOn(state: PlayerFields): boolean {
  if (state.jam || state.repeatMode === "track" || !state.nowPlaying) return false;
  const index = upcomingIndex(state);
  const following =
    index < state.queue.length
      ? state.queue[index]
      : state.shuffle !== "smart" && state.repeatMode === "context"
        ? state.queue[0]
        : undefined;
  return following !== undefined && following.track.durationMs >= 2 * state.crossfadeDurationMs;
}
