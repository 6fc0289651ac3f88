// The player's queue as the backup feed reads it.
import { usePlayerStore, type PlayerState } from "@/features/player";
import type { QueueSnapshot, QueueSource } from "./backupFeed";

const snapshotOf = ({ queue, queueIndex }: PlayerState): QueueSnapshot => ({ queue, queueIndex });

export const playerQueueSource: QueueSource = {
  getState: () => snapshotOf(usePlayerStore.getState()),
  subscribe: (listener) => usePlayerStore.subscribe((state, previous) => listener(snapshotOf(state), snapshotOf(previous))),
};
