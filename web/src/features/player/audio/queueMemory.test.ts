import { describe, expect, it, vi } from "vitest";
import { act } from "@testing-library/react";
import { binding, player, resetPlayer, settle, track } from "@/testing/player";
import { usePlayerStore } from "../playerStore";
import { makeQueueItem } from "../queue/queueItems";
import type { QueueItem } from "../playerTypes";
import { progressKey, queueIndexKey, queueKey } from "../playerTransitions";
import { installSessionFixture, answerSongsByUrl, engine, forgetSession, memoryStorage, play, session, setStorage, start, storage, streamOf } from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

describe("the remembered queue", () => {
  function saved(items: unknown[], index: number | string, progress: number | string): Storage {
    return memoryStorage({ [queueKey]: JSON.stringify(items), [queueIndexKey]: String(index), [progressKey]: String(progress) });
  }
  const items = (...ids: string[]) => ids.map((id) => makeQueueItem(track(id, 200_000), "context"));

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
