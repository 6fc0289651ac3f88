// The queue growing by itself: Smart Shuffle's first fill, its top-up and refill, and the
// continuation at the end of the queue (autoplay, radio or Smart Shuffle).
import { bareTrackId, getPersonalizedRecommendationsAction } from "@/api";
import { loadItem, pushHistory, queueIndexKey, queueKey, stopPlayback, writeRemembered } from "../playerTransitions";
import type { GetPlayerState, PlayerState, QueueItem, SetPlayerState, Track } from "../playerTypes";
import { exclusionCap, fetchSmartShuffleTracks, knownTrackIds, makeQueueItem, radioStationIdOf } from "./queueItems";

export const refillDelayMs = 800;
export const refillCount = 5;
export const smartItemsAhead = 25;
export const endOfQueueCount = 10;
const firstFillCount = 20;
const firstFillSeeds = 10;

let refillTimer: ReturnType<typeof setTimeout> | null = null;
let runningFetch: Promise<void> | null = null;

function smartItems(tracks: readonly Track[]): QueueItem[] {
  return tracks.map((track) => makeQueueItem(track, "smart"));
}

/**
 * Runs one of the serialised fetches (top-up, refill, end of queue) under the fetching
 * flag; the flag is cleared whatever happens.
 */
function runFetching(setState: SetPlayerState, body: () => Promise<void>): Promise<void> {
  setState({ isFetchingRecommendations: true });
  const run: Promise<void> = body().finally(() => {
    setState({ isFetchingRecommendations: false });
    if (runningFetch === run) runningFetch = null;
  });
  runningFetch = run;
  return run;
}

/** The first fill when Smart Shuffle is turned on: recommendations woven into the upcoming items. */
export async function fillSmartShuffle(getState: GetPlayerState, setState: SetPlayerState): Promise<void> {
  const start = getState();
  if (start.shuffle !== "smart") return;
  const exclude = [...knownTrackIds(start)].slice(0, exclusionCap);
  const upcoming = start.queue.slice(start.queueIndex + 1).filter((item) => item.source !== "smart");
  let seeds: string[];
  let limit: number;
  if (upcoming.length > 0) {
    seeds = upcoming
      .slice(0, firstFillSeeds)
      .map((item) => bareTrackId(item.track.id))
      .filter((id) => id !== "");
    limit = Math.max(firstFillCount, Math.floor(upcoming.length / 2));
  } else {
    if (!start.nowPlaying) return;
    seeds = [bareTrackId(start.nowPlaying.id)];
    limit = firstFillCount;
  }
  let answer: Track[];
  try {
    answer = await getPersonalizedRecommendationsAction(seeds, limit, "discover", exclude, null);
  } catch {
    return;
  }
  const now = getState();
  if (now.shuffle !== "smart" || answer.length === 0) return;
  const added = smartItems(answer);
  if (upcoming.length === 0) {
    setState({ queue: [...now.queue, ...added] });
    return;
  }
  const queue = [...now.queue];
  let position = now.queueIndex + 2;
  let used = 0;
  while (used < added.length && position <= queue.length) {
    queue.splice(position, 0, added[used]);
    used += 1;
    position += 2;
  }
  queue.push(...added.slice(used));
  setState({ queue });
}

/** After an ordinary advance under Smart Shuffle: fetch at once when the queue runs short, else refill later. */
export function topUpSmartShuffle(getState: GetPlayerState, setState: SetPlayerState): void {
  const state = getState();
  const following = state.queue.length - (state.queueIndex + 1);
  if (following > 2 || state.isFetchingRecommendations) {
    if (state.nowPlaying) scheduleSmartShuffleRefill(state.nowPlaying.id, getState, setState);
    return;
  }
  void runFetching(setState, async () => {
    const answer = await fetchSmartShuffleTracks(state, refillCount, "discover").catch((): Track[] => []);
    const now = getState();
    if (now.shuffle !== "smart" || answer.length === 0) return;
    const queue = [...now.queue, ...smartItems(answer)];
    setState({ queue });
    writeRemembered(now, queueKey, JSON.stringify(queue));
  });
}

/** (Re)starts the one refill timer; only the last call within the delay fetches. */
export function scheduleSmartShuffleRefill(trackId: string, getState: GetPlayerState, setState: SetPlayerState): void {
  if (refillTimer !== null) clearTimeout(refillTimer);
  refillTimer = setTimeout(() => {
    refillTimer = null;
    const state = getState();
    if (state.shuffle !== "smart" || !state.nowPlaying || state.isFetchingRecommendations || state.jam) return;
    const seed = bareTrackId(trackId);
    void runFetching(setState, async () => {
      const answer = await fetchSmartShuffleTracks(state, refillCount, "discover", seed === "" ? [] : [seed]).catch(
        (): Track[] => [],
      );
      if (answer.length === 0) return;
      const now = getState();
      if (now.shuffle !== "smart") return;
      setState({ queue: trimSmartItemsAhead(now, answer.length).concat(smartItems(answer)) });
    });
  }, refillDelayMs);
}

/** The queue with the furthest Smart Shuffle items removed, so that `incoming` more keep at most 25 ahead. */
function trimSmartItemsAhead(state: PlayerState, incoming: number): QueueItem[] {
  const ahead = state.queue.slice(state.queueIndex + 1).filter((item) => item.source === "smart").length;
  if (ahead < smartItemsAhead) return [...state.queue];
  let toRemove = ahead - smartItemsAhead + incoming;
  const queue = [...state.queue];
  for (let i = queue.length - 1; i > state.queueIndex && toRemove > 0; i -= 1) {
    if (queue[i].source === "smart") {
      queue.splice(i, 1);
      toRemove -= 1;
    }
  }
  return queue;
}

export type ContinuationMode = "smart" | "autoplay";

function mayContinue(state: PlayerState, mode: ContinuationMode): boolean {
  return mode === "smart" ? state.shuffle === "smart" : state.autoplay || radioStationIdOf(state) !== null;
}

/**
 * The end of the queue under Smart Shuffle, autoplay or a radio station: fetch more and play
 * the first of them, or stop when nothing comes.
 */
export async function loadSmartShuffleRecommendations(
  mode: ContinuationMode,
  immediateFade: boolean,
  getState: GetPlayerState,
  setState: SetPlayerState,
): Promise<void> {
  if (getState().isFetchingRecommendations) {
    await continueAfterRunningFetch(immediateFade, getState, setState);
    return;
  }
  setState({ status: "loading" });
  await runFetching(setState, async () => {
    const start = getState();
    try {
      const answer = await fetchSmartShuffleTracks(start, endOfQueueCount, mode === "autoplay" ? "continue" : "discover");
      const now = getState();
      if (now.queue !== start.queue || now.queueIndex !== start.queueIndex || now.loadNonce !== start.loadNonce) return;
      if (answer.length === 0 || !mayContinue(now, mode) || now.jam) {
        setState(stopPlayback(now, immediateFade));
        return;
      }
      const index = now.queue.length;
      const queue = [...now.queue, ...answer.map((track) => makeQueueItem(track, mode))];
      writeRemembered(now, queueKey, JSON.stringify(queue));
      writeRemembered(now, queueIndexKey, String(index));
      setState({ ...loadItem(now, queue[index], index), queue, history: pushHistory(now), immediateFade });
    } catch {
      setState(stopPlayback(getState(), immediateFade));
    }
  });
}

/**
 * The queue ran out while a top-up or refill was fetching: wait for it, then advance as
 * `next` would, or stop when it brought nothing. The user moving on meanwhile wins.
 */
async function continueAfterRunningFetch(
  immediateFade: boolean,
  getState: GetPlayerState,
  setState: SetPlayerState,
): Promise<void> {
  const start = getState();
  setState({ status: "loading" });
  await (runningFetch ?? Promise.resolve());
  const now = getState();
  if (now.nowPlaying !== start.nowPlaying || now.queueIndex !== start.queueIndex || now.loadNonce !== start.loadNonce) return;
  if (now.queueIndex + 1 < now.queue.length) now.next(immediateFade);
  else setState(stopPlayback(now, immediateFade));
}

/** Cancels the pending refill; for tests and page teardown. */
export function cancelSmartShuffleRefill(): void {
  if (refillTimer !== null) clearTimeout(refillTimer);
  refillTimer = null;
}
