import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerJamBroadcaster, type JamMessage } from "../jam/jamBridge";
import { markQueueSignature, syncJamSession, usePlayerStore } from "../playerStore";
import { binding, player, playingQueue, queueIds, resetPlayer, track, tracks } from "@/testing/player";

let sent: JamMessage[];
let unregister: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  resetPlayer();
  sent = [];
  unregister = registerJamBroadcaster((message) => sent.push(message));
});
afterEach(() => {
  unregister();
  vi.useRealTimers();
});

describe("gates of a bound jam", () => {
  it("a guest without control changes nothing and sends nothing; after a grant the same press sends PLAY", () => {
    playingQueue(["a", "b"], 0, { isPlaying: false, status: "paused", progress: 1234.4 });
    usePlayerStore.setState({ jam: binding({ trackId: "a", sequence: 1 }) });
    const before = player();
    player().togglePlayback();
    player().next();
    player().seek(5);
    player().playTrack(track("z"));
    player().jumpToQueueIndex(1);
    player().previous();
    expect(player()).toBe(before);
    expect(sent).toEqual([]);

    vi.advanceTimersByTime(2000);
    player().applyJamState(binding({ trackId: "a", sequence: 2, canControlPlayback: true, positionMsAtAnchor: 1234, anchorServerTimeMs: 1_000_000 }));
    player().togglePlayback();
    expect(player().isPlaying).toBe(true);
    expect(sent).toEqual([{ type: "PLAY", positionMs: 1234, jamSessionId: "s1", commandId: expect.any(String) }]);
  });

  it("queue additions need the right to add", () => {
    playingQueue(["a"], 0, { jam: binding({ canControlPlayback: true }) });
    player().addToQueue(track("u"));
    player().playNow(track("n"));
    player().enqueueTracks(tracks("x"));
    expect(queueIds()).toEqual(["a"]);
    usePlayerStore.setState({ jam: binding({ canAddToQueue: true }) });
    player().addToQueue(track("u"));
    expect(queueIds()).toEqual(["a", "u"]);
    expect(sent.map((message) => [message.type, "trackId" in message ? message.trackId : null])).toEqual([["QUEUE_ADD", "u"]]);
  });

  it("sends the intents of the transport actions, from the state before each change", () => {
    playingQueue(["a"], 0, { progress: 10_400.6, jam: binding({ canControlPlayback: true }) });
    player().pause();
    player().resume();
    player().seek(999_999);
    player().playTrack(track("z", 90_000), { startPositionMs: 1500.5 });
    player().playTrack(track("y", 0));
    player().next();
    player().toggleShuffle();
    player().cycleRepeatMode();
    expect(sent.map(({ jamSessionId: _s, commandId: _c, ...intent }) => intent)).toEqual([
      { type: "PAUSE", positionMs: 10_401 },
      { type: "PLAY", positionMs: 10_401 },
      { type: "SEEK", positionMs: 200_000 },
      { type: "PLAY", positionMs: 1501, trackId: "z", durationMs: 90_000 },
      { type: "PLAY", positionMs: 0, trackId: "y" },
    ]);
  });

  it("sends nothing while the binding is not connected", () => {
    playingQueue(["a"], 0, { jam: binding({ canControlPlayback: true, connected: false }) });
    player().pause();
    expect(player().isPlaying).toBe(false);
    expect(sent).toEqual([]);
  });
});

describe("applyJamState", () => {
  const bound = binding({ trackId: "a", sequence: 5, isPlaying: true, shuffle: "off", repeatMode: "off" });

  it("case 1: a lower sequence of the same session only takes over connected", () => {
    playingQueue(["a"], 0, { jam: bound });
    player().applyJamState(binding({ trackId: "b", sequence: 4, connected: false, shuffle: "normal" }));
    expect(player().jam).toEqual({ ...bound, connected: false });
    expect(player().shuffle).toBe("off");
  });

  it("case 2: another track takes the binding and the modes, not the position or play state", () => {
    playingQueue(["a"], 0, { jam: bound, progress: 700, isPlaying: true, status: "playing" });
    const next = binding({ trackId: "b", sequence: 6, isPlaying: false, shuffle: "normal", repeatMode: "track", positionMsAtAnchor: 50_000 });
    player().applyJamState(next);
    expect(player()).toMatchObject({ jam: next, shuffle: "normal", repeatMode: "track", progress: 700, isPlaying: true, status: "playing" });
  });

  it("case 3: inside the echo window only the binding is stored", () => {
    playingQueue(["a"], 0, { jam: binding({ canControlPlayback: true, trackId: "a" }), progress: 0 });
    player().pause();
    vi.advanceTimersByTime(1199);
    const next = binding({ trackId: "a", sequence: 7, isPlaying: true, positionMsAtAnchor: 90_000, anchorServerTimeMs: 1_000_000 });
    player().applyJamState(next);
    expect(player()).toMatchObject({ jam: next, isPlaying: false, progress: 0 });
  });

  it.each([
    ["playing, beyond 250 ms, follows the extrapolated position", true, 10_000, 13_240, 13_500],
    ["playing, within 250 ms, keeps the position", true, 10_000, 13_750, 13_750],
    ["paused, beyond 120 ms, follows the anchor", false, 10_000, 9_800, 10_000],
    ["paused, within 120 ms, keeps the position", false, 10_000, 9_900, 9_900],
  ])("case 4: %s", (_name, isPlaying, anchorPosition, progress, expected) => {
    playingQueue(["a"], 0, { progress, clockOffsetMs: 500 });
    usePlayerStore.setState({ jam: binding({ trackId: "a", sequence: 1 }) });
    vi.advanceTimersByTime(2000);
    // Service time now = 1_002_000 + 500; the anchor lies 3500 ms before it.
    const next = binding({
      trackId: "tarvello:track:a",
      sequence: 2,
      isPlaying,
      positionMsAtAnchor: anchorPosition,
      anchorServerTimeMs: 999_000,
      shuffle: "normal",
      repeatMode: "context",
    });
    player().applyJamState(next);
    expect(player()).toMatchObject({
      jam: next,
      isPlaying,
      status: isPlaying ? "playing" : "paused",
      shuffle: "normal",
      repeatMode: "context",
      progress: expected,
    });
  });

  it("case 4 leaves the position alone while the user scrubs", () => {
    playingQueue(["a"], 0, { progress: 100, isScrubbing: true });
    vi.advanceTimersByTime(2000);
    player().applyJamState(binding({ trackId: "a", isPlaying: false, positionMsAtAnchor: 50_000 }));
    expect(player().progress).toBe(100);
  });
});

describe("remote queue and session sync", () => {
  it("a queue that came from the session is not sent back; a local change is", () => {
    usePlayerStore.setState({ jam: binding({ canControlPlayback: true, trackId: "b", isPlaying: true, positionMsAtAnchor: 1000, anchorServerTimeMs: 999_000 }) });
    player().applyRemoteQueue(tracks("a", "b", "c"), 1);
    expect(queueIds()).toEqual(["a", "b", "c"]);
    expect(player().queue.every((item) => item.source === "jam")).toBe(true);
    expect(player()).toMatchObject({ queueIndex: 1, progress: 2000, status: "loading", immediateFade: true });
    syncJamSession();
    expect(sent).toEqual([]);

    player().next();
    syncJamSession();
    expect(sent).toEqual([
      {
        type: "SESSION_SYNC",
        trackId: "c",
        durationMs: 200_000,
        positionMs: 0,
        isPlaying: true,
        trackIds: ["a", "b", "c"],
        queueIndex: 2,
        shuffle: "off",
        repeatMode: "off",
        jamSessionId: "s1",
        commandId: expect.any(String),
      },
    ]);
  });

  it("does not sync what the session already has", () => {
    playingQueue(["a"], 0);
    usePlayerStore.setState({ jam: binding({ canControlPlayback: true, sessionSignature: "a|0|off|off|a" }) });
    syncJamSession();
    expect(sent).toEqual([]);
    usePlayerStore.setState({ repeatMode: "track" });
    markQueueSignature();
    syncJamSession();
    expect(sent).toEqual([]);
  });

  it("applyRemoteTrack takes the queued item or appends one, at the session's position", () => {
    playingQueue(["a", "b"], 0, { isPlaying: false });
    usePlayerStore.setState({ jam: binding({ trackId: "x:b", isPlaying: false, positionMsAtAnchor: 4000 }) });
    player().applyRemoteTrack(track("b"));
    expect(player()).toMatchObject({ queueIndex: 1, progress: 4000, isPlaying: false, status: "loading" });
    player().applyRemoteTrack(track("new"));
    expect(queueIds()).toEqual(["a", "b", "new"]);
    expect(player()).toMatchObject({ queueIndex: 2, progress: 0 });
    expect(player().queue[2].source).toBe("jam");
    const before = player();
    player().applyRemoteTrack(track("new"));
    expect(player()).toBe(before);
  });

  // A guest's song can end a moment before the session moves on: the guest pauses at its end,
  // and the session's next track must still play there, not wait paused for the next event.
  it.each([
    { name: "applyRemoteTrack", apply: () => player().applyRemoteTrack(track("b")) },
    { name: "applyRemoteQueue", apply: () => player().applyRemoteQueue(tracks("a", "b"), 1) },
  ])("$name plays the next track of a playing session on a guest whose song ended first", ({ apply }) => {
    playingQueue(["a", "b"], 0, { jam: binding({ trackId: "a", isPlaying: true, sequence: 4 }) });
    player().reportEnded();
    expect(player()).toMatchObject({ isPlaying: false, status: "paused" });
    player().applyJamState(binding({ trackId: "b", isPlaying: true, sequence: 5, anchorServerTimeMs: 1_000_000 }));
    apply();
    expect(player()).toMatchObject({ isPlaying: true, status: "loading" });
    expect(player().nowPlaying?.id).toBe("b");
  });

  it("bindJam keeps the binding of the same session; leaving and disconnecting", () => {
    const first = binding({ sequence: 3 });
    player().bindJam(first);
    player().bindJam(binding({ sequence: 9 }));
    expect(player().jam).toBe(first);
    player().applyJamDisconnected();
    expect(player().jam?.connected).toBe(false);
    player().leaveJam();
    expect(player().jam).toBeNull();
    player().applyJamDisconnected();
    expect(player().jam).toBeNull();
  });

  it("remote actions do nothing without a binding", () => {
    player().applyRemoteTrack(track("a"));
    player().applyRemoteQueue(tracks("a"), 0);
    expect(player().queue).toEqual([]);
  });
});
