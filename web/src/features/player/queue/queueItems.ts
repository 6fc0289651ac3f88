// Queue items, the queue signature and what Smart Shuffle reads of the player's state.
import { bareTrackId, getPersonalizedRecommendationsAction } from "@/api";
import type { PlaybackContext, PlayerFields, QueueItem, QueueItemSource, Track } from "../playerTypes";

let itemCounter = 0;

export function makeQueueItem(track: Track, source: QueueItemSource): QueueItem {
  itemCounter += 1;
  const salt = Math.random().toString(36).split(".")[1]?.slice(0, 6) ?? "";
  return { uid: `q${itemCounter.toString(36)}${salt}`, track, addedByUserId: null, source };
}

export const unknownPlaybackContext: PlaybackContext = Object.freeze({ type: "unknown", id: null, label: null });

export function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}

/**
 * The now-playing id, index, modes and queue ids in one text, so that a local queue and a
 * shared session's state can be compared.
 */
export function queueSignature(
  nowPlayingId: string | null,
  queueIds: readonly string[],
  queueIndex: number,
  shuffle: string,
  repeatMode: string,
): string {
  return [bareTrackId(nowPlayingId), String(queueIndex), shuffle, repeatMode, queueIds.map(bareTrackId).join(",")].join("|");
}

type QueueState = Pick<PlayerFields, "nowPlaying" | "queue" | "queueIndex" | "history" | "context">;

export function radioStationIdOf(state: Pick<PlayerFields, "context">): string | null {
  return state.context.type === "radio" && state.context.id !== null ? state.context.id : null;
}

export const smartShuffleSeedCount = 5;
export const exclusionCap = 200;

/** Up to five bare ids: the current track, the queue up to it (newest first), then the history. */
export function smartShuffleSeedIds(state: QueueState): string[] {
  const candidates: unknown[] = [
    state.nowPlaying?.id,
    ...state.queue
      .slice(0, state.queueIndex + 1)
      .reverse()
      .map((item) => item.track.id),
    ...state.history,
  ];
  const seeds: string[] = [];
  for (const candidate of candidates) {
    if (typeof candidate !== "string") continue;
    const bare = bareTrackId(candidate);
    if (bare === "" || seeds.includes(bare)) continue;
    seeds.push(bare);
    if (seeds.length === smartShuffleSeedCount) break;
  }
  return seeds;
}

/** Bare ids of every queued track and every history entry, queue first. */
export function knownTrackIds(state: QueueState): Set<string> {
  const known = new Set<string>();
  for (const id of [...state.queue.map((item) => item.track.id), ...state.history]) {
    const bare = bareTrackId(id);
    if (bare !== "") known.add(bare);
  }
  return known;
}

export type RecommendationMode = "discover" | "continue";

/** Recommendations for the player's state, without anything it already knows. */
export async function fetchSmartShuffleTracks(
  state: QueueState,
  limit: number,
  mode: RecommendationMode,
  seeds: readonly string[] = smartShuffleSeedIds(state),
): Promise<Track[]> {
  if (seeds.length === 0) return [];
  const known = knownTrackIds(state);
  const tracks = await getPersonalizedRecommendationsAction(
    seeds,
    limit,
    mode,
    [...known].slice(0, exclusionCap),
    radioStationIdOf(state),
  );
  return tracks.filter((track) => !known.has(bareTrackId(track.id)));
}
