import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore } from "zustand";
import { createFakeBridge, type FakeBridge } from "@/testing/bridge";
import { player, playingQueue, resetPlayer, settle, track } from "@/testing/player";
import { setConnectClient, type ConnectCommand, type ConnectState } from "./connect/connectHolder";
import { currentNowPlaying, mediaCommandEvent, startMediaSessionBridge } from "./mediaSession";
import { usePlayerStore } from "./playerStore";
import type { Track } from "./playerTypes";

let bridge: FakeBridge;
let failMedia = false;

beforeEach(() => {
  vi.useFakeTimers();
  resetPlayer();
  failMedia = false;
  bridge = createFakeBridge({
    media_update: () => {
      if (failMedia) throw "media state poisoned";
      return null;
    },
    media_clear: () => null,
  });
});

afterEach(() => {
  setConnectClient(null);
  bridge.uninstall();
  vi.useRealTimers();
});

const mediaCalls = () => bridge.calls.filter((c) => c.cmd.startsWith("media_"));
const updates = () => mediaCalls().filter((c) => c.cmd === "media_update").map((c) => (c.args as { playing: Record<string, unknown> }).playing);

function withTrack(overrides: Partial<Track>, extra: Parameters<typeof playingQueue>[2] = {}) {
  playingQueue([{ uid: "u1", track: { ...track("a"), ...overrides }, addedByUserId: null, source: "context" }], 0, extra);
}

describe("the now-playing payload", () => {
  it.each([
    { name: "two artists", track: { artists: [{ id: "1", name: "A" }, { id: "2", name: "B" }] }, key: "artist", value: "A, B" },
    { name: "no artists", track: { artists: [] }, key: "artist", value: "" },
    { name: "no album", track: { albumTitle: null }, key: "album", value: null },
    { name: "a rounded duration", track: { durationMs: 1000.5 }, key: "durationMs", value: 1001 },
  ])("$name", ({ track: overrides, key, value }) => {
    withTrack(overrides);
    expect(currentNowPlaying()).toHaveProperty(key, value);
  });

  it.each([
    { progress: 1234.6, positionMs: 1235 },
    { progress: -40, positionMs: 0 },
  ])("progress $progress is sent as $positionMs", ({ progress, positionMs }) => {
    withTrack({}, { progress });
    expect(currentNowPlaying()?.positionMs).toBe(positionMs);
  });

  it("is null with nothing loaded", () => {
    expect(currentNowPlaying()).toBeNull();
  });
});

describe("reporting to the host", () => {
  it("sends nothing at start with nothing loaded, and one media_clear when stopped", async () => {
    const stop = startMediaSessionBridge();
    await settle();
    expect(mediaCalls()).toEqual([]);
    stop();
    expect(mediaCalls().map((c) => c.cmd)).toEqual(["media_clear"]);
  });

  it("sends one update per pause and per resume, and none for progress alone while paused", () => {
    withTrack({}, { isPlaying: false, status: "paused" });
    const stop = startMediaSessionBridge();
    expect(updates()).toHaveLength(1);
    usePlayerStore.setState({ progress: 30_000 });
    usePlayerStore.setState({ isPlaying: true, progress: 30_400 });
    usePlayerStore.setState({ progress: 31_000 });
    usePlayerStore.setState({ isPlaying: false, progress: 31_600.4 });
    expect(updates().map((u) => [u.isPlaying, u.positionMs])).toEqual([
      [false, 0],
      [true, 30_400],
      [false, 31_600],
    ]);
    stop();
  });

  it("treats album null and album \"\" as the same", () => {
    withTrack({ albumTitle: null });
    const stop = startMediaSessionBridge();
    usePlayerStore.setState({ nowPlaying: { ...player().nowPlaying!, albumTitle: "" } });
    expect(updates()).toHaveLength(1);
    stop();
  });

  it("ticks every 5 s only while playing, whatever the signature", () => {
    withTrack({});
    const stop = startMediaSessionBridge();
    vi.advanceTimersByTime(15_000);
    expect(updates()).toHaveLength(4);
    usePlayerStore.setState({ isPlaying: false });
    vi.advanceTimersByTime(15_000);
    expect(updates()).toHaveLength(5);
    stop();
    vi.advanceTimersByTime(15_000);
    expect(updates()).toHaveLength(5);
  });

  it("sends exactly one media_clear when the track goes, then nothing until one is loaded", () => {
    withTrack({});
    const stop = startMediaSessionBridge();
    usePlayerStore.setState({ nowPlaying: null, isPlaying: false });
    usePlayerStore.setState({ progress: 5 });
    expect(mediaCalls().map((c) => c.cmd)).toEqual(["media_update", "media_clear"]);
    withTrack({});
    expect(mediaCalls().map((c) => c.cmd)).toEqual(["media_update", "media_clear", "media_update"]);
    stop();
  });

  it("ignores refusals of the host and sends again on the next change", async () => {
    failMedia = true;
    withTrack({});
    const stop = startMediaSessionBridge();
    await settle();
    failMedia = false;
    usePlayerStore.setState({ isPlaying: false });
    await settle();
    expect(updates()).toHaveLength(2);
    stop();
  });

  it("stops listening once the registration has completed, even when stopped before it", async () => {
    const stop = startMediaSessionBridge();
    stop();
    await settle();
    expect(bridge.listenerCount(mediaCommandEvent)).toBe(0);
    const running = startMediaSessionBridge();
    await settle();
    expect(bridge.listenerCount(mediaCommandEvent)).toBe(1);
    running();
    expect(bridge.listenerCount(mediaCommandEvent)).toBe(0);
  });
});

describe("commands from the host", () => {
  async function started() {
    const stop = startMediaSessionBridge();
    await settle();
    return stop;
  }

  it.each([
    { action: "pause", playing: true, expectPlaying: false },
    { action: "stop", playing: true, expectPlaying: false },
    { action: "play", playing: false, expectPlaying: true },
    { action: "toggle", playing: true, expectPlaying: false },
    { action: "toggle", playing: false, expectPlaying: true },
    { action: "dance", playing: true, expectPlaying: true },
  ])("$action while playing=$playing leaves playing=$expectPlaying", async ({ action, playing, expectPlaying }) => {
    withTrack({}, { isPlaying: playing, status: playing ? "playing" : "paused" });
    const stop = await started();
    bridge.emit(mediaCommandEvent, { action });
    expect(player().isPlaying).toBe(expectPlaying);
    expect(player().nowPlaying?.id).toBe("a");
    stop();
  });

  it.each([
    { payload: { action: "seek", positionMs: 61_000 }, seekMs: 61_000 },
    { payload: { action: "seek", positionMs: -5.2 }, seekMs: 0 },
    { payload: { action: "seek" }, seekMs: null },
  ])("seek $payload.positionMs", async ({ payload, seekMs }) => {
    withTrack({}, { pendingSeekMs: null });
    const stop = await started();
    bridge.emit(mediaCommandEvent, payload);
    expect(player().pendingSeekMs).toBe(seekMs);
    stop();
  });

  it("moves through the queue with next and previous", async () => {
    playingQueue(["a", "b", "c"], 0);
    const stop = await started();
    bridge.emit(mediaCommandEvent, { action: "next" });
    expect(player().nowPlaying?.id).toBe("b");
    bridge.emit(mediaCommandEvent, { action: "previous" });
    expect(player().nowPlaying?.id).toBe("a");
    stop();
  });

  it("routes to the controlled remote device, and keeps reporting the local track", async () => {
    const sent: ConnectCommand[] = [];
    const remoteTrack = { id: "r1", title: "Remote", artists: [], artworkUrl: null, durationMs: 100_000 };
    const store = createStore<ConnectState>()(() => ({
      phase: "open",
      userId: "u",
      deviceId: "me",
      clockOffsetMs: 0,
      devices: [
        {
          id: "speaker", name: "Kitchen", type: "speaker", platform: null, isOnline: true, isActive: true, supportsVolume: true,
          lastSeenAt: "2026-01-01T00:00:00Z",
          state: {
            track: remoteTrack, isPlaying: true, positionMs: 0, durationMs: 100_000, volume: 1, shuffle: "off", repeat: "off",
            queue: [], contextLabel: null, reportedAtMs: Date.now(),
          },
        },
      ],
    }));
    setConnectClient({ store, command: (_id, command) => void sent.push(command) });
    withTrack({}, { isPlaying: false, status: "paused" });
    const stop = await started();
    for (const action of ["toggle", "stop", "next", "previous", "play"]) bridge.emit(mediaCommandEvent, { action });
    bridge.emit(mediaCommandEvent, { action: "seek", positionMs: 61_000 });
    bridge.emit(mediaCommandEvent, { action: "seek" });
    expect(sent).toEqual([
      { kind: "pause" },
      { kind: "next" },
      { kind: "previous" },
      { kind: "play" },
      { kind: "seek", positionMs: 61_000 },
    ]);
    expect(player().isPlaying).toBe(false);
    expect(updates().every((u) => u.title === "Song a")).toBe(true);
    stop();
  });
});
