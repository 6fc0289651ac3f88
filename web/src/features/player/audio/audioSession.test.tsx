import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { desktopApiFetch, logPlay } from "@/api";
import { useUIStore } from "@/features/notify";
import { binding, fakeMonitor, player, resetPlayer, settle, track, tracks } from "@/testing/player";
import { createAudioEffectsStore } from "../audioEffectsStore";
import { AudioProvider, useAudioEngine } from "../AudioProvider";
import { usePlayerStore } from "../playerStore";
import { makeQueueItem } from "../queue/queueItems";
import type { PlayerFields, QueueItem, Track } from "../playerTypes";
import { progressKey, queueIndexKey, queueKey } from "../playerTransitions";
import { handlePlayRejection, offlineNothingNextMessage, rememberedStreamUrls, startAudioSession, type AudioSession } from "./audioSession";
import { FakeEngine, fakeOffline, type FakeOffline } from "./audioTestKit";
import { usePlayLoggedStore } from "../playLoggedStore";
import { prefetchStreamUrl, resetStreamUrlCaches, resolveStreamUrl } from "./streamUrl";
import { setOfflinePlayback } from "./offlinePlayback";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

const fetchSong = vi.mocked(desktopApiFetch);
const sentLogs = vi.mocked(logPlay);

/** An answer of the service, read without streams, so that fake timers do not hold it up. */
function jsonResponse(body: unknown, status = 200): Response {
  return { ok: status >= 200 && status < 300, status, json: async () => body } as Response;
}

/** The service's answer for a song with one stream per listed quality. */
function songAnswer(id: string, qualities: string[] = ["320kbps"]) {
  return jsonResponse({ data: [{ id, downloadUrl: qualities.map((quality) => ({ quality, url: `http://svc/${id}/${quality}` })) }] });
}
const streamOf = (id: string) => `http://svc/${id}/320kbps`;

function answerSongsByUrl(): void {
  fetchSong.mockImplementation(async (input) => {
    const id = decodeURIComponent(String(input).split("ids=")[1]);
    return songAnswer(id);
  });
}

/** A lookup the test answers by hand. */
function deferredLookups() {
  const pending = new Map<string, (r: Response) => void>();
  fetchSong.mockImplementation(
    (input) =>
      new Promise<Response>((resolve) => {
        pending.set(decodeURIComponent(String(input).split("ids=")[1]), resolve);
      }),
  );
  return {
    answer(id: string, response: Response = songAnswer(id)) {
      pending.get(id)?.(response);
      pending.delete(id);
    },
  };
}

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (k) => data.get(k) ?? null,
    key: (i) => [...data.keys()][i] ?? null,
    removeItem: (k) => void data.delete(k),
    setItem: (k, v) => void data.set(k, String(v)),
  };
}

function hydratedEffects() {
  const store = createAudioEffectsStore({ readLocal: () => null, writeLocal: () => undefined, save: async () => true });
  store.getState().hydrateUnreachable();
  return store;
}

let engine: FakeEngine;
let offline: FakeOffline;
let session: AudioSession | null;
let storage: Storage;
let clock: number;
let revoked: string[];
const monitor = fakeMonitor();

function start(options: { preferences?: Partial<PlayerFields>; playOnRestore?: boolean } = {}): AudioSession {
  session = startAudioSession({
    engine: engine.asEngine(),
    effects: hydratedEffects(),
    storage,
    connectivity: monitor,
    offline: () => offline,
    now: () => clock,
    online: () => true,
    mediaSession: null,
    playOnRestore: options.playOnRestore,
  });
  return session;
}

function play(t: Track, context: readonly Track[] = [t]): void {
  act(() => player().playTrack(t, { contextTracks: context }));
}

/** Records the codes reported to the failure policy, passing them on. */
function recordReports(): string[] {
  const codes: string[] = [];
  const original = player().reportError;
  usePlayerStore.setState({
    reportError: (code, after) => {
      codes.push(code);
      original(code, after);
    },
  });
  return codes;
}

beforeEach(() => {
  vi.useFakeTimers();
  resetPlayer();
  resetStreamUrlCaches();
  fetchSong.mockReset();
  sentLogs.mockReset();
  sentLogs.mockResolvedValue({ ok: true, value: { ok: true } });
  engine = new FakeEngine();
  offline = fakeOffline();
  storage = memoryStorage();
  clock = 1_000_000;
  session = null;
  revoked = [];
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  usePlayLoggedStore.setState({ version: 0 });
});

afterEach(() => {
  session?.stop();
  setOfflinePlayback(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("stream URLs", () => {
  it("shares one request between lookups of the same song", async () => {
    const lookups = deferredLookups();
    const first = resolveStreamUrl("t1");
    const second = resolveStreamUrl("t1");
    lookups.answer("t1");
    expect(await first).toBe(streamOf("t1"));
    expect(await second).toBe(streamOf("t1"));
    expect(fetchSong).toHaveBeenCalledTimes(1);
    expect(String(fetchSong.mock.calls[0][0])).toBe("/api/songs?ids=t1");
  });

  it.each([
    { name: "a fresh prefetch is used once", ageMs: 59_999, lookupsAfter: [1, 2] },
    { name: "a prefetch 60 s old is not used", ageMs: 60_000, lookupsAfter: [2, 3] },
  ])("$name", async ({ ageMs, lookupsAfter }) => {
    answerSongsByUrl();
    prefetchStreamUrl("tarvello:track:t1", () => clock);
    await settle();
    expect(fetchSong).toHaveBeenCalledTimes(1);
    clock += ageMs;
    expect(await resolveStreamUrl("t1", () => clock)).toBe(streamOf("t1"));
    expect(fetchSong).toHaveBeenCalledTimes(lookupsAfter[0]);
    await resolveStreamUrl("t1", () => clock);
    expect(fetchSong).toHaveBeenCalledTimes(lookupsAfter[1]);
  });

  it("prefetches nothing for a stored song or in Offline Mode", async () => {
    answerSongsByUrl();
    setOfflinePlayback(fakeOffline(["t1"]));
    prefetchStreamUrl("t1");
    setOfflinePlayback(fakeOffline([], true));
    prefetchStreamUrl("t2");
    await settle();
    expect(fetchSong).not.toHaveBeenCalled();
  });

  it.each([
    { name: "the largest quality number wins", body: { data: [{ downloadUrl: [q("96kbps", "a"), q("320kbps", "b"), q("160kbps", "c")] }] }, url: "b" },
    { name: "equal numbers keep the first", body: { data: [{ downloadUrl: [q("320", "a"), q("320kbps", "b")] }] }, url: "a" },
    { name: "a bare array of songs", body: [{ downloadUrl: [q("12", "a"), q("48", "b")] }], url: "b" },
    { name: "a bare song", body: { downloadUrl: [q("high", "a")] }, url: "a" },
    { name: "no sources", body: { data: [{ downloadUrl: [] }] }, url: "" },
  ])("$name", async ({ body, url }) => {
    fetchSong.mockResolvedValue(jsonResponse(body));
    expect(await resolveStreamUrl("t1")).toBe(url);
  });

  it("rejects a refused lookup with its status, and the next lookup asks again", async () => {
    fetchSong.mockResolvedValueOnce(jsonResponse({}, 404)).mockResolvedValueOnce(songAnswer("t1"));
    await expect(resolveStreamUrl("t1")).rejects.toMatchObject({ message: "Song lookup failed: 404", status: 404 });
    expect(await resolveStreamUrl("t1")).toBe(streamOf("t1"));
  });
});

function q(quality: string, url: string) {
  return { quality, url };
}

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
    act(() =>
      usePlayerStore.setState({
        recovery: { ...player().recovery, failedTrackId: "a" },
        progress: 42_000,
        loadNonce: player().loadNonce + 1,
        immediateFade: false,
      }),
    );
    await settle();
    expect(engine.playUrl).toHaveBeenLastCalledWith(streamOf("a"), expect.any(Number), true, 0);
    engine.active.duration = 200;
    engine.emit("loadedmetadata");
    expect(engine.active.currentTime).toBe(42);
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
    offline = fakeOffline(stored, true);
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

describe("status, pause and play calls", () => {
  async function playing(): Promise<void> {
    answerSongsByUrl();
    start();
    play(track("a"));
    await settle();
    engine.emit("playing");
  }

  it("swallows the pause it asked for, and reports one it did not", async () => {
    await playing();
    const statuses: string[] = [];
    const original = player().reportStatus;
    usePlayerStore.setState({ reportStatus: (s) => (statuses.push(s), original(s)) });
    act(() => player().pause());
    expect(engine.pause).toHaveBeenCalled();
    engine.emit("pause");
    expect(statuses).toEqual([]);
    act(() => usePlayerStore.setState({ isPlaying: true, status: "playing" }));
    engine.emit("pause");
    expect(statuses).toEqual(["paused"]);
  });

  it("keeps a pause made before the element's queued \"playing\" arrives", async () => {
    await playing();
    act(() => player().pause());
    expect(engine.active.paused).toBe(true);
    act(() => engine.emit("playing"));
    expect(player()).toMatchObject({ isPlaying: false, status: "paused" });
  });

  it("reports a pause it did not ask for even after starting with nothing loaded", async () => {
    await playing();
    expect(engine.pause).toHaveBeenCalledTimes(1);
    const statuses: string[] = [];
    const original = player().reportStatus;
    usePlayerStore.setState({ reportStatus: (s) => (statuses.push(s), original(s)) });
    engine.active.paused = true;
    engine.emit("pause");
    expect(statuses).toEqual(["paused"]);
  });

  it("keeps playing through the pause a track reports as it reaches its end, and moves on", async () => {
    answerSongsByUrl();
    start();
    const queue = tracks("a", "b");
    play(queue[0], queue);
    await settle();
    engine.emit("playing");
    const playingFlags: boolean[] = [];
    const stop = usePlayerStore.subscribe((s) => playingFlags.push(s.isPlaying));
    // The element's own order at the end: paused and ended, then "pause", then "ended".
    engine.active.paused = true;
    engine.active.ended = true;
    act(() => engine.emit("pause"));
    act(() => engine.emit("ended"));
    await settle();
    stop();
    expect(playingFlags).not.toContain(false);
    expect(player()).toMatchObject({ isPlaying: true });
    expect(player().nowPlaying?.id).toBe("b");
  });

  it("counts a stalled element whose time runs on as playing, but not one that only jumps", async () => {
    await playing();
    act(() => engine.emit("waiting"));
    expect(player().status).toBe("stalled");
    const reports: [number, string][] = [
      [2, "stalled"],
      [2, "stalled"],
      [5, "stalled"],
      [5.25, "playing"],
    ];
    for (const [seconds, status] of reports) {
      engine.active.currentTime = seconds;
      act(() => engine.emit("timeupdate"));
      expect({ seconds, status: player().status }).toEqual({ seconds, status });
    }
    // A seek's own report while stalled starts the count again.
    act(() => engine.emit("waiting"));
    engine.active.currentTime = 7.5;
    act(() => engine.emit("timeupdate"));
    act(() => player().seek(8000));
    engine.active.currentTime = 8;
    act(() => engine.emit("timeupdate"));
    expect(player().status).toBe("stalled");
  });

  it("swallows the pause of clearing a playing track", async () => {
    await playing();
    const statuses: string[] = [];
    const original = player().reportStatus;
    usePlayerStore.setState({ reportStatus: (s) => (statuses.push(s), original(s)) });
    act(() => usePlayerStore.setState({ nowPlaying: null }));
    engine.emit("pause");
    expect(statuses).toEqual([]);
  });

  it.each([
    { name: "autoplay refused", error: new DOMException("no", "NotAllowedError"), audio: {}, code: "autoplay_blocked" },
    { name: "interrupted play", error: new DOMException("x", "AbortError"), audio: {}, code: null },
    { name: "nothing loaded yet", error: new Error("x"), audio: { readyState: 0, error: null }, code: null },
    { name: "a media error", error: new Error("x"), audio: { readyState: 0, error: { code: 3 } }, code: "decode" },
    { name: "anything else", error: new Error("x"), audio: { readyState: 4, error: null }, code: "unknown" },
  ])("a refused play call: $name", ({ error, audio, code }) => {
    act(() => usePlayerStore.setState({ nowPlaying: track("a") }));
    const codes = recordReports();
    handlePlayRejection(audio as HTMLAudioElement, error);
    expect(codes).toEqual(code ? [code] : []);
  });

  it("retries an interrupted play once after 300 ms, only while still wanted", async () => {
    answerSongsByUrl();
    start();
    act(() => usePlayerStore.setState({ nowPlaying: track("a"), isPlaying: false, loadNonce: 3 }));
    await settle();
    engine.refuseNextPlay = new DOMException("x", "AbortError");
    act(() => usePlayerStore.setState({ isPlaying: true }));
    await settle();
    expect(engine.play).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(300));
    expect(engine.play).toHaveBeenCalledTimes(2);
    expect(engine.active.paused).toBe(false);
  });

  it("reports a load stuck for 20 s as a timeout", async () => {
    deferredLookups();
    const codes = recordReports();
    start();
    play(track("a"));
    await act(async () => vi.advanceTimersByTimeAsync(19_999));
    expect(codes).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(codes).toEqual(["timeout"]);
  });

  it("keeps a jam guest in remote mode playing, silently", async () => {
    await playing();
    const pauses = engine.pause.mock.calls.length;
    act(() => player().bindJam(binding({ playbackMode: "remote" })));
    expect(engine.setSilenced).toHaveBeenLastCalledWith(true);
    expect(engine.pause.mock.calls.length).toBe(pauses);
    expect(engine.active.paused).toBe(false);
  });

  it("applies volume and mute to the engine", async () => {
    await playing();
    act(() => player().setVolume(0.3));
    expect(engine.setVolume).toHaveBeenLastCalledWith(0.3);
    act(() => player().toggleMute());
    expect(engine.setVolume).toHaveBeenLastCalledWith(0);
  });
});

describe("play logs", () => {
  async function listenTo(stepsMs: number[]): Promise<void> {
    answerSongsByUrl();
    start();
    const [a, b] = tracks("a", "b");
    play(a, [a, b]);
    await settle();
    engine.emit("playing");
    for (const ms of stepsMs) engine.tick(ms / 1000);
  }
  const finals = () => sentLogs.mock.calls.map((c) => c[0]).filter((e) => !e.isInitialLog);
  const initials = () => sentLogs.mock.calls.map((c) => c[0]).filter((e) => e.isInitialLog);

  it.each([
    { name: "999 ms then skipped sends only the initial log", steps: [250, 500, 750, 999], final: null },
    { name: "1000 ms then skipped sends a skipped log", steps: [250, 500, 750, 1000], final: 1000 },
    { name: "a jump of 2000 ms or more is not counted", steps: [500, 2500, 2700], final: null },
  ])("$name", async ({ steps, final }) => {
    await listenTo(steps);
    act(() => player().next());
    await settle();
    expect(initials()).toHaveLength(1);
    expect(initials()[0]).toMatchObject({ trackId: "a", msPlayed: 0, wasSkipped: false, isInitialLog: true });
    if (final === null) expect(finals()).toEqual([]);
    else expect(finals()).toEqual([expect.objectContaining({ trackId: "a", msPlayed: final, wasSkipped: true })]);
  });

  it("does not count a seek forward as listening", async () => {
    await listenTo([300, 600]);
    act(() => player().seek(2100));
    expect(engine.seek).toHaveBeenCalledWith(2100);
    engine.tick(2.35);
    act(() => player().next());
    await settle();
    expect(finals()).toEqual([]);
  });

  it("logs a short track that ends as not skipped, and counts the logs the service took", async () => {
    await listenTo([300]);
    engine.emit("ended");
    await settle();
    expect(finals()).toEqual([expect.objectContaining({ trackId: "a", msPlayed: 300, wasSkipped: false })]);
    expect(sentLogs.mock.calls[1][0]).not.toHaveProperty("isInitialLog");
    expect(usePlayLoggedStore.getState().version).toBe(2);
  });

  it("sends the initial log of a song that stalled from its start and then plays on", async () => {
    answerSongsByUrl();
    start();
    play(track("a"));
    await settle();
    act(() => engine.emit("waiting"));
    engine.tick(0.25);
    engine.tick(0.5);
    await settle();
    expect(player().status).toBe("playing");
    expect(initials()).toEqual([expect.objectContaining({ trackId: "a", isInitialLog: true })]);
  });

  it("does not count a log the service refused", async () => {
    sentLogs.mockResolvedValue({ ok: false, failure: { code: "server", message: "no", httpStatus: 500 } } as never);
    await listenTo([]);
    await settle();
    expect(sentLogs).toHaveBeenCalledTimes(1);
    expect(usePlayLoggedStore.getState().version).toBe(0);
  });
});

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
    storage = saved(items("a", "b", "c", "d", "e"), index, progress);
    act(() => usePlayerStore.setState({ crossfadeDurationMs: 6000, autoResume: true, rememberQueue: true }));
    start();
    expect(player()).toMatchObject({ queueIndex: expectIndex, progress: expectProgress, isPlaying: false, status: "ready" });
    expect(player().nowPlaying?.id).toBe("abcde"[expectIndex]);
  });

  it("seeks to the restored position once the metadata arrives, without playing", async () => {
    answerSongsByUrl();
    storage = saved(items("a", "b"), 1, 60_000);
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
    storage = saved(broken, 1, 60_000);
    act(() => usePlayerStore.setState({ autoResume: true, rememberQueue: true }));
    start();
    expect(player().queue.map((i) => i.track.id)).toEqual(["a", "b", "c"]);
    expect(player()).toMatchObject({ queueIndex: 1, progress: 0 });
  });

  it("removes the three keys with remembering off", () => {
    storage = saved(items("a"), 0, 10);
    act(() => usePlayerStore.setState({ rememberQueue: false }));
    start();
    expect([queueKey, queueIndexKey, progressKey].map((k) => storage.getItem(k))).toEqual([null, null, null]);
    expect(player().queue).toEqual([]);
  });

  it("removes a corrupt record", () => {
    storage = memoryStorage({ [queueKey]: "{not json", [queueIndexKey]: "0", [progressKey]: "0" });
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
    session = null;
    expect([engine.getActiveAudio()?.src, engine.getActiveAudio()?.paused]).toEqual(["", true]);
    expect(player()).toMatchObject({ isPlaying: false, status: "paused" });
  });

  it("saves a window of 200 items around an item beyond the 200th, and restores that item", () => {
    const long: QueueItem[] = Array.from({ length: 300 }, (_, i) => makeQueueItem(track(`t${i}`), "context"));
    act(() => usePlayerStore.setState({ rememberQueue: true, autoResume: true, queue: long, queueIndex: 250, progress: 12_345.6 }));
    start().stop();
    session = null;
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

describe("stored songs as blob: URLs", () => {
  it("revokes every blob: URL exactly once, when its element lets go of it", async () => {
    answerSongsByUrl();
    offline = fakeOffline(["a", "b", "c", "d"]);
    engine.holdFade = true;
    const heldRevoked = () => revoked.filter((url) => url === engine.a.src || url === engine.b.src);
    start();
    const queue = tracks("a", "b", "c", "d");
    play(queue[0], queue);
    await settle();
    // "a" plays; "b" waits preloaded in the idle element.
    expect(engine.preloadUrl).toHaveBeenCalledWith(expect.stringMatching(/b\.audio$/));
    expect(revoked).toEqual([]);

    act(() => player().next());
    await settle();
    // "b" reuses its preloaded copy; "a" is still fading out, so its copy stays.
    expect(offline.made.filter((u) => u.endsWith("b.audio"))).toHaveLength(1);
    expect(revoked).not.toContain(offline.made[0]);
    expect(heldRevoked()).toEqual([]);
    engine.finishFade();
    expect(revoked).toContain(offline.made[0]);

    // Replaced by a jump, then cleared, then the end of the provider.
    act(() => player().jumpToQueueIndex(3));
    await settle();
    engine.finishFade();
    engine.tick(1);
    expect(heldRevoked()).toEqual([]);
    act(() => player().clearQueue());
    await settle();
    expect(heldRevoked()).toEqual([]);
    session?.stop();
    session = null;
    expect([...revoked].sort()).toEqual([...offline.made].sort());
    expect(new Set(revoked).size).toBe(revoked.length);
  });

  it("keeps a preloaded copy that waits for the fading element, and plays it without opening it again", async () => {
    answerSongsByUrl();
    offline = fakeOffline(["a", "b", "c"]);
    engine.holdFade = true;
    start();
    const queue = tracks("a", "b", "c");
    play(queue[0], queue);
    await settle();
    act(() => player().next());
    await settle();
    // "a" still fades out in the idle element, so "c" waits; the sweeps of the playing track's
    // events leave its copy alone.
    const copyOfC = offline.made.find((u) => u.endsWith("c.audio"));
    expect(copyOfC).toBeDefined();
    expect(engine.pendingPreload).toBe(copyOfC);
    engine.tick(1);
    expect(revoked).not.toContain(copyOfC);
    engine.finishFade();
    expect(engine.idle.src).toBe(copyOfC);

    act(() => player().next());
    await settle();
    expect(engine.active.src).toBe(copyOfC);
    expect(offline.made.filter((u) => u.endsWith("c.audio"))).toHaveLength(1);
    expect(revoked).not.toContain(copyOfC);
  });

  it("revokes a copy whose load was overtaken before it reached an element", async () => {
    const slow = fakeOffline(["a"]);
    let release: (url: string) => void = () => undefined;
    slow.toPlayableUrl = () => new Promise((resolve) => (release = resolve));
    offline = slow;
    answerSongsByUrl();
    start();
    const [a, b] = tracks("a", "b");
    play(a, [a, b]);
    play(b, [a, b]);
    await settle();
    release("blob:app://localhost/late");
    await settle();
    expect(revoked).toEqual(["blob:app://localhost/late"]);
    expect(engine.playUrl.mock.calls.map((c) => c[0])).toEqual([streamOf("b")]);
  });
});

describe("AudioProvider", () => {
  it("offers the engine inside and refuses outside", async () => {
    answerSongsByUrl();
    const seen: unknown[] = [];
    function Probe() {
      seen.push(useAudioEngine().getEngine());
      return null;
    }
    const view = render(
      <AudioProvider engine={engine.asEngine()} playOnRestore={false}>
        <Probe />
      </AudioProvider>,
    );
    expect(seen[0]).toBe(engine);
    expect(engine.listenerTotal()).toBe(9);
    view.unmount();
    expect(engine.listenerTotal()).toBe(0);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Probe />)).toThrow("useAudioEngine must be used inside AudioProvider");
  });
});
