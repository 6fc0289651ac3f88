import { describe, expect, it, vi } from "vitest";
import { act } from "@testing-library/react";
import { binding, player, resetPlayer, settle, track } from "@/testing/player";
import { handleMediaCommand } from "../mediaSession";
import { usePlayerStore } from "../playerStore";
import { makeQueueItem } from "../queue/queueItems";
import type { QueueItem } from "../playerTypes";
import { progressKey, queueIndexKey, queueKey } from "../playerTransitions";
import { fakeOffline } from "./audioTestKit";
import {
  installSessionFixture,
  answerSongsByUrl,
  deferredLookups,
  engine,
  fetchSong,
  forgetSession,
  memoryStorage,
  play,
  session,
  setOffline,
  setStorage,
  start,
  storage,
  streamOf,
} from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

const items = (...ids: string[]) => ids.map((id) => makeQueueItem(track(id, 200_000), "context"));

describe("the remembered queue", () => {
  function saved(items: unknown[], index: number | string, progress: number | string): Storage {
    return memoryStorage({ [queueKey]: JSON.stringify(items), [queueIndexKey]: String(index), [progressKey]: String(progress) });
  }

  it.each([
    { name: "restores the index and position", index: 1, progress: 60_000, expectIndex: 1, expectProgress: 60_000 },
    { name: "near the end restores at 0", index: 1, progress: 200_000 - 6000 - 5000, expectIndex: 1, expectProgress: 0 },
    // The position was that of another song: item 0 starts at its beginning.
    { name: "an index beyond the queue restores item 0 at its start", index: 7, progress: 60_000, expectIndex: 0, expectProgress: 0 },
    { name: "a non-integer index restores item 0", index: "1.5", progress: 0, expectIndex: 0, expectProgress: 0 },
  ])("$name", ({ index, progress, expectIndex, expectProgress }) => {
    setStorage(saved(items("a", "b", "c", "d", "e"), index, progress));
    act(() => usePlayerStore.setState({ crossfadeDurationMs: 6000, autoResume: true, rememberQueue: true }));
    start();
    expect(player()).toMatchObject({ queueIndex: expectIndex, progress: expectProgress, isPlaying: false, status: "ready" });
    expect(player().nowPlaying?.id).toBe("abcde"[expectIndex]);
  });

  it("seeks to the restored position once the metadata arrives, without playing", async () => {
    answerSongsByUrl();
    setStorage(saved(items("a", "b"), 1, 60_000));
    act(() => usePlayerStore.setState({ autoResume: true, rememberQueue: true }));
    start({ playOnRestore: false });
    await settle();
    expect(engine.active.src).toBe(streamOf("b"));
    engine.active.duration = 200;
    engine.emit("loadedmetadata");
    expect(engine.active.currentTime).toBe(60);
    expect(engine.play).not.toHaveBeenCalled();
  });

  it("restores at position 0 when an invalid item was dropped before the index", () => {
    const broken = [...items("a"), { uid: "x", source: "context", track: { id: "" } }, ...items("b", "c")];
    setStorage(saved(broken, 1, 60_000));
    act(() => usePlayerStore.setState({ autoResume: true, rememberQueue: true }));
    start();
    expect(player().queue.map((i) => i.track.id)).toEqual(["a", "b", "c"]);
    expect(player()).toMatchObject({ queueIndex: 1, progress: 0 });
  });

  it("removes the three keys with remembering off", () => {
    setStorage(saved(items("a"), 0, 10));
    act(() => usePlayerStore.setState({ rememberQueue: false }));
    start();
    expect([queueKey, queueIndexKey, progressKey].map((k) => storage.getItem(k))).toEqual([null, null, null]);
    expect(player().queue).toEqual([]);
  });

  it("removes a corrupt record", () => {
    setStorage(memoryStorage({ [queueKey]: "{not json", [queueIndexKey]: "0", [progressKey]: "0" }));
    act(() => usePlayerStore.setState({ rememberQueue: true }));
    start();
    expect(storage.getItem(queueKey)).toBeNull();
  });

  it("stops and lets go of the song when the signed-in application goes, and the store shows it stopped", async () => {
    start();
    answerSongsByUrl();
    play(track("a"));
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(engine.getActiveAudio()?.src).toBe(streamOf("a"));
    session!.stop();
    forgetSession();
    expect([engine.getActiveAudio()?.src, engine.getActiveAudio()?.paused]).toEqual(["", true]);
    expect(player()).toMatchObject({ isPlaying: false, status: "paused" });
  });

  it("saves a window of 200 items around an item beyond the 200th, and restores that item", () => {
    const long: QueueItem[] = Array.from({ length: 300 }, (_, i) => makeQueueItem(track(`t${i}`), "context"));
    act(() => usePlayerStore.setState({ rememberQueue: true, autoResume: true, queue: long, queueIndex: 250, progress: 12_345.6 }));
    start().stop();
    forgetSession();
    const savedItems = JSON.parse(storage.getItem(queueKey) ?? "[]") as QueueItem[];
    expect(savedItems).toHaveLength(200);
    expect(savedItems[Number(storage.getItem(queueIndexKey))].track.id).toBe("t250");
    expect(storage.getItem(progressKey)).toBe("12346");

    resetPlayer();
    act(() => usePlayerStore.setState({ rememberQueue: true, autoResume: true }));
    start();
    expect(player().nowPlaying?.id).toBe("t250");
    expect(player().progress).toBe(12_346);
  });

  it.each([
    { name: "a short queue keeps its own index", length: 5, index: 3 },
    { name: "an item near the end of a long queue", length: 450, index: 449 },
    { name: "an item inside the first 200", length: 450, index: 10 },
  ])("the saved index names the current item: $name", ({ length, index }) => {
    const queue = Array.from({ length }, (_, i) => makeQueueItem(track(`t${i}`), "context"));
    act(() => usePlayerStore.setState({ rememberQueue: true, queue, queueIndex: index }));
    window.dispatchEvent(new Event("pagehide"));
    start();
    window.dispatchEvent(new Event("pagehide"));
    const savedItems = JSON.parse(storage.getItem(queueKey) ?? "[]") as QueueItem[];
    expect(savedItems.length).toBeLessThanOrEqual(200);
    expect(savedItems[Number(storage.getItem(queueIndexKey))].track.id).toBe(`t${index}`);
  });

  it("saves nothing while a jam is bound", () => {
    act(() => usePlayerStore.setState({ rememberQueue: true, queue: items("a"), queueIndex: 0, jam: binding() }));
    start();
    window.dispatchEvent(new Event("pagehide"));
    expect(storage.getItem(queueKey)).toBeNull();
  });
});

describe("the restore and the songs asked for around it", () => {
  const remembered = (): Storage =>
    memoryStorage({
      [queueKey]: JSON.stringify(["a", "b"].map((id) => makeQueueItem(track(id, 200_000), "context"))),
      [queueIndexKey]: "1",
      [progressKey]: "60000",
    });
  const metadataArrives = () => {
    engine.active.duration = 200;
    engine.emit("loadedmetadata");
  };

  // The restored "b" would resume at 60 s; "c" is a song of its own and starts where asked.
  it.each([
    {
      name: "a song picked while the restored one resolves its URL",
      before: async () => {
        const lookups = deferredLookups();
        start();
        play(track("c"));
        lookups.answer("c");
        await settle();
        lookups.answer("b");
      },
    },
    {
      name: "a stored song picked after the restored stream failed to load (an offline start)",
      before: async () => {
        fetchSong.mockRejectedValue(new TypeError("Failed to fetch"));
        setOffline(fakeOffline(["c"]));
        start();
        await settle();
        expect(player().nowPlaying?.id).toBe("b");
        play(track("c"));
        await settle();
      },
    },
  ])("$name starts at its beginning, not at the restored position", async ({ before }) => {
    setStorage(remembered());
    act(() => usePlayerStore.setState({ autoResume: true, rememberQueue: true }));
    await before();
    await settle();
    expect(player().nowPlaying?.id).toBe("c");
    expect(engine.playUrl).toHaveBeenLastCalledWith(expect.stringMatching(/[/-]c[/.]/), expect.any(Number), true, 0);
    metadataArrives();
    expect(engine.seek).not.toHaveBeenCalled();
    expect(engine.active.currentTime).toBe(0);
  });

  // Media keys, the tray or a shortcut on the loading screen, or a song picked right after
  // signing in again, all reach the store before the session starts.
  it.each([
    { name: "a song picked", ask: () => player().playTrack(track("c"), { contextTracks: [track("c")] }), id: "c", queue: ["c"], startMs: 0 },
    {
      name: "a song picked with a start position",
      ask: () => player().playTrack(track("c"), { contextTracks: [track("c")], startPositionMs: 30_000 }),
      id: "c",
      queue: ["c"],
      startMs: 30_000,
    },
    {
      name: "play on the song left paused by signing out",
      ask: () => {
        usePlayerStore.setState({ queue: items("a", "d"), queueIndex: 1, nowPlaying: track("d"), progress: 45_000, status: "paused" });
        player().resume();
      },
      id: "d",
      queue: ["a", "d"],
      startMs: 45_000,
    },
  ])("a play asked for before the restore wins over it: $name", async ({ ask, id, queue, startMs }) => {
    answerSongsByUrl();
    setStorage(remembered());
    act(() => usePlayerStore.setState({ autoResume: true, rememberQueue: true }));
    act(ask);
    start({ playOnRestore: false });
    await settle();
    expect(player()).toMatchObject({ isPlaying: true, nowPlaying: expect.objectContaining({ id }) });
    expect(player().queue.map((i) => i.track.id)).toEqual(queue);
    expect(engine.playUrl).toHaveBeenCalledTimes(1);
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf(id), expect.any(Number), expect.any(Boolean), startMs);
    metadataArrives();
    expect(engine.active.currentTime).toBe(startMs / 1000);
  });

  // At a cold start nothing is loaded yet: media keys, the tray and the play shortcut on the
  // loading screen ask a store without a song. The restored "b" (at 60 s) follows the last ask;
  // the shell restores paused without one.
  it.each([
    { when: "before", asks: [], plays: false },
    { when: "before", asks: ["play"], plays: true },
    { when: "before", asks: ["toggle"], plays: true },
    { when: "before", asks: ["toggle", "toggle"], plays: false },
    { when: "before", asks: ["play", "pause"], plays: false },
    { when: "before", asks: ["stop", "toggle"], plays: true },
    { when: "before", asks: ["play", "stop"], plays: false },
    { when: "during", asks: ["play"], plays: true },
    { when: "during", asks: ["toggle"], plays: true },
    { when: "during", asks: ["toggle", "pause"], plays: false },
  ])("the system's controls asking $asks $when the restore: the restored song plays: $plays", async ({ when, asks, plays }) => {
    const lookups = deferredLookups();
    setStorage(remembered());
    act(() => usePlayerStore.setState({ autoResume: true, rememberQueue: true }));
    const ask = () => act(() => asks.forEach((action) => handleMediaCommand({ action })));
    if (when === "before") ask();
    start({ playOnRestore: false });
    if (when === "during") ask();
    lookups.answer("b");
    await settle();
    expect(player()).toMatchObject({ nowPlaying: { id: "b" }, isPlaying: plays });
    if (plays) {
      expect(engine.playUrl).toHaveBeenCalledTimes(1);
      expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("b"), expect.any(Number), expect.any(Boolean), 60_000);
    } else {
      expect(engine.playUrl).not.toHaveBeenCalled();
      expect(engine.active.src).toBe(streamOf("b"));
      metadataArrives();
      expect(engine.active.currentTime).toBe(60);
      expect(engine.play).not.toHaveBeenCalled();
    }
  });
});

// Signing out stops the session but keeps the page's store, with the counters of the seeks asked
// in it; signing in again starts a new session over that store and the queue it saved.
describe("signing in again in the same window", () => {
  const metadataArrives = () => {
    engine.active.duration = 200;
    engine.emit("loadedmetadata");
  };

  const playsTo = (seconds: number) => {
    engine.emit("playing");
    engine.tick(seconds);
  };

  it.each([
    { name: "after a seek in the song before", steps: () => [player().seek(20_000), player().next()] },
    { name: "after a restart by Previous", steps: () => [playsTo(10), player().previous()] },
    { name: "after a repeat-one turn", steps: () => [usePlayerStore.setState({ repeatMode: "track" }), player().next()] },
    { name: "with no seek", steps: () => [player().next()] },
  ])("the restored song stands where the last session left it: $name", async ({ steps }) => {
    answerSongsByUrl();
    start();
    play(track("a"), [track("a"), track("b")]);
    await settle();
    act(() => void steps());
    await settle();
    act(() => playsTo(5));
    act(() => player().pause());
    const left = { id: player().nowPlaying?.id, progress: player().progress };
    expect(left.progress).toBe(5000);

    // The sign-out: the session goes, the store stays.
    session!.stop();
    start();
    await settle();
    expect(player()).toMatchObject({ nowPlaying: { id: left.id }, progress: 5000, isPlaying: false });
    metadataArrives();
    expect(engine.active.currentTime).toBe(5);

    act(() => player().resume());
    await settle();
    expect(engine.active.currentTime).toBe(5);
  });
});
