import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { binding, player, settle, track, tracks } from "@/testing/player";
import { AudioProvider, useAudioEngine } from "../AudioProvider";
import { usePlayerStore } from "../playerStore";
import { handlePlayRejection, jamDriftCheckMs } from "./audioSession";
import { usePlayLoggedStore } from "../playLoggedStore";
import { fakeSocketOpener } from "@/testing/fakeSocket";
import { createJamClient } from "../jam/jamClient";
import { registerJamClockCheck } from "../jam/jamClock";
import {
  installSessionFixture,
  advanceClock,
  answerSongsByUrl,
  clock,
  deferredLookups,
  engine,
  forgetSession,
  play,
  recordReports,
  sentLogs,
  start,
} from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

describe("the system's Media Session", () => {
  afterEach(() => vi.unstubAllGlobals());

  // Where the runtime's Media Session reaches the system, a sign-out (the session stopping) must
  // not leave it showing the song as playing, nor let its keys play one.
  it("shows nothing loaded once the session stops, and takes no more presses", async () => {
    vi.stubGlobal(
      "MediaMetadata",
      class {
        constructor(readonly init: MediaMetadataInit) {}
      },
    );
    const handlers = new Map<string, MediaSessionActionHandler | null>();
    const system = {
      metadata: null as MediaMetadata | null,
      playbackState: "none" as MediaSessionPlaybackState,
      setActionHandler: (action: string, handler: MediaSessionActionHandler | null) => void handlers.set(action, handler),
      setPositionState: () => undefined,
    };
    answerSongsByUrl();
    const running = start({ mediaSession: system as unknown as MediaSession });
    play(track("a"));
    await settle();
    engine.emit("playing");
    expect(system.playbackState).toBe("playing");
    expect(system.metadata).not.toBeNull();

    act(() => running.stop());
    forgetSession();
    expect(system).toMatchObject({ playbackState: "none", metadata: null });
    expect([...handlers.values()]).toEqual(Array(handlers.size).fill(null));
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

  // The engine passes on the rejection of the play call that starts a new song as an "error".
  it.each([
    { name: "a play interrupted by a pause", payload: new DOMException("interrupted by pause()", "AbortError"), mediaError: null, code: null },
    { name: "a play refused as autoplay", payload: new DOMException("no", "NotAllowedError"), mediaError: null, code: "autoplay_blocked" },
    { name: "the element's own error", payload: new Event("error"), mediaError: { code: 3 }, code: "decode" },
  ])("an error passed on by the engine: $name", async ({ payload, mediaError, code }) => {
    answerSongsByUrl();
    start();
    play(track("a"));
    await settle();
    const loads = engine.playUrl.mock.calls.length;
    const { loadNonce } = player();
    const codes = recordReports();
    if (code === null) act(() => player().pause());
    engine.active.error = mediaError;
    act(() => engine.emit("error", payload));
    // Longer than any retry's delay, shorter than the loading watchdog.
    await act(async () => vi.advanceTimersByTimeAsync(10_000));
    expect(codes).toEqual(code ? [code] : []);
    if (code === null) {
      expect(player()).toMatchObject({ isPlaying: false, status: "paused", error: null, loadNonce });
      expect(engine.playUrl.mock.calls.length).toBe(loads);
    }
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

  // The song that plays, a restored one started with no change, changes at the length set now.
  it("gives the engine the crossfade length at the start and after every change", async () => {
    act(() => player().hydratePreferences({ crossfadeSeconds: 5 }));
    start();
    expect(engine.setCrossfadeDuration).toHaveBeenLastCalledWith(5000);
    act(() => player().setCrossfadeDuration(0));
    expect(engine.setCrossfadeDuration).toHaveBeenLastCalledWith(0);
    act(() => player().hydratePreferences({ crossfadeSeconds: 12 }));
    expect(engine.setCrossfadeDuration).toHaveBeenLastCalledWith(12_000);
  });

  it("applies volume and mute to the engine", async () => {
    await playing();
    act(() => player().setVolume(0.3));
    expect(engine.setVolume).toHaveBeenLastCalledWith(0.3);
    act(() => player().toggleMute());
    expect(engine.setVolume).toHaveBeenLastCalledWith(0);
  });
});

// The element's clock runs ahead of what the graph plays; the listener is where the graph is.
describe("what is heard, not the element's clock", () => {
  const lagMs = 1100;
  async function playingQueueOf(ids: string[], index: number): Promise<void> {
    answerSongsByUrl();
    engine.heardLagMs = lagMs;
    start();
    const queue = tracks(...ids);
    play(queue[index], queue);
    await settle();
    engine.emit("playing");
  }

  it("reports the heard position as the song's time", async () => {
    await playingQueueOf(["a"], 0);
    for (const seconds of [0.5, 1.5, 30]) {
      act(() => engine.tick(seconds));
      expect({ seconds, progress: player().progress }).toEqual({ seconds, progress: Math.max(0, seconds * 1000 - lagMs) });
    }
  });

  it.each([
    { name: "a song heard 2.9 s in goes to the one before", elementSeconds: 4, id: "a" },
    { name: "a song heard 3.4 s in restarts", elementSeconds: 4.5, id: "b" },
  ])("Previous: $name", async ({ elementSeconds, id }) => {
    await playingQueueOf(["a", "b"], 1);
    act(() => engine.tick(elementSeconds));
    act(() => player().previous());
    expect(player().nowPlaying?.id).toBe(id);
  });

  // The session's positions are what each listener hears: a guest follows with what it hears,
  // 1.1 s behind its element's clock. Its playback rate is never changed: the web view answers a
  // change by flushing the element's pipeline (the sound the graph had still to play is lost, the
  // clock jumps, the song often waits). A song that waits for data (its clock dropped to near 0,
  // the player "stalled") or seeks is not measured: sought then, it would be put back again
  // once its sound goes on.
  it.each([
    { name: "in step with what it hears is left alone", elementSeconds: 31.1, aheadOfHeardMs: 0, seeks: [] },
    { name: "behind the session by 600 ms is left alone", elementSeconds: 31.1, aheadOfHeardMs: 600, seeks: [] },
    { name: "waiting for data, its clock dropped, is left alone", elementSeconds: 0.09, aheadOfHeardMs: 0, stalled: true, seeks: [] },
    { name: "seeking is left alone", elementSeconds: 0.09, aheadOfHeardMs: 0, seeking: true, seeks: [] },
    { name: "2 s behind the session is sought to it", elementSeconds: 31.1, aheadOfHeardMs: 2000, seeks: [32_000] },
  ])("a jam guest $name", async ({ elementSeconds, aheadOfHeardMs, stalled, seeking, seeks }) => {
    await playingQueueOf(["a"], 0);
    engine.active.readyState = 4;
    act(() => engine.tick(31.1));
    act(() => engine.tick(elementSeconds));
    engine.active.seeking = seeking ?? false;
    if (stalled) act(() => player().reportStatus("stalled"));
    act(() => player().bindJam(binding({ trackId: "a", isPlaying: true, positionMsAtAnchor: 30_000 + aheadOfHeardMs, anchorServerTimeMs: clock })));
    await act(async () => vi.advanceTimersByTimeAsync(jamDriftCheckMs));
    expect(engine.active.playbackRate).toBe(1);
    expect(engine.seek.mock.calls.map(([ms]) => ms)).toEqual(seeks);
  });

  // The wall clock steps while the monotonic clock runs on (a correction, a wake from sleep).
  it.each([{ stepMs: 20_000 }, { stepMs: -20_000 }])("a jam guest whose wall clock steps $stepMs ms stays in step", async ({ stepMs }) => {
    await playingQueueOf(["a"], 0);
    engine.active.readyState = 4;
    let monotonicBehindMs = 0;
    const opener = fakeSocketOpener();
    const client = createJamClient({
      connect: opener.connect,
      jamSessionId: "s1",
      role: "guest",
      playbackMode: "local",
      now: () => clock,
      monotonicNow: () => clock - monotonicBehindMs,
      random: () => 0.5,
      handlers: {
        applyJamState: () => undefined,
        applyJamDisconnected: () => undefined,
        setClockOffset: (ms) => player().setClockOffset(ms),
        reportError: () => undefined,
        readBinding: () => player().jam,
        onPhaseChange: () => undefined,
      },
    });
    const unregister = registerJamClockCheck(() => client.checkClock());
    await act(async () => vi.advanceTimersByTimeAsync(0));
    opener.last().open().receive({ type: "HELLO", serverTimeMs: clock + 500 });
    act(() => engine.tick(31.1));
    act(() => player().bindJam(binding({ trackId: "a", isPlaying: true, positionMsAtAnchor: 30_000, anchorServerTimeMs: clock + 500 })));
    advanceClock(stepMs);
    monotonicBehindMs = stepMs;
    // The song plays on with the session for a few checks.
    for (let second = 1; second <= 4; second++) {
      advanceClock(jamDriftCheckMs);
      act(() => engine.tick(31.1 + second));
      await act(async () => vi.advanceTimersByTimeAsync(jamDriftCheckMs));
    }
    expect(engine.seek).not.toHaveBeenCalled();
    expect(engine.active.playbackRate).toBe(1);
    unregister();
    client.dispose();
  });

  it("a jam host whose song played out ahead of the session is left to report its end", async () => {
    await playingQueueOf(["a", "b"], 0);
    engine.active.readyState = 4;
    const end = track("a").durationMs;
    act(() => engine.tick(end / 1000));
    Object.assign(engine.active, { ended: true, paused: true });
    act(() => player().bindJam(binding({ role: "host", trackId: "a", isPlaying: true, positionMsAtAnchor: end - lagMs - 2500, anchorServerTimeMs: clock })));
    // The engine reports the end once it is heard, on a timer a drift check can come before:
    // sought back, the element would stay paused and never report it.
    await act(async () => vi.advanceTimersByTimeAsync(jamDriftCheckMs));
    expect(engine.seek).not.toHaveBeenCalled();
    expect(engine.active.ended).toBe(true);
  });

  it("logs the time heard: a song left 0.4 s into what was heard is not logged as played", async () => {
    await playingQueueOf(["a", "b"], 0);
    for (const seconds of [0.5, 1, 1.5]) engine.tick(seconds);
    act(() => player().next());
    await settle();
    expect(player().nowPlaying?.id).toBe("b");
    expect(sentLogs.mock.calls.map((c) => c[0]).filter((e) => !e.isInitialLog)).toEqual([]);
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
    expect(engine.listenerTotal()).toBe(12);
    view.unmount();
    expect(engine.listenerTotal()).toBe(0);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Probe />)).toThrow("useAudioEngine must be used inside AudioProvider");
  });
});
