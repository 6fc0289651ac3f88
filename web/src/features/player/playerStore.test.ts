import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useUIStore } from "@/features/notify";
import { getPersonalizedRecommendationsAction } from "@/api";
import { hasNextItem, usePlayerStore } from "./playerStore";
import { binding, player, playingQueue, queueIds, resetPlayer, track, tracks, useSeededRandom } from "@/testing/player";
import type { PlayerFields, QueueItem } from "./playerTypes";
import { makeQueueItem } from "./queue/queueItems";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  getPersonalizedRecommendationsAction: vi.fn(async () => []),
}));

const recommend = vi.mocked(getPersonalizedRecommendationsAction);
const baseJam = binding();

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

describe("next and previous", () => {
  it.each([
    ["3000 ms goes to the previous item", 3000, 1, "b"],
    ["3001 ms restarts the current track", 3001, 2, "c"],
  ])("previous at %s", (_name, progress, index, id) => {
    playingQueue(["a", "b", "c"], 2, { progress });
    const { seekNonce } = player();
    player().previous();
    expect(player().queueIndex).toBe(index);
    expect(player().nowPlaying?.id).toBe(id);
    if (id === "c") expect(player()).toMatchObject({ progress: 0, pendingSeekMs: 0, seekNonce: seekNonce + 1 });
  });

  it("previous on the first item restarts it and leaves the history alone", () => {
    playingQueue(["a", "b"], 0, { progress: 1000, history: ["x"] });
    player().previous(false);
    expect(player()).toMatchObject({ queueIndex: 0, progress: 0, pendingSeekMs: 0, history: ["x"] });
  });

  it("previous loads the preceding item without pushing history, with the fade asked for", () => {
    playingQueue(["a", "b"], 1, { history: ["x"] });
    const { loadNonce } = player();
    player().previous(false);
    expect(player()).toMatchObject({ queueIndex: 0, history: ["x"], status: "loading", immediateFade: false, loadNonce: loadNonce + 1 });
  });

  it("next advances, pushes history and remembers the index", () => {
    playingQueue(["a", "b"], 0, { progress: 5000, buffered: 9000 });
    player().next();
    expect(player()).toMatchObject({
      nowPlaying: expect.objectContaining({ id: "b" }),
      queueIndex: 1,
      history: ["a"],
      progress: 0,
      buffered: 0,
      isPlaying: true,
      status: "loading",
      immediateFade: true,
    });
    expect(localStorage.getItem("tarvello:queueIndex")).toBe("1");
  });

  it("next writes nothing to storage while remembering the queue is off, and survives a full storage", () => {
    playingQueue(["a", "b", "c"], 0, { rememberQueue: false });
    player().next();
    expect(localStorage.getItem("tarvello:queueIndex")).toBeNull();
    usePlayerStore.setState({ rememberQueue: true });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    player().next();
    expect(player().queueIndex).toBe(2);
  });

  it("next under repeat track restarts the current track and plays", () => {
    playingQueue(["a", "b"], 0, { repeatMode: "track", isPlaying: false, progress: 9000 });
    player().next();
    expect(player()).toMatchObject({ queueIndex: 0, progress: 0, isPlaying: true, pendingSeekMs: 0 });
  });

  it("at the end without anything to continue with, stops at the start of the last track", () => {
    playingQueue(["a", "b"], 1, { autoplay: false, progress: 9000 });
    const { seekNonce } = player();
    player().next(false);
    expect(player()).toMatchObject({
      isPlaying: false,
      status: "paused",
      progress: 0,
      pendingSeekMs: 0,
      seekNonce: seekNonce + 1,
      queueIndex: 1,
      immediateFade: false,
    });
    expect(queueIds()).toEqual(["a", "b"]);
  });

  it("with nothing loaded and an empty queue, stopping leaves the player idle", () => {
    player().next();
    expect(player()).toMatchObject({ status: "idle", isPlaying: false });
  });

  it("at the end under repeat context wraps to item 0 without touching the history or the buffer", () => {
    playingQueue(["a", "b"], 1, { repeatMode: "context", history: ["x"], buffered: 7000 });
    player().next();
    expect(player()).toMatchObject({ queueIndex: 0, history: ["x"], buffered: 7000, status: "loading" });
    expect(player().nowPlaying?.id).toBe("a");
  });

  it.each([
    ["autoplay", { autoplay: true }, "continue"],
    ["a radio station without autoplay", { autoplay: false, context: { type: "radio", id: "st1", label: null } }, "continue"],
  ] as const)("at the end with %s continues with recommendations", async (_name, extra, mode) => {
    recommend.mockResolvedValue(tracks("r1", "r2"));
    playingQueue(["a", "b"], 1, { ...extra, history: ["x"] });
    player().next();
    expect(player()).toMatchObject({ status: "loading", isFetchingRecommendations: true });
    await vi.waitFor(() => expect(player().isFetchingRecommendations).toBe(false));
    expect(recommend).toHaveBeenCalledWith(["b", "a", "x"], 10, mode, ["a", "b", "x"], "context" in extra ? "st1" : null);
    expect(queueIds()).toEqual(["a", "b", "r1", "r2"]);
    expect(player().queue.slice(2).map((item) => item.source)).toEqual(["autoplay", "autoplay"]);
    expect(player()).toMatchObject({ queueIndex: 2, history: ["b", "x"], status: "loading", isPlaying: true });
    expect(player().nowPlaying?.id).toBe("r1");
    expect(JSON.parse(localStorage.getItem("tarvello:queue") ?? "[]")).toHaveLength(4);
    expect(localStorage.getItem("tarvello:queueIndex")).toBe("2");
  });

  it("jumpToQueueIndex loads the item and pushes history; out of range does nothing", () => {
    playingQueue(["a", "b", "c"], 0, { immediateFade: false });
    player().jumpToQueueIndex(5);
    player().jumpToQueueIndex(-1);
    expect(player().queueIndex).toBe(0);
    player().jumpToQueueIndex(2);
    expect(player()).toMatchObject({ queueIndex: 2, history: ["a"], immediateFade: false });
  });

  it("keeps the 100 newest ids in the history after 101 track changes", () => {
    const ids = Array.from({ length: 102 }, (_, i) => `t${i}`);
    playingQueue(ids, 0);
    for (let i = 0; i < 101; i += 1) player().next();
    expect(player().history).toHaveLength(100);
    expect(player().history[0]).toBe("t100");
    expect(player().history[99]).toBe("t1");
  });
});

describe("playTrack", () => {
  it("with context tracks makes them the queue and plays the track where it stands", () => {
    playingQueue(["old"], 0);
    const context = { type: "album", id: "al1", label: "Album" } as const;
    const list = tracks("a", "b", "c");
    player().playTrack(list[1], { context, contextTracks: list });
    expect(queueIds()).toEqual(["a", "b", "c"]);
    expect(player().queue.every((item) => item.source === "context")).toBe(true);
    expect(player()).toMatchObject({ queueIndex: 1, context, history: ["old"], immediateFade: true, status: "loading" });
    expect(player().nowPlaying).toBe(list[1]);
  });

  it("with context tracks that lack the track appends it with the options' source", () => {
    player().playTrack(track("z"), { contextTracks: tracks("a", "b"), source: "user" });
    expect(queueIds()).toEqual(["a", "b", "z"]);
    expect(player().queue[2].source).toBe("user");
    expect(player().queueIndex).toBe(2);
  });

  it("without context tracks plays a one-item queue and keeps the context", () => {
    playingQueue(["a", "b"], 0, { context: { type: "playlist", id: "p", label: null } });
    player().playTrack(track("z"));
    expect(queueIds()).toEqual(["z"]);
    expect(player().context.type).toBe("playlist");
  });

  it("in the queue's own context keeps the queue object and finds the track by bare id", () => {
    const queue = playingQueue(["tarvello:track:a", "b"], 0);
    player().playTrack(track("b"), { context: { type: "queue", id: null, label: null } });
    expect(player().queue).toBe(queue);
    expect(player().queueIndex).toBe(1);
  });

  it("asks for a seek only with a start position", () => {
    const { seekNonce } = player();
    player().playTrack(track("a"));
    expect(player()).toMatchObject({ progress: 0, pendingSeekMs: null, seekNonce });
    player().playTrack(track("b"), { startPositionMs: 42_000 });
    expect(player()).toMatchObject({ progress: 42_000, pendingSeekMs: 42_000, seekNonce: seekNonce + 1 });
  });

  it("leaves shuffle, repeat and the saved order alone", () => {
    const saved = [makeQueueItem(track("s"), "context")];
    usePlayerStore.setState({ shuffle: "normal", repeatMode: "context", originalQueue: saved });
    player().playTrack(track("a"), { contextTracks: tracks("a", "b") });
    expect(player()).toMatchObject({ shuffle: "normal", repeatMode: "context", originalQueue: saved });
  });
});

describe("queue editing", () => {
  it("addToQueue places user additions in the order made, before the rest", () => {
    playingQueue(["a", "b", "c"], 0);
    player().addToQueue(track("u1"));
    player().addToQueue(track("u2"));
    expect(queueIds()).toEqual(["a", "u1", "u2", "b", "c"]);
  });

  it("addToQueue with nothing playing starts the new item", () => {
    player().addToQueue(track("u1"));
    expect(player()).toMatchObject({ queueIndex: 0, status: "loading", isPlaying: true });
    expect(player().nowPlaying?.id).toBe("u1");
  });

  it("playNow inserts right after the current item and plays it", () => {
    playingQueue(["a", "b"], 0);
    player().addToQueue(track("u1"));
    player().playNow(track("n"));
    expect(queueIds()).toEqual(["a", "n", "u1", "b"]);
    expect(player().nowPlaying?.id).toBe("n");
  });

  it("enqueueTracks with source context lands after the last upcoming context item", () => {
    playingQueue(["a", "b", "c"], 0);
    player().addToQueue(track("u1"));
    player().enqueueTracks(tracks("x", "y"), "context");
    expect(queueIds()).toEqual(["a", "u1", "b", "c", "x", "y"]);
    player().enqueueTracks(tracks("p"));
    expect(queueIds()).toEqual(["a", "u1", "p", "b", "c", "x", "y"]);
    player().enqueueTracks([]);
    expect(queueIds()).toHaveLength(7);
  });

  it("enqueueTracks starts playback when nothing plays", () => {
    player().enqueueTracks(tracks("x", "y"));
    expect(player().nowPlaying?.id).toBe("x");
  });

  it.each([
    ["current 2 to 5", 2, 2, 5, 5],
    ["1 to 4 while at 3", 3, 1, 4, 2],
    ["4 to 1 while at 3", 3, 4, 1, 4],
    ["4 to 3 while at 3", 3, 4, 3, 4],
    ["0 to 1 while at 3", 3, 0, 1, 3],
    ["5 to 4 while at 3", 3, 5, 4, 3],
  ])("reorderQueue %s", (_name, current, from, to, index) => {
    const queue = playingQueue(["a", "b", "c", "d", "e", "f"], current);
    player().reorderQueue(from, to);
    expect(player().queueIndex).toBe(index);
    expect(player().queue[index].track).toBe(queue[current].track);
  });

  it.each([
    [1, 1],
    [2, 7],
    [-1, 0],
    [0, 6],
  ])("reorderQueue(%i, %i) outside or in place does nothing", (from, to) => {
    const queue = playingQueue(["a", "b", "c", "d", "e", "f"], 2);
    if (from === 0) player().reorderQueue(6, from);
    else player().reorderQueue(from, to);
    expect(player().queue).toBe(queue);
  });

  it.each([
    ["before the current item", 0, ["b", "c", "d"], 1, "c"],
    ["after the current item", 3, ["a", "b", "c"], 2, "c"],
  ])("removeFromQueue %s keeps the index on the current item", (_name, removed, ids, index, follows) => {
    const queue = playingQueue(["a", "b", "c", "d"], 2);
    player().removeFromQueue(queue[removed].uid);
    expect(queueIds()).toEqual(ids);
    expect(player().queueIndex).toBe(index);
    expect(player().queue[index].track.id).toBe(follows);
  });

  it("removeFromQueue of an unknown uid does nothing", () => {
    const queue = playingQueue(["a", "b"], 0);
    player().removeFromQueue("nope");
    expect(player().queue).toBe(queue);
  });

  it("removing the current item keeps it playing, and next plays the item that followed it", () => {
    const queue = playingQueue(["a", "b", "c", "d"], 1);
    player().removeFromQueue(queue[1].uid);
    expect(player().nowPlaying?.id).toBe("b");
    expect(player().queueIndex).toBe(1);
    expect(hasNextItem({ ...player(), autoplay: false })).toBe(true);
    player().next();
    expect(player().nowPlaying?.id).toBe("c");
    expect(player().queueIndex).toBe(1);
    expect(player().history[0]).toBe("b");
    player().next();
    expect(player().nowPlaying?.id).toBe("d");
  });

  it("after removing the current item, the follower still plays next when more is queued meanwhile", () => {
    const queue = playingQueue(["a", "b", "c"], 1);
    player().removeFromQueue(queue[1].uid);
    player().addToQueue(track("u"));
    player().next();
    expect(player().nowPlaying?.id).toBe("c");
  });

  it("removing the current last item leaves nothing to follow", () => {
    const queue = playingQueue(["a", "b"], 1, { autoplay: false });
    player().removeFromQueue(queue[1].uid);
    expect(player().queueIndex).toBe(0);
    expect(hasNextItem(player())).toBe(false);
    player().next();
    expect(player()).toMatchObject({ status: "paused", isPlaying: false });
    expect(player().nowPlaying?.id).toBe("b");
  });

  it("removing the only item empties the queue", () => {
    const queue = playingQueue(["a"], 0);
    player().removeFromQueue(queue[0].uid);
    expect(player().queueIndex).toBe(-1);
  });

  it("setUpcomingQueue keeps the played part; clearQueue keeps the current item", () => {
    playingQueue(["a", "b", "c"], 1);
    const upcoming = [makeQueueItem(track("x"), "user")];
    player().setUpcomingQueue(upcoming);
    expect(queueIds()).toEqual(["a", "b", "x"]);
    player().clearQueue();
    expect(queueIds()).toEqual(["b"]);
    expect(player().queueIndex).toBe(0);
    resetPlayer();
    player().setUpcomingQueue(upcoming);
    expect(queueIds()).toEqual(["x"]);
    resetPlayer();
    player().clearQueue();
    expect(player()).toMatchObject({ queue: [], queueIndex: -1 });
  });
});

describe("modes", () => {
  function sources(items: readonly QueueItem[]): string[] {
    return items.map((item) => `${item.track.id}:${item.source}`);
  }

  it("cycles shuffle off → normal → smart → off, shuffling the upcoming items and restoring them", () => {
    useSeededRandom(7);
    const queue = playingQueue(["a", "b", "c", "d", "e", "f"], 1);
    player().toggleShuffle();
    expect(player().shuffle).toBe("normal");
    expect(player().originalQueue).toEqual(queue.slice(2));
    expect(queueIds().slice(0, 2)).toEqual(["a", "b"]);
    expect([...queueIds().slice(2)].sort()).toEqual(["c", "d", "e", "f"]);
    expect(queueIds().slice(2)).not.toEqual(["c", "d", "e", "f"]);
    expect(player().queueIndex).toBe(1);

    player().toggleShuffle();
    expect(player().shuffle).toBe("smart");
    expect(useUIStore.getState().toast?.message).toBe("Smart Shuffle recommendations will be added to the Queue");

    player().next();
    player().toggleShuffle();
    expect(player().shuffle).toBe("off");
    expect(queueIds()).toEqual(["a", "b", player().nowPlaying?.id, "c", "d", "e", "f"]);
    expect(player().originalQueue).toEqual([]);
  });

  it("shuffles with a Fisher–Yates pass from the last position down", () => {
    playingQueue(["a", "b", "c", "d"], 0);
    const draws = [0.99, 0];
    vi.spyOn(Math, "random").mockImplementation(() => draws.shift() ?? 0);
    player().toggleShuffle();
    // Over [b, c, d]: position 2 swaps with 2, then position 1 with 0.
    expect(queueIds()).toEqual(["a", "c", "b", "d"]);
  });

  it("with a jam bound cycles off → normal → off", () => {
    playingQueue(["a", "b"], 0, { jam: null });
    usePlayerStore.setState({ jam: { ...baseJam, canControlPlayback: true } });
    player().toggleShuffle();
    expect(player().shuffle).toBe("normal");
    player().toggleShuffle();
    expect(player().shuffle).toBe("off");
  });

  it("drops Smart Shuffle items when leaving smart, keeping a current Smart Shuffle item in place", () => {
    const items = [
      makeQueueItem(track("a"), "context"),
      makeQueueItem(track("s1"), "smart"),
      makeQueueItem(track("s2"), "smart"),
      makeQueueItem(track("b"), "context"),
      makeQueueItem(track("s3"), "smart"),
    ];
    playingQueue(items, 2, { shuffle: "smart", originalQueue: [items[3]] });
    player().toggleShuffle();
    expect(sources(player().queue)).toEqual(["a:context", "s2:smart", "b:context"]);
    expect(player().queueIndex).toBe(1);
    expect(player().nowPlaying?.id).toBe("s2");
  });

  it("turning normal on drops Smart Shuffle items ahead but remembers them as they stood", () => {
    useSeededRandom(1);
    const items = [makeQueueItem(track("a"), "context"), makeQueueItem(track("s1"), "smart"), makeQueueItem(track("b"), "user")];
    playingQueue(items, 0);
    player().toggleShuffle();
    expect(queueIds()).toEqual(["a", "b"]);
    expect(player().originalQueue).toEqual(items.slice(1));
  });

  it("cycles repeat off → context → track → off", () => {
    const seen = [player().repeatMode];
    for (let i = 0; i < 3; i += 1) {
      player().cycleRepeatMode();
      seen.push(player().repeatMode);
    }
    expect(seen).toEqual(["off", "context", "track", "off"]);
  });
});


describe("output, seeking and reports", () => {
  it.each([
    ["beyond the duration lands on it", 999_999, 200_000],
    ["a negative seek lands on 0", -5, 0],
    ["inside stays", 1234, 1234],
  ])("seek %s", (_name, target, landed) => {
    playingQueue(["a"], 0);
    const { seekNonce } = player();
    player().seek(target);
    expect(player()).toMatchObject({ progress: landed, pendingSeekMs: landed, seekNonce: seekNonce + 1 });
  });

  it("seek clamps to the track's duration while the reported one is unknown, and does nothing without a track", () => {
    playingQueue(["a"], 0, { duration: 0 });
    player().seek(300_000);
    expect(player().progress).toBe(200_000);
    resetPlayer();
    player().seek(100);
    expect(player()).toMatchObject({ progress: 0, seekNonce: 0, pendingSeekMs: null });
  });

  it("endScrub seeks and lifts the scrub", () => {
    playingQueue(["a"], 0);
    player().beginScrub();
    player().reportProgress(50_000);
    expect(player().progress).toBe(0);
    player().endScrub(60_000);
    expect(player()).toMatchObject({ isScrubbing: false, progress: 60_000, pendingSeekMs: 60_000 });
  });

  it("ignores progress while loading, and durations of 0", () => {
    playingQueue(["a"], 0, { status: "loading" });
    player().reportProgress(900);
    player().reportDuration(0);
    expect(player()).toMatchObject({ progress: 0, duration: 200_000 });
  });

  it.each([
    ["clamps up", 1.5, 1, false],
    ["clamps down and mutes", -1, 0, true],
    ["keeps a level", 0.25, 0.25, false],
  ])("setVolume %s", (_name, value, volume, muted) => {
    player().setVolume(value);
    expect(player()).toMatchObject({ volume, isMuted: muted });
  });

  it("toggleMute keeps the volume; crossfade is never negative", () => {
    player().toggleMute();
    expect(player()).toMatchObject({ isMuted: true, volume: 0.8 });
    player().setCrossfadeDuration(-10);
    expect(player().crossfadeDurationMs).toBe(0);
  });

  it("applies the default volume only while idle", () => {
    player().hydratePreferences({ defaultVolume: 35, crossfadeSeconds: 4, autoplay: false });
    expect(player()).toMatchObject({ volume: 0.35, crossfadeDurationMs: 4000, autoplay: false, rememberQueue: true });
    playingQueue(["a"], 0);
    player().hydratePreferences({ defaultVolume: 90 });
    expect(player().volume).toBe(0.35);
    usePlayerStore.setState({ isPlaying: false, status: "paused" });
    player().hydratePreferences({ defaultVolume: 90 });
    expect(player().volume).toBe(0.35);
  });

  it.each([
    ["ready while loading and playing is ignored", { status: "loading", isPlaying: true }, "ready", { status: "loading" }],
    ["ready while paused is stored", { status: "paused", isPlaying: false }, "ready", { status: "ready" }],
    ["playing sets the intent", { status: "loading", isPlaying: false }, "playing", { status: "playing", isPlaying: true }],
    ["paused while playing clears the intent", { status: "playing", isPlaying: true }, "paused", { status: "paused", isPlaying: false }],
    ["paused in a jam keeps the intent", { status: "playing", isPlaying: true, jam: baseJam }, "paused", { status: "paused", isPlaying: true }],
  ] as const)("reportStatus: %s", (_name, before, status, after) => {
    playingQueue(["a"], 0, before);
    player().reportStatus(status);
    expect(player()).toMatchObject(after);
  });

  it("reportEnded of a jam guest waits for the host; the crossfade trigger advances softly", () => {
    playingQueue(["a", "b"], 0, { jam: { ...baseJam, canControlPlayback: true } });
    player().reportEnded();
    expect(player()).toMatchObject({ queueIndex: 0, isPlaying: false, status: "paused" });
    player().reportCrossfadeTrigger();
    expect(player().queueIndex).toBe(0);
    usePlayerStore.setState({ jam: null });
    player().reportCrossfadeTrigger();
    expect(player()).toMatchObject({ queueIndex: 1, immediateFade: false });
  });

  it.each([
    { name: "a short queue", length: 5, index: 2 },
    { name: "a queue longer than the remembered 200", length: 300, index: 250 },
  ])("remembers the queue, index and position together as it moves on, in $name", ({ length, index }) => {
    // Saved earlier from another queue: an index written alone would name one of its songs.
    localStorage.setItem("tarvello:queue", JSON.stringify(Array.from({ length: 3 }, (_, i) => makeQueueItem(track(`old${i}`), "context"))));
    playingQueue(Array.from({ length }, (_, i) => `t${i}`), index, { rememberQueue: true, progress: 5000 });
    player().next();
    const saved = JSON.parse(localStorage.getItem("tarvello:queue") ?? "[]") as QueueItem[];
    const savedIndex = Number(localStorage.getItem("tarvello:queueIndex"));
    expect([saved[savedIndex]?.track.id, localStorage.getItem("tarvello:progress")]).toEqual([`t${index + 1}`, "0"]);
    localStorage.clear();
  });

  // [case, queue, index, fields, moves on to index (null: the song plays to its end)]
  it.each<[string, (string | QueueItem)[], number, Partial<PlayerFields>, number | null]>([
    ["a song follows", ["a", "b"], 0, {}, 1],
    ["a song follows that lasts two crossfades", ["a", makeQueueItem(track("b", 12_000), "context")], 0, { crossfadeDurationMs: 6000 }, 1],
    ["a song follows shorter than two crossfades", ["a", makeQueueItem(track("b", 11_999), "context")], 0, { crossfadeDurationMs: 6000 }, null],
    ["last song, nothing follows", ["a", "b"], 1, { autoplay: false }, null],
    ["last song, autoplay would fetch more", ["a", "b"], 1, { autoplay: true }, null],
    ["last song, Smart Shuffle would fetch more", ["a", "b"], 1, { shuffle: "smart" }, null],
    ["last song, repeat of the queue", ["a", "b"], 1, { repeatMode: "context" }, 0],
    ["repeat of one track", ["a", "b"], 0, { repeatMode: "track" }, null],
  ])("the crossfade trigger with %s", (_, ids, index, fields, movesTo) => {
    playingQueue(ids, index, { autoplay: false, ...fields });
    const before = player();
    player().reportCrossfadeTrigger();
    if (movesTo === null) {
      // Nothing changes: the song plays out and its end decides.
      expect(player()).toMatchObject({ queueIndex: index, loadNonce: before.loadNonce, seekNonce: before.seekNonce, status: "playing", isPlaying: true });
    } else {
      expect(player()).toMatchObject({ queueIndex: movesTo, loadNonce: before.loadNonce + 1, immediateFade: false });
    }
  });

  it("clearError settles on ready, or idle without a track", () => {
    player().clearError();
    expect(player().status).toBe("idle");
    playingQueue(["a"], 0, { status: "error" });
    player().clearError();
    expect(player().status).toBe("ready");
  });

  it("toggleFullScreen flips the in-page view on a narrow window and after a refused request", async () => {
    vi.stubGlobal("innerWidth", 500);
    await player().toggleFullScreen();
    expect(player().isFullScreen).toBe(true);
    vi.stubGlobal("innerWidth", 1200);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    document.documentElement.requestFullscreen = vi.fn(() => Promise.reject(new Error("denied")));
    await player().toggleFullScreen();
    expect(player().isFullScreen).toBe(false);
    expect(warn).toHaveBeenCalledWith("Fullscreen API failed", expect.any(Error));
    vi.unstubAllGlobals();
  });

  it("replaces changed arrays instead of editing them", () => {
    const queue = playingQueue(["a", "b"], 0);
    const copy = [...queue];
    player().addToQueue(track("u"));
    player().reorderQueue(0, 1);
    expect(queue).toEqual(copy);
  });
});
