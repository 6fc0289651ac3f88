import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeSocketOpener, type FakeSocket } from "@/testing/fakeSocket";
import { resetPlayer, track } from "@/testing/player";
import { usePlayerStore } from "../playerStore";
import type { ConnectCommand, ConnectDevice, ConnectPlaybackState } from "./connectHolder";
import {
  createConnectClient,
  describePlaylistActivity,
  localPlayerAdapter,
  toConnectTrack,
  type PlayerAdapter,
  type PlayerSnapshot,
} from "./connectClient";

const hereId = "11111111-1111-4111-8111-111111111111";
const phoneId = "22222222-2222-4222-8222-222222222222";
const speakerId = "33333333-3333-4333-8333-333333333333";
const song = toConnectTrack(track("trk-01", 200_000));

function fakePlayer(initial: Partial<PlayerSnapshot> = {}) {
  let snapshot: PlayerSnapshot = {
    track: song,
    isPlaying: true,
    positionMs: 0,
    durationMs: 200_000,
    volume: 0.8,
    shuffle: "off",
    repeat: "off",
    queue: [],
    contextLabel: "Album",
    ...initial,
  };
  const listeners = new Set<() => void>();
  const executed: ConnectCommand[] = [];
  const adapter: PlayerAdapter = {
    snapshot: () => snapshot,
    subscribe: (cb) => {
      listeners.add(cb);
      return () => listeners.delete(cb);
    },
    execute: (command) => executed.push(command),
  };
  return {
    adapter,
    executed,
    set(patch: Partial<PlayerSnapshot>) {
      snapshot = { ...snapshot, ...patch };
      for (const cb of listeners) cb();
    },
  };
}

const device = (id: string, extra: Partial<ConnectDevice> = {}): ConnectDevice => ({
  id,
  name: id === phoneId ? "Phone" : "Speaker",
  type: "mobile",
  platform: null,
  isOnline: true,
  isActive: false,
  supportsVolume: true,
  lastSeenAt: "2026-01-01T00:00:00Z",
  state: null,
  ...extra,
});

async function setup(player = fakePlayer()) {
  const opener = fakeSocketOpener();
  const client = createConnectClient({
    connect: opener.connect,
    device: { installationId: "install-1", name: "Tarvello on Linux", type: "desktop", platform: "linux", supportsVolume: true },
    player: player.adapter,
  });
  await vi.advanceTimersByTimeAsync(0);
  const socket: FakeSocket = opener.last().open();
  return { client, socket, player, opener };
}

async function registered(player = fakePlayer()) {
  const ctx = await setup(player);
  ctx.socket.receive({ type: "HELLO", serverTimeMs: Date.now(), userId: "u1" });
  ctx.socket.receive({ type: "CONNECT_REGISTERED", deviceId: hereId });
  return ctx;
}

const states = (socket: FakeSocket) => socket.frames.filter((f) => f.type === "CONNECT_STATE").map((f) => f.state as ConnectPlaybackState);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("registration and reports", () => {
  it("says hello on open, reports nothing before it is registered, then at once", async () => {
    const { socket, client } = await setup();
    expect(socket.frames[0]).toMatchObject({ type: "CONNECT_HELLO", device: { installationId: "install-1", name: "Tarvello on Linux" } });
    await vi.advanceTimersByTimeAsync(25_000);
    expect(states(socket)).toEqual([]);
    socket.receive({ type: "CONNECT_REGISTERED", deviceId: hereId });
    expect(states(socket)).toHaveLength(1);
    expect(client.store.getState().deviceId).toBe(hereId);
    client.dispose();
  });

  it("reports a playing device every 20 s and a paused one only on change", async () => {
    const { socket, player, client } = await registered();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(states(socket)).toHaveLength(4);
    player.set({ isPlaying: false });
    await vi.advanceTimersByTimeAsync(350);
    expect(states(socket)).toHaveLength(5);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(states(socket)).toHaveLength(5);
    client.dispose();
  });

  it.each([
    [2000, 0],
    [4000, 1],
  ])("a seek of %i ms while playing brings %i report within 350 ms", async (jump, reports) => {
    const { socket, player, client } = await registered();
    await vi.advanceTimersByTimeAsync(5000);
    player.set({ positionMs: 5000 + jump });
    await vi.advanceTimersByTimeAsync(350);
    expect(states(socket)).toHaveLength(1 + reports);
    client.dispose();
  });

  it("runs a valid command and reports 600 ms later, and ignores a seek to a negative position", async () => {
    const { socket, player, client } = await registered();
    socket.receive({ type: "CONNECT_COMMAND", fromDeviceId: phoneId, command: { kind: "seek", positionMs: -5 } });
    socket.receive({ type: "CONNECT_COMMAND", fromDeviceId: null, command: { kind: "set_volume", volume: 0.3 } });
    expect(player.executed).toEqual([{ kind: "set_volume", volume: 0.3 }]);
    await vi.advanceTimersByTimeAsync(599);
    expect(states(socket)).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(states(socket)).toHaveLength(2);
    client.dispose();
  });

  it("keeps the device list, ignoring one of the wrong shape, and passes on playlist and friend notices", async () => {
    const { socket, client } = await registered();
    const playlist = vi.fn();
    const friend = vi.fn();
    client.onPlaylistChanged(playlist);
    client.onFriendActivity(friend);
    socket.receive({ type: "CONNECT_DEVICES", devices: [device(phoneId)] });
    socket.receive({ type: "CONNECT_DEVICES", devices: "none" });
    expect(client.store.getState().devices.map((d) => d.id)).toEqual([phoneId]);
    socket.receive({ type: "PLAYLIST_CHANGED", playlistId: speakerId, version: 3, actorId: null, actorName: null, operation: "tracks_added", trackTitle: "Song" });
    socket.receive({ type: "FRIEND_NOW_PLAYING", userId: phoneId, trackId: null, positionMs: 0, isPlaying: false });
    expect(playlist).toHaveBeenCalledTimes(1);
    expect(friend).toHaveBeenCalledWith(phoneId);
    expect(client.store.getState()).toMatchObject({ userId: "u1", phase: "open" });
    client.dispose();
  });
});

describe("transfer", () => {
  it("hands this device's music to another with its position, then pauses here", async () => {
    const { socket, player, client } = await registered(fakePlayer({ positionMs: 42_000 }));
    socket.receive({ type: "CONNECT_DEVICES", devices: [device(hereId, { isActive: true }), device(phoneId)] });
    expect(client.transfer(phoneId)).toBe("sent");
    const command = socket.frames.find((f) => f.type === "CONNECT_COMMAND")!;
    expect(command).toMatchObject({ targetDeviceId: phoneId, command: { kind: "take_over", positionMs: 42_000, play: true, track: { id: "trk-01" }, contextLabel: "Album" } });
    expect(player.executed).toEqual([{ kind: "pause" }]);
    client.dispose();
  });

  it("extrapolates a remote source's position from its report, capped at the duration, and pauses it there", async () => {
    const { socket, client } = await registered();
    const reported = (positionMs: number): ConnectPlaybackState => ({ ...fakePlayer().adapter.snapshot(), positionMs, durationMs: 200_000, reportedAtMs: Date.now() - 5000 });
    for (const [position, expected] of [
      [60_000, 65_000],
      [198_000, 200_000],
    ]) {
      socket.sent.length = 0;
      socket.receive({ type: "CONNECT_DEVICES", devices: [device(phoneId, { isActive: true, state: reported(position) }), device(speakerId)] });
      expect(client.transfer(speakerId)).toBe("sent");
      const [takeOver, pause] = socket.frames.filter((f) => f.type === "CONNECT_COMMAND");
      expect(Math.abs((takeOver.command as { positionMs: number }).positionMs - expected)).toBeLessThan(50);
      expect(pause).toMatchObject({ targetDeviceId: phoneId, command: { kind: "pause" } });
    }
    client.dispose();
  });

  it("with the socket closed sends nothing, pauses nothing and says so", async () => {
    const { socket, player, client } = await registered();
    socket.receive({ type: "CONNECT_DEVICES", devices: [device(phoneId)] });
    socket.serverClose(1006);
    expect(client.transfer(phoneId)).toBe("unsent");
    expect(player.executed).toEqual([]);
    client.dispose();
  });

  it("does nothing with nothing to hand over, or to the source itself", async () => {
    const { socket, client } = await registered(fakePlayer({ track: null }));
    expect(client.transfer(phoneId)).toBe("nothing");
    expect(client.transfer(hereId)).toBe("nothing");
    expect(socket.frames.some((f) => f.type === "CONNECT_COMMAND")).toBe(false);
    client.dispose();
  });
});

describe("the local player adapter", () => {
  beforeEach(resetPlayer);

  it("starts a take-over at its position and pauses it 50 ms later when it must not play", async () => {
    const adapter = localPlayerAdapter();
    adapter.execute({ kind: "take_over", track: song, queue: [toConnectTrack(track("trk-02"))], positionMs: 30_000, play: false, contextLabel: "From the phone" });
    const state = usePlayerStore.getState();
    expect(state.nowPlaying?.id).toBe("trk-01");
    expect(state.queue.map((q) => q.track.id)).toEqual(["trk-01", "trk-02"]);
    expect(state.context).toEqual({ type: "queue", id: "connect", label: "From the phone" });
    expect(state.isPlaying).toBe(true);
    await vi.advanceTimersByTimeAsync(50);
    expect(usePlayerStore.getState().isPlaying).toBe(false);
  });

  it("bounds what it reports: 25 upcoming songs, long titles and artwork URLs", () => {
    const long = { ...track("trk-09"), title: "t".repeat(400), artworkUrl: `https://x/${"a".repeat(3000)}` };
    expect(toConnectTrack(long)).toMatchObject({ title: "t".repeat(300), artworkUrl: null });
    usePlayerStore.setState({ queue: Array.from({ length: 40 }, (_, i) => ({ uid: `u${i}`, track: track(`t${i}`), addedByUserId: null, source: "user" as const })), queueIndex: 3, nowPlaying: track("t3"), isMuted: true });
    const snapshot = localPlayerAdapter().snapshot();
    expect(snapshot.queue).toHaveLength(25);
    expect(snapshot.queue[0].id).toBe("t4");
    expect(snapshot.volume).toBe(0);
  });
});

it.each([
  [{ operation: "tracks_added", actorName: null, trackTitle: "Blue" }, "Someone added \u201cBlue\u201d"],
  [{ operation: "tracks_added", actorName: "Ada", trackTitle: null }, "Ada added songs"],
  [{ operation: "tracks_removed", actorName: "Ada", trackTitle: null }, "Ada removed songs"],
  [{ operation: "tracks_reordered", actorName: "Ada", trackTitle: "x" }, "Ada reordered the playlist"],
  [{ operation: "restored", actorName: "Ada", trackTitle: null }, "Ada restored an earlier version"],
  [{ operation: "renamed", actorName: "Ada", trackTitle: null }, "Ada updated the playlist"],
])("describes %o as %s", (message, sentence) => {
  expect(describePlaylistActivity(message)).toBe(sentence);
});
