// Fixtures for the player's tests: tracks, a clean store, a seeded random source and a
// connectivity monitor the test answers by hand.
import { seededRandom } from "@/design/seededRandom";
import { afterEach, beforeEach, vi, type Mock } from "vitest";
import type { ConnectivityListener, ConnectivityMonitor } from "@/api/connectivity";
import type { JamBinding } from "@/features/player/jam/jamBinding";
import { usePlayerStore } from "@/features/player/playerStore";
import type { PlayerFields, QueueItem, QueueItemSource, Track } from "@/features/player/playerTypes";
import { makeQueueItem } from "@/features/player/queue/queueItems";
import { cancelSmartShuffleRefill } from "@/features/player/queue/smartShuffle";
import { keepAsksForRestore } from "@/features/player/store/askedBeforeRestore";

export function track(id: string, durationMs = 200_000): Track {
  return {
    id,
    title: `Song ${id}`,
    artists: [{ id: `artist-${id}`, name: `Artist ${id}` }],
    albumId: null,
    albumTitle: null,
    artworkUrl: null,
    durationMs,
    isExplicit: false,
  };
}

export function tracks(...ids: string[]): Track[] {
  return ids.map((id) => track(id));
}

export function resetPlayer(): void {
  cancelSmartShuffleRefill();
  keepAsksForRestore();
  usePlayerStore.setState(usePlayerStore.getInitialState(), true);
}

/**
 * Each case of the calling file starts on fake timers with a reset player, empty storage and
 * `recommend` (the file's mock of the recommendation read) answering nothing.
 */
export function startEachCaseAfresh(recommend: Mock<(...args: never[]) => Promise<unknown[]>>): void {
  beforeEach(() => {
    vi.useFakeTimers();
    resetPlayer();
    localStorage.clear();
    recommend.mockReset();
    recommend.mockResolvedValue([]);
  });
  afterEach(() => {
    vi.useRealTimers();
  });
}

export function player() {
  return usePlayerStore.getState();
}

/** Sets up a queue of the given ids (or items) playing item `index`. */
export function playingQueue(
  entries: readonly (string | QueueItem)[],
  index: number,
  extra: Partial<PlayerFields> = {},
  source: QueueItemSource = "context",
): QueueItem[] {
  const queue = entries.map((entry) => (typeof entry === "string" ? makeQueueItem(track(entry), source) : entry));
  const current = queue[index];
  usePlayerStore.setState({
    queue,
    queueIndex: index,
    nowPlaying: current ? current.track : null,
    duration: current ? current.track.durationMs : 0,
    isPlaying: current !== undefined,
    status: current ? "playing" : "idle",
    ...extra,
  });
  return queue;
}

export function queueIds(): string[] {
  return player().queue.map((item) => item.track.id);
}

export function useSeededRandom(seed: number): void {
  vi.spyOn(Math, "random").mockImplementation(seededRandom(seed));
}

export interface FakeMonitor extends ConnectivityMonitor {
  online: boolean;
  checks: number;
  /** Settles the oldest pending `check`. */
  answer(online: boolean): void;
  /** Changes the belief and tells the subscribers. */
  goOnline(online: boolean): void;
}

export function fakeMonitor(online = true): FakeMonitor {
  const pending: ((value: boolean) => void)[] = [];
  const listeners = new Set<ConnectivityListener>();
  const monitor: FakeMonitor = {
    online,
    checks: 0,
    isOnline: () => monitor.online,
    check() {
      monitor.checks += 1;
      return new Promise<boolean>((resolve) => pending.push(resolve));
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    stop() {
      listeners.clear();
    },
    answer(value) {
      pending.shift()?.(value);
    },
    goOnline(value) {
      monitor.online = value;
      for (const listener of [...listeners]) listener(value);
    },
  };
  return monitor;
}

export function binding(overrides: Partial<JamBinding> = {}): JamBinding {
  return {
    sessionId: "s1",
    role: "guest",
    playbackMode: "local",
    canControlPlayback: false,
    canAddToQueue: false,
    trackId: null,
    queue: [],
    queueIndex: -1,
    shuffle: "off",
    repeatMode: "off",
    sessionSignature: "",
    isPlaying: false,
    positionMsAtAnchor: 0,
    anchorServerTimeMs: 0,
    sequence: 1,
    connected: true,
    ...overrides,
  };
}

/** Lets pending promise continuations run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}
