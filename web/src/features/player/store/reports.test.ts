import { describe, expect, it, vi } from "vitest";
import { getPersonalizedRecommendationsAction } from "@/api";
import { usePlayerStore } from "../playerStore";
import { binding, player, playingQueue, resetPlayer, startEachCaseAfresh, track } from "@/testing/player";
import type { PlayerFields, QueueItem } from "../playerTypes";
import { makeQueueItem } from "../queue/queueItems";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  getPersonalizedRecommendationsAction: vi.fn(async () => []),
}));

const recommend = vi.mocked(getPersonalizedRecommendationsAction);
const baseJam = binding();

startEachCaseAfresh(recommend);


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
