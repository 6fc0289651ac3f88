// The listener's edits of the queue: additions, removal, reordering, clearing and shuffling.
import { useUIStore } from "@/features/notify";
import { broadcastJamIntent, withoutBroadcast } from "../jam/jamBridge";
import type { GetPlayerState, PlayerActions, PlayerFields, QueueItem, SetPlayerState } from "../playerTypes";
import { makeQueueItem } from "../queue/queueItems";
import { fillSmartShuffle } from "../queue/smartShuffle";
import { isJamQueueDenied } from "./jamGates";
import { detachCurrent } from "./upcoming";

export const smartShuffleToast = "Smart Shuffle recommendations will be added to the Queue";

/** Where user additions go: after the current item and the run of user items that follows it. */
function afterUserRun(state: PlayerFields): number {
  let index = state.queueIndex + 1;
  while (state.queue[index]?.source === "user") index += 1;
  return index;
}

function insertAt(queue: readonly QueueItem[], index: number, items: readonly QueueItem[]): QueueItem[] {
  return [...queue.slice(0, index), ...items, ...queue.slice(index)];
}

/** Fisher–Yates, from the last position down to position 1. */
function shuffled<T>(items: readonly T[]): T[] {
  const result = [...items];
  for (let i = result.length - 1; i >= 1; i -= 1) {
    const j = Math.floor(Math.random() * (i + 1));
    [result[i], result[j]] = [result[j], result[i]];
  }
  return result;
}

/** The items up to the current one without Smart Shuffle items; the current item always stays. */
function playedPartWithoutSmart(state: PlayerFields): QueueItem[] {
  return state.queue
    .slice(0, state.queueIndex + 1)
    .filter((item, index) => index === state.queueIndex || item.source !== "smart");
}

export type QueueEditActions = Pick<
  PlayerActions,
  "addToQueue" | "playNow" | "enqueueTracks" | "removeFromQueue" | "reorderQueue" | "setUpcomingQueue" | "clearQueue" | "toggleShuffle"
>;

export function queueEditActions(set: SetPlayerState, get: GetPlayerState): QueueEditActions {
  /** Queue additions that start playback when nothing plays. */
  function startWhenIdle(): void {
    if (!get().nowPlaying) get().next();
  }

  return {
    addToQueue(track, source = "user") {
      const state = get();
      if (isJamQueueDenied(state)) return;
      set({ queue: insertAt(state.queue, afterUserRun(state), [makeQueueItem(track, source)]) });
      broadcastJamIntent(state, { type: "QUEUE_ADD", trackId: track.id });
      if (!state.nowPlaying) withoutBroadcast(() => get().next());
    },

    playNow(track, source = "user") {
      const state = get();
      if (isJamQueueDenied(state)) return;
      set({ queue: insertAt(state.queue, state.queueIndex + 1, [makeQueueItem(track, source)]) });
      get().next();
    },

    enqueueTracks(tracks, source = "user") {
      const state = get();
      if (isJamQueueDenied(state) || tracks.length === 0) return;
      let index = -1;
      if (source === "context") {
        for (let i = state.queue.length - 1; i > state.queueIndex; i -= 1) {
          if (state.queue[i].source === "context") {
            index = i + 1;
            break;
          }
        }
      }
      if (index < 0) index = afterUserRun(state);
      const items = tracks.map((track) => makeQueueItem(track, source));
      set({ queue: insertAt(state.queue, index, items) });
      startWhenIdle();
    },

    removeFromQueue(uid) {
      const state = get();
      const removed = state.queue.findIndex((item) => item.uid === uid);
      if (removed < 0) return;
      const queue = state.queue.filter((_, index) => index !== removed);
      let queueIndex = removed < state.queueIndex ? state.queueIndex - 1 : state.queueIndex;
      queueIndex = Math.min(queueIndex, queue.length - 1);
      if (removed === state.queueIndex && queueIndex === removed) detachCurrent(state, queue[removed].uid);
      set({ queue, queueIndex });
    },

    reorderQueue(from, to) {
      const state = get();
      const size = state.queue.length;
      if (from === to || from < 0 || to < 0 || from >= size || to >= size) return;
      const queue = [...state.queue];
      const [moved] = queue.splice(from, 1);
      queue.splice(to, 0, moved);
      const current = state.queueIndex;
      let queueIndex = current;
      if (from === current) queueIndex = to;
      else if (from < current && to >= current) queueIndex = current - 1;
      else if (from > current && to <= current) queueIndex = current + 1;
      set({ queue, queueIndex });
    },

    setUpcomingQueue(items) {
      const state = get();
      const queue = state.queueIndex < 0 ? [...items] : [...state.queue.slice(0, state.queueIndex + 1), ...items];
      set({ queue });
    },

    clearQueue() {
      const current = get().queue[get().queueIndex];
      set(current ? { queue: [current], queueIndex: 0 } : { queue: [], queueIndex: -1 });
    },

    toggleShuffle() {
      const state = get();
      const mode = state.shuffle === "off" ? "normal" : state.shuffle === "normal" && !state.jam ? "smart" : "off";
      const played = playedPartWithoutSmart(state);
      const queueIndex = state.queueIndex < 0 ? -1 : played.length - 1;
      if (mode === "normal") {
        const upcoming = state.queue.slice(state.queueIndex + 1);
        set({
          shuffle: "normal",
          originalQueue: upcoming,
          queue: [...played, ...shuffled(upcoming.filter((item) => item.source !== "smart"))],
          queueIndex,
        });
        return;
      }
      if (mode === "smart") {
        set({ shuffle: "smart" });
        useUIStore.getState().showToast(smartShuffleToast);
        void fillSmartShuffle(get, set);
        return;
      }
      set({
        shuffle: "off",
        queue: [...played, ...state.originalQueue.filter((item) => item.source !== "smart")],
        queueIndex,
        originalQueue: [],
      });
    },
  };
}
