import type { TrackView } from "@/api";
import { getPlayer, type PlaybackContext } from "./player";

export const firstBatchSize = 10;
export const restDelayMs = 100;

// Every start of playback from browsing takes the next number. The delayed rest of a long
// list is queued only when no later start happened and the player still plays the context
// this start set, so a quick second choice never inherits the first one's tail.
let startCount = 0;

export function nextStart(): number {
  startCount += 1;
  return startCount;
}

function sameContext(a: PlaybackContext | null, b: PlaybackContext): boolean {
  return a !== null && a.type === b.type && a.id === b.id;
}

/**
 * Plays the first track with the first ten as the queue and, 100 ms later, adds the rest
 * with the source "context".
 */
export function playInContext(order: TrackView[], context: PlaybackContext): void {
  const first = order[0];
  if (!first) return;
  const start = nextStart();
  getPlayer().playTrack(first, { contextTracks: order.slice(0, firstBatchSize), context });
  if (order.length <= firstBatchSize) return;
  const rest = order.slice(firstBatchSize);
  setTimeout(() => {
    const player = getPlayer();
    if (start !== startCount || !sameContext(player.context, context)) return;
    player.enqueueTracks(rest, "context");
  }, restDelayMs);
}

/**
 * The play order of a list: as given, or with shuffle on a random first track followed by
 * the others shuffled (Fisher–Yates).
 */
export function playOrder(tracks: readonly TrackView[], shuffled: boolean, random: () => number = Math.random): TrackView[] {
  if (tracks.length === 0) return [];
  const firstIndex = shuffled && tracks.length >= 2 ? Math.floor(random() * tracks.length) : 0;
  const first = tracks[firstIndex];
  if (!first) return [];
  const tail = tracks.filter((_, index) => index !== firstIndex);
  if (shuffled) {
    for (let k = tail.length - 1; k >= 1; k -= 1) {
      const j = Math.floor(random() * (k + 1));
      const swap = tail[k];
      const other = tail[j];
      if (swap === undefined || other === undefined) continue;
      tail[k] = other;
      tail[j] = swap;
    }
  }
  return [first, ...tail];
}
