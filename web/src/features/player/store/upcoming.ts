// What the queue plays after the current item: the ordinary advance, and whether the crossfade
// trigger may move on to it.
import { playbackError, playbackRecoveryPolicy, skippedSongMessage } from "../playbackErrors";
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

// Items ahead whose preload showed they will not play, known for as long as the same load
// lasts. One the failure policy would skip at its turn is passed over as the player moves on, as
// that skip would have done after trying it, so the song playing fades into the one that really
// plays next instead of being cut off by a failure at the crossfade point. One it would not skip
// is left to its turn, but the song playing is heard to its end before it.
let unplayableAhead: { loadNonce: number; nowPlaying: Track | null; skippable: Map<string, boolean> } | null = null;

const sameLoad = (held: { loadNonce: number; nowPlaying: Track | null } | null, state: Pick<PlayerFields, "loadNonce" | "nowPlaying">) =>
  held !== null && held.loadNonce === state.loadNonce && held.nowPlaying === state.nowPlaying;

/** Remembers the item `uid` ahead as one that will not play; `skippable` when the policy would skip it. */
export function markUnplayableAhead(state: Pick<PlayerFields, "loadNonce" | "nowPlaying">, uid: string, skippable: boolean): void {
  if (!unplayableAhead || !sameLoad(unplayableAhead, state)) unplayableAhead = { loadNonce: state.loadNonce, nowPlaying: state.nowPlaying, skippable: new Map() };
  unplayableAhead.skippable.set(uid, skippable);
}

/**
 * The current song loaded again in its turn (a retry, a stall recovered, a resume after the
 * network came back): what is known of the items ahead still holds for the new load.
 */
export function reloadCurrent(state: Pick<PlayerFields, "loadNonce" | "nowPlaying">): Pick<PlayerFields, "loadNonce"> {
  const loadNonce = state.loadNonce + 1;
  if (unplayableAhead && sameLoad(unplayableAhead, state)) unplayableAhead = { ...unplayableAhead, loadNonce };
  if (detachedCurrent && sameLoad(detachedCurrent, state)) detachedCurrent = { ...detachedCurrent, loadNonce };
  return { loadNonce };
}

/** Whether the item `uid` is known not to play: undefined when not, else whether it may be passed over. */
function unplayable(state: PlayerFields, uid: string | undefined): boolean | undefined {
  return uid !== undefined && sameLoad(unplayableAhead, state) ? unplayableAhead!.skippable.get(uid) : undefined;
}

/** The item after the current one. */
function followingIndex(state: PlayerFields): number {
  const detached = detachedCurrent;
  if (detached && detached.loadNonce === state.loadNonce && detached.nowPlaying === state.nowPlaying) {
    const index = state.queue.findIndex((item) => item.uid === detached.followerUid);
    if (index >= 0) return index;
  }
  return state.queueIndex + 1;
}

/**
 * Index of the item `next` would load in an ordinary advance: the item after the current one,
 * passing over those known not to play while an item follows them and the policy's skips in a
 * row allow it, as its own skip would.
 */
export function upcomingIndex(state: PlayerFields): number {
  let index = followingIndex(state);
  let skips = state.recovery.skipsInARow;
  while (index + 1 < state.queue.length && skips < playbackRecoveryPolicy.maxSkipsInARow && unplayable(state, state.queue[index].uid) === true) {
    index += 1;
    skips += 1;
  }
  return index;
}

/** What an advance to `index` passed over, told and counted as the failure policy's skips. */
export function passedOver(state: PlayerFields, index: number): Partial<PlayerFields> {
  const from = followingIndex(state);
  if (index <= from) return {};
  const skipped = state.queue[index - 1].track;
  return {
    recovery: { failedTrackId: null, failures: 0, skipsInARow: state.recovery.skipsInARow + index - from },
    error: { ...playbackError("track_unavailable", skipped.id), message: skippedSongMessage(skipped.title) },
  };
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
  // One that will not play and cannot be passed over: the song plays to its end first.
  if (unplayable(state, state.queue[index]?.uid) !== undefined) return false;
  const following =
    index < state.queue.length
      ? state.queue[index]
      : state.shuffle !== "smart" && state.repeatMode === "context"
        ? state.queue[0]
        : undefined;
  return following !== undefined && following.track.durationMs >= 2 * state.crossfadeDurationMs;
}
