import { describe, expect, it, vi } from "vitest";
import { getPersonalizedRecommendationsAction } from "@/api";
import { usePlayerStore } from "../playerStore";
import { player, playingQueue, queueIds, startEachCaseAfresh, track, tracks } from "@/testing/player";
import { makeQueueItem } from "../queue/queueItems";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  getPersonalizedRecommendationsAction: vi.fn(async () => []),
}));

const recommend = vi.mocked(getPersonalizedRecommendationsAction);

startEachCaseAfresh(recommend);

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
