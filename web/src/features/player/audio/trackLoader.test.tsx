import { describe, expect, it, vi } from "vitest";
import { act } from "@testing-library/react";
import { useUIStore } from "@/features/notify";
import { player, settle, track, tracks } from "@/testing/player";
import { playbackRecoveryPolicy } from "../playbackErrors";
import { usePlayerStore } from "../playerStore";
import type { Track } from "../playerTypes";
import { localPlayerAdapter, toConnectTrack } from "../connect/connectClient";
import { offlineNothingNextMessage, rememberedStreamUrls } from "./audioSession";
import { fakeOffline } from "./audioTestKit";
import {
  installSessionFixture,
  answerSongsByUrl,
  deferredLookups,
  engine,
  fetchSong,
  jsonResponse,
  offline,
  play,
  recordReports,
  revoked,
  setOffline,
  start,
  streamOf,
} from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

describe("loading the current track", () => {
  it("plays the stream URL with the store's crossfade and an immediate fade for a new choice", async () => {
    answerSongsByUrl();
    start();
    play(track("t1"));
    await settle();
    expect(engine.playUrl).toHaveBeenCalledWith(streamOf("t1"), player().crossfadeDurationMs, true, 0);
  });

  it("reports a song the service does not have as unavailable", async () => {
    fetchSong.mockResolvedValue(jsonResponse({ error: "gone" }, 404));
    const codes = recordReports();
    start();
    play(track("t1"));
    await settle();
    expect(codes).toEqual(["track_unavailable"]);
    expect(engine.playUrl).not.toHaveBeenCalled();
  });

  it("reports a song without any source as unknown", async () => {
    fetchSong.mockResolvedValue(jsonResponse({ data: [{ downloadUrl: [] }] }));
    const codes = recordReports();
    start();
    play(track("t1"));
    await settle();
    expect(codes).toEqual(["unknown"]);
  });

  it("plays only the second of two quick changes, and keeps the first one's URL for later", async () => {
    const lookups = deferredLookups();
    start();
    const [a, b] = tracks("a", "b");
    play(a, [a, b]);
    play(b, [a, b]);
    lookups.answer("b");
    await settle();
    lookups.answer("a");
    await settle();
    expect(engine.playUrl.mock.calls.map((c) => c[0])).toEqual([streamOf("b")]);
    // The preloader looked "a" up too; its answer was remembered, so playing it asks nothing more.
    const asked = fetchSong.mock.calls.length;
    play(a, [a, b]);
    await settle();
    expect(fetchSong.mock.calls.length).toBe(asked);
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("a"), expect.any(Number), true, 0);
  });

  it("keeps the stream URLs of the newest songs only, however long the session", async () => {
    answerSongsByUrl();
    start();
    const queue = tracks(...Array.from({ length: rememberedStreamUrls + 1 }, (_, i) => `s${i}`));
    play(queue[0], queue);
    await settle();
    for (let i = 1; i < queue.length; i += 1) {
      act(() => player().next());
      await settle();
    }
    const asked = () => fetchSong.mock.calls.length;
    const before = asked();
    // The newest songs play again without a lookup; the oldest is asked for again.
    play(queue[queue.length - 2], queue);
    await settle();
    expect(asked()).toBe(before);
    play(queue[0], queue);
    await settle();
    expect(asked()).toBe(before + 1);
    expect(engine.playUrl.mock.lastCall?.[0]).toBe(streamOf("s0"));
  });

  it("ignores engine events while a load resolves its URL", async () => {
    const lookups = deferredLookups();
    start();
    play(track("a"));
    engine.emit("ended");
    engine.emit("error");
    engine.tick(30);
    expect(player()).toMatchObject({ status: "loading", progress: 0, error: null });
    lookups.answer("a");
    await settle();
  });

  it("loads a paused track's source without playing it", async () => {
    answerSongsByUrl();
    start();
    act(() => usePlayerStore.setState({ ...player(), nowPlaying: track("a"), isPlaying: false, loadNonce: 5 }));
    await settle();
    expect(engine.playUrl).not.toHaveBeenCalled();
    expect(engine.active.src).toBe(streamOf("a"));
    expect(engine.active.load).toHaveBeenCalled();
  });

  it("retries a failed song from the service at the position it failed, even when it is stored", async () => {
    answerSongsByUrl();
    offline.stored.add("a");
    start();
    play(track("a"));
    await settle();
    expect(engine.playUrl).toHaveBeenLastCalledWith(expect.stringMatching(/^blob:/), expect.any(Number), true, 0);
    // Heard up to where it failed.
    act(() => engine.emit("playing"));
    act(() =>
      usePlayerStore.setState({
        recovery: { ...player().recovery, failedTrackId: "a" },
        progress: 42_000,
        loadNonce: player().loadNonce + 1,
        immediateFade: false,
      }),
    );
    await settle();
    // The position goes with the song, so the engine's clock starts there too.
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("a"), expect.any(Number), true, 42_000);
    engine.active.duration = 200;
    engine.emit("loadedmetadata");
    expect(engine.active.currentTime).toBe(42);
    expect(engine.seek).not.toHaveBeenCalled();
  });

  // The element's clock runs ahead of what is heard, and a song that stops receiving is still
  // heard on until the graph has played out what the element had fed it: up to its clock.
  it("retries a song that stopped mid-song from where its sound stopped, not from the position shown", async () => {
    answerSongsByUrl();
    start();
    play(track("a"));
    await settle();
    act(() => engine.emit("playing"));
    engine.heardLagMs = 1400;
    act(() => engine.tick(8.5));
    expect(player().progress).toBe(7100);
    act(() => engine.emit("waiting"));
    act(() => player().reportError("decode"));
    await act(async () => vi.advanceTimersByTimeAsync(playbackRecoveryPolicy.retryDelayMs));
    await settle();
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("a"), expect.any(Number), true, 8500);
  });

  // A track chosen with a start position (another device handing its music over, listening
  // along with a friend) asks for a load and a seek at once: the seek belongs to the element
  // the load brings in, not to the one fading out.
  describe("a track chosen with a start position", () => {
    const chooseAt = (t: Track, startPositionMs: number) => act(() => player().playTrack(t, { contextTracks: [t], startPositionMs }));

    it.each([
      { name: "from silence", before: null },
      { name: "while another track plays", before: "a" },
    ])("starts there $name, and leaves the outgoing element where it was", async ({ before }) => {
      answerSongsByUrl();
      start();
      if (before) {
        play(track(before));
        await settle();
        engine.tick(30);
      }
      const outgoing = engine.active;
      const outgoingAt = outgoing.currentTime;
      chooseAt(track("b"), 42_000);
      await settle();
      expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("b"), expect.any(Number), true, 42_000);
      expect(engine.active).not.toBe(outgoing);
      expect(engine.active.currentTime).toBe(42);
      expect(outgoing.currentTime).toBe(outgoingAt);
      engine.emit("playing");
      expect(player().progress).toBe(42_000);
      engine.tick(43);
      expect(player().progress).toBe(43_000);
    });

    // The user's ways of asking for a song at a position, as far as they reach the store.
    const asks = {
      "the store": (t: Track, at: number) => player().playTrack(t, { contextTracks: [t], startPositionMs: at }),
      "a take-over from another device": (t: Track, at: number) =>
        localPlayerAdapter().execute({ kind: "take_over", track: toConnectTrack(t), queue: [], positionMs: at, play: true, contextLabel: null }),
      "listening along with a friend": (t: Track, at: number) =>
        player().playTrack(t, { context: { type: "queue", id: "friend:u-ada", label: "Ada's listening" }, contextTracks: [t], startPositionMs: at }),
    };
    // A song played here before has its stream URL remembered (or its stored copy open): the
    // load reaches the engine without waiting for anything, in the same store change as the seek.
    it.each(
      Object.keys(asks).flatMap((path) => [
        { path, song: "asked for the first time", before: false, stored: false },
        { path, song: "played here before", before: true, stored: false },
        { path, song: "stored and played here before", before: true, stored: true },
      ]),
    )("starts at the position asked through $path, for a song $song", async ({ path, before, stored }) => {
      answerSongsByUrl();
      if (stored) offline.stored.add("b");
      start();
      if (before) {
        play(track("b"));
        await settle();
        engine.tick(60);
      }
      play(track("a"));
      await settle();
      engine.tick(30);
      const outgoing = engine.active;
      engine.seek.mockClear();
      act(() => asks[path as keyof typeof asks](track("b"), 24_000));
      await settle();
      const [played, , , startMs] = engine.playUrl.mock.lastCall ?? [];
      expect(played).toEqual(stored ? expect.stringMatching(/^blob:.*b\.audio$/) : streamOf("b"));
      // The start goes with the song: a seek now would land on the element fading out.
      expect(startMs).toBe(24_000);
      expect(engine.seek).not.toHaveBeenCalled();
      expect(outgoing.currentTime).toBe(30);
      expect(engine.active.currentTime).toBe(24);
      engine.emit("playing");
      engine.tick(25);
      expect(player()).toMatchObject({ nowPlaying: { id: "b" }, progress: 25_000 });
    });

    it("takes a seek made while the URL resolves to the new track", async () => {
      const lookups = deferredLookups();
      start();
      play(track("a"));
      lookups.answer("a");
      await settle();
      chooseAt(track("b"), 10_000);
      act(() => player().seek(15_000));
      lookups.answer("b");
      await settle();
      expect(engine.seek).not.toHaveBeenCalled();
      expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("b"), expect.any(Number), true, 15_000);
      expect(engine.active.currentTime).toBe(15);
    });

    it("seeks a track paused before it loaded once its metadata arrives", async () => {
      const lookups = deferredLookups();
      start();
      chooseAt(track("b"), 42_000);
      act(() => player().pause());
      lookups.answer("b");
      await settle();
      expect(engine.playUrl).not.toHaveBeenCalled();
      expect(engine.active.src).toBe(streamOf("b"));
      engine.active.duration = 200;
      engine.emit("loadedmetadata");
      expect(engine.active.currentTime).toBe(42);
      expect(engine.play).not.toHaveBeenCalled();
    });

    it("starts the next track from its beginning", async () => {
      answerSongsByUrl();
      start();
      chooseAt(track("b"), 42_000);
      await settle();
      play(track("c"));
      await settle();
      expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("c"), expect.any(Number), true, 0);
      expect(engine.active.currentTime).toBe(0);
    });
  });

  it("drops a memoised URL on a retry and asks the service again", async () => {
    answerSongsByUrl();
    start();
    play(track("a"));
    await settle();
    const asked = fetchSong.mock.calls.length;
    act(() =>
      usePlayerStore.setState({ recovery: { ...player().recovery, failedTrackId: "a" }, loadNonce: player().loadNonce + 1 }),
    );
    await settle();
    expect(fetchSong.mock.calls.length).toBe(asked + 1);
  });

  it.each([
    { name: "skips to the next stored item", stored: ["c"], index: 2, toast: null },
    { name: "pauses with a toast when nothing ahead is stored", stored: [], index: 0, toast: offlineNothingNextMessage },
  ])("in Offline Mode $name", async ({ stored, index, toast }) => {
    setOffline(fakeOffline(stored, true));
    const showToast = vi.fn();
    useUIStore.setState({ showToast });
    start();
    const queue = tracks("a", "b", "c");
    play(queue[0], queue);
    await settle();
    expect(fetchSong).not.toHaveBeenCalled();
    expect(player().queueIndex).toBe(index);
    if (toast) {
      expect(player()).toMatchObject({ isPlaying: false, status: "paused" });
      expect(showToast).toHaveBeenCalledWith(toast);
    } else {
      expect(engine.playUrl).toHaveBeenCalledWith(expect.stringMatching(/^blob:.*c\.audio$/), expect.any(Number), expect.any(Boolean), 0);
    }
  });
});

describe("the next song's preload", () => {
  // "b" plays and "a" was never opened; stepping back, "b" comes next again, and its preload
  // is ready long before "a" (a stored copy to open, or a stream to look up) reaches the engine.
  it.each([
    { name: "a stored song", stored: true },
    { name: "a streamed song still to be looked up", stored: false },
  ])("stepping back to $name keeps the following song's preload out of the element about to play", async ({ stored }) => {
    const lookups = deferredLookups();
    if (stored) setOffline(fakeOffline(["a", "b", "c"]));
    start();
    const queue = tracks("a", "b", "c");
    play(queue[1], queue);
    lookups.answer("b");
    lookups.answer("c");
    await settle();
    const urlOfB = engine.active.src;
    act(() => player().previous());
    await settle();
    lookups.answer("a");
    await settle();
    expect(player().nowPlaying?.id).toBe("a");
    expect(engine.active.src).toMatch(stored ? /a\.audio$/ : /\/a\//);
    expect(engine.preloadUrl).toHaveBeenLastCalledWith(urlOfB);
    expect(engine.idle.src).toBe(urlOfB);
    expect(revoked).not.toContain(urlOfB);
  });
});
