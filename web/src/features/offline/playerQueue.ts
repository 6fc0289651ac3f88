// The player's queue as the backup feed reads it.
import { usePlayerStore } from "@/features/player";
import type { QueueSnapshot, QueueSource } from "./backupFeed";

const noQueue: QueueSnapshot = { queue: [], queueIndex: 0 };

// The player store of this build may not carry a queue yet; its absence reads as an empty one.
function snapshotOf(state: object): QueueSnapshot {
  if (!("queue" in state) || !Array.isArray(state.queue)) return noQueue;
  const queueIndex = "queueIndex" in state && typeof state.queueIndex === "number" ? state.queueIndex : 0;
  return { queue: state.queue as QueueSnapshot["queue"], queueIndex };
}

export const playerQueueSource: QueueSource = {
  getState: () => snapshotOf(usePlayerStore.getState()),
  subscribe: (listener) => usePlayerStore.subscribe((state, previous) => listener(snapshotOf(state), snapshotOf(previous))),
};
