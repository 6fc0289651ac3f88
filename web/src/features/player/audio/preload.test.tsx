import { describe, expect, it, vi } from "vitest";
import { act } from "@testing-library/react";
import { player, settle, track, tracks } from "@/testing/player";
import { playbackRecoveryPolicy, skippedSongMessage } from "../playbackErrors";
import { preloadRefreshes } from "./preload";
import { answerSongsByUrl, engine, fetchSong, installSessionFixture, play, start, streamOf } from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

/** The stream of `id`, readied in the idle element, fails as a 404 does (the element's "source not supported"). */
async function preloadFails(id: string): Promise<void> {
  expect(engine.preloadUrl).toHaveBeenLastCalledWith(streamOf(id));
  act(() => engine.emit("preloaderror", { url: streamOf(id), code: 4 }));
  await settle();
}

/** "a" plays with `queue` after it; the preload of "b" fails, and again from a fresh stream after the policy's delay. */
async function bFailsAhead(queue: string[]): Promise<void> {
  answerSongsByUrl();
  start();
  const all = tracks("a", ...queue);
  play(all[0], all);
  await settle();
  act(() => engine.emit("playing"));
  await preloadFails("b");
  const lookups = fetchSong.mock.calls.length;
  await act(async () => vi.advanceTimersByTimeAsync(playbackRecoveryPolicy.retryDelayMs));
  await settle();
  expect(fetchSong.mock.calls.length).toBe(lookups + 1);
  await preloadFails("b");
}

describe("a next song whose stream fails as it is readied", () => {
  // How the song playing moves on: its crossfade, or its end (a crossfade of 0, or a short song).
  it.each([
    { how: "crossfadeTrigger", immediate: false },
    { how: "ended", immediate: true },
  ] as const)("is passed over at the song's $how: the song after it is readied and follows, the skip told", async ({ how, immediate }) => {
    await bFailsAhead(["b", "c"]);
    expect(engine.preloadUrl).toHaveBeenLastCalledWith(streamOf("c"));
    act(() => engine.emit(how));
    await settle();
    expect(player()).toMatchObject({
      nowPlaying: { id: "c" },
      queueIndex: 2,
      error: { code: "track_unavailable", trackId: "b", message: skippedSongMessage(track("b").title) },
      recovery: { failedTrackId: null, failures: 0, skipsInARow: 1 },
    });
    // Into the readied song, with the crossfade when the crossfade moved on.
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("c"), player().crossfadeDurationMs, immediate, 0);
  });

  it("with nothing after it, is tried at its turn, once the song playing has been heard to its end", async () => {
    await bFailsAhead(["b"]);
    act(() => engine.emit("crossfadeTrigger"));
    await settle();
    expect(player().nowPlaying?.id).toBe("a");
    act(() => engine.emit("ended"));
    await settle();
    expect(player()).toMatchObject({ nowPlaying: { id: "b" }, queueIndex: 1, error: null });
  });

  it("is known only while the same song plays: after another load it is tried again", async () => {
    await bFailsAhead(["b", "c"]);
    act(() => player().jumpToQueueIndex(0));
    await settle();
    act(() => player().next());
    await settle();
    expect(player().nowPlaying?.id).toBe("b");
  });
});

/** The first of `ids` playing, the others after it in the queue, and what followed settled. */
async function playingFirstOf(...ids: string[]) {
  answerSongsByUrl();
  start();
  const all = tracks(...ids);
  play(all[0], all);
  await settle();
  act(() => engine.emit("playing"));
  await settle();
}

describe("a next song whose failure is learnt only at the crossfade point", () => {
  /** The element the change gave the song fails to decode it (a failure the policy does not check the connection for). */
  const activeFails = async () => {
    engine.active.error = { code: 3 };
    act(() => engine.emit("error"));
    await settle();
  };

  // Never heard, the song before it still sounds while the failure policy tries it again and
  // passes over it: each of those changes fades from that song as the crossfade would have.
  it.each([
    { how: "never heard, the song before still sounding", heard: false, retryImmediate: false },
    { how: "heard before it failed", heard: true, retryImmediate: true },
  ])("is tried again and passed over with the crossfade's fade when $how", async ({ heard, retryImmediate }) => {
    await playingFirstOf("a", "b", "c");
    act(() => engine.emit("crossfadeTrigger"));
    await settle();
    const crossfade = player().crossfadeDurationMs;
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("b"), crossfade, false, 0);
    if (heard) act(() => engine.emit("playing"));
    await activeFails();
    await act(async () => vi.advanceTimersByTimeAsync(playbackRecoveryPolicy.retryDelayMs));
    await settle();
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("b"), crossfade, retryImmediate, 0);
    await activeFails();
    expect(player()).toMatchObject({ nowPlaying: { id: "c" }, error: { code: "track_unavailable", trackId: "b" } });
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("c"), crossfade, false, 0);
  });

  it("is still passed over after the song playing was loaded again by a retry", async () => {
    await bFailsAhead(["b", "c"]);
    expect(engine.preloadUrl).toHaveBeenLastCalledWith(streamOf("c"));
    act(() => player().reportError("decode"));
    await act(async () => vi.advanceTimersByTimeAsync(playbackRecoveryPolicy.retryDelayMs));
    await settle();
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("a"), expect.any(Number), true, 0);
    act(() => engine.emit("playing"));
    await settle();
    act(() => engine.emit("crossfadeTrigger"));
    await settle();
    expect(player()).toMatchObject({ nowPlaying: { id: "c" }, error: { code: "track_unavailable", trackId: "b" } });
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("c"), player().crossfadeDurationMs, false, 0);
  });
});

describe("the next song readied", () => {
  it("is readied anew once the song playing, loaded again into the element it was readied in, plays", async () => {
    await playingFirstOf("a", "b");
    expect(engine.idle.src).toBe(streamOf("b"));
    // A failure the policy answers with a retry: "a" is loaded again, into the idle element.
    act(() => player().reportError("decode"));
    await act(async () => vi.advanceTimersByTimeAsync(playbackRecoveryPolicy.retryDelayMs));
    await settle();
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("a"), expect.any(Number), true, 0);
    expect(engine.holds(streamOf("b"))).toBe(false);
    act(() => engine.emit("playing"));
    await settle();
    expect(engine.idle.src).toBe(streamOf("b"));
    // Readied once: a song that plays on with its next song readied is left as it is.
    const preloads = engine.preloadUrl.mock.calls.length;
    act(() => engine.emit("playing"));
    await settle();
    expect(engine.preloadUrl.mock.calls.length).toBe(preloads);
  });
});

describe("a next song whose stream stops sending as it is readied", () => {
  // Each second the readied element has received this far (s) of its 36 s song, and calls
  // itself loading or not.
  const loading = HTMLMediaElement.NETWORK_LOADING;
  const idle = HTMLMediaElement.NETWORK_IDLE;
  it.each([
    { how: "stops sending after 3 s", received: () => 3, networkState: loading, readiedAgain: true },
    { how: "goes on sending", received: (second: number) => 3 + second, networkState: loading, readiedAgain: false },
    { how: "has sent the whole song", received: () => 36, networkState: idle, readiedAgain: false },
    { how: "claims the whole song yet still calls itself loading", received: () => 36, networkState: loading, readiedAgain: true },
  ])("is readied afresh only when it $how", async ({ received, networkState, readiedAgain }) => {
    await playingFirstOf("a", "b");
    const readied = engine.idle;
    expect(readied.src).toBe(streamOf("b"));
    readied.duration = 36;
    const preloads = engine.preloadUrl.mock.calls.length;
    for (let second = 0; second < 8; second += 1) {
      readied.buffered = { length: 1, end: () => received(second) };
      readied.networkState = networkState;
      await act(async () => vi.advanceTimersByTimeAsync(1000));
    }
    await settle();
    expect(engine.dropPreload.mock.calls.length > 0).toBe(readiedAgain);
    expect(engine.preloadUrl.mock.calls.length > preloads).toBe(readiedAgain);
    expect(engine.idle.src).toBe(streamOf("b"));
  });

  it("is left to its turn after it stopped again on every fresh readying", async () => {
    await playingFirstOf("a", "b");
    const preloads = engine.preloadUrl.mock.calls.length;
    for (let second = 0; second < 60; second += 1) {
      engine.idle.duration = 36;
      engine.idle.buffered = { length: 1, end: () => 3 };
      await act(async () => vi.advanceTimersByTimeAsync(1000));
    }
    expect(engine.preloadUrl.mock.calls.length - preloads).toBe(preloadRefreshes);
  });
});

describe("the next song readied after the queue is put in another order", () => {
  // The index and the queue's length stay; only which song comes next changes.
  it.each([
    { how: "the next song moved down", edit: () => player().reorderQueue(1, 2) },
    { how: "another song moved up to next", edit: () => player().reorderQueue(2, 1) },
    { how: "the songs ahead replaced by as many others", edit: () => player().setUpcomingQueue([player().queue[2], player().queue[1]]) },
  ])("is the song that now comes next: $how", async ({ edit }) => {
    await playingFirstOf("a", "b", "c");
    expect(engine.idle.src).toBe(streamOf("b"));
    act(edit);
    await settle();
    expect(player().queue[player().queueIndex + 1].track.id).toBe("c");
    expect(engine.idle.src).toBe(streamOf("c"));
  });
});
