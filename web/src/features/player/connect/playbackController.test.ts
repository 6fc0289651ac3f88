import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore } from "zustand";
import { playbackContextLabel } from "../playbackState";
import { type ConnectClientLike, type ConnectCommand, type ConnectDevice, type ConnectPlaybackState, type ConnectState } from "./connectHolder";
import { createPlaybackController, type LocalPlayerCommands } from "./playbackController";

const thisDevice = "00000000-0000-4000-8000-000000000001";
const speaker = "00000000-0000-4000-8000-000000000002";

function remoteState(overrides: Partial<ConnectPlaybackState> = {}): ConnectPlaybackState {
  return {
    track: { id: "t1", title: "Song", artists: [{ id: "a", name: "A" }], artworkUrl: null, durationMs: 200_000 },
    isPlaying: true,
    positionMs: 60_000,
    durationMs: 200_000,
    volume: 0.7,
    shuffle: "off",
    repeat: "off",
    queue: [],
    contextLabel: null,
    reportedAtMs: 1_000_000,
    ...overrides,
  };
}

function device(state: ConnectPlaybackState | null, overrides: Partial<ConnectDevice> = {}): ConnectDevice {
  return {
    id: speaker,
    name: "Kitchen",
    type: "speaker",
    platform: null,
    isOnline: true,
    isActive: true,
    supportsVolume: true,
    lastSeenAt: "2026-01-01T00:00:00Z",
    state,
    ...overrides,
  };
}

function fakeClient(devices: ConnectDevice[]) {
  const store = createStore<ConnectState>()(() => ({ phase: "open", userId: "u", deviceId: thisDevice, devices, clockOffsetMs: 0 }));
  const sent: ConnectCommand[] = [];
  const client: ConnectClientLike = { store, command: (_id, command) => void sent.push(command) };
  return { client, sent, store };
}

function fakeLocal(): LocalPlayerCommands & { calls: string[] } {
  const calls: string[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push(args.length ? `${name}(${args.join(",")})` : name);
  return {
    calls,
    togglePlayback: record("togglePlayback"),
    resume: record("resume"),
    pause: record("pause"),
    next: record("next"),
    previous: record("previous"),
    seek: record("seek"),
    setVolume: record("setVolume"),
    toggleMute: record("toggleMute"),
    toggleShuffle: record("toggleShuffle"),
    cycleRepeatMode: record("cycleRepeatMode"),
  };
}

let clock: number;
beforeEach(() => {
  vi.useFakeTimers();
  clock = 1_000_000;
});
afterEach(() => vi.useRealTimers());

function controllerWith(client: ConnectClientLike | null) {
  const local = fakeLocal();
  const controller = createPlaybackController({ client: () => client, local: () => local, now: () => clock });
  return { controller, local, commands: controller.commands };
}

describe("routing", () => {
  it.each([
    { name: "no client", devices: null },
    { name: "no active device", devices: [device(remoteState(), { isActive: false })] },
    { name: "an offline device", devices: [device(remoteState(), { isOnline: false })] },
    { name: "this device is the active one", devices: [device(remoteState(), { id: thisDevice })] },
    { name: "a remote that reports no track", devices: [device(remoteState({ track: null }))] },
    { name: "a remote without any state", devices: [device(null)] },
  ])("with $name every command goes to the local player", ({ devices }) => {
    const remote = devices ? fakeClient(devices) : null;
    const { commands, local } = controllerWith(remote?.client ?? null);
    commands.togglePlayback();
    commands.play();
    commands.pause();
    commands.next();
    commands.previous();
    commands.seek(1234);
    commands.setVolume(0.4);
    commands.toggleMute();
    commands.toggleShuffle();
    commands.cycleRepeatMode();
    expect(commands.isRemote()).toBe(false);
    expect(remote?.sent ?? []).toEqual([]);
    expect(local.calls).toEqual([
      "togglePlayback", "resume", "pause", "next", "previous", "seek(1234)", "setVolume(0.4)", "toggleMute", "toggleShuffle", "cycleRepeatMode",
    ]);
  });

  it("follows the device that is active at the moment of each call", () => {
    const remote = fakeClient([device(remoteState())]);
    const { commands, local } = controllerWith(remote.client);
    commands.next();
    remote.store.setState({ devices: [device(remoteState({ track: null }))] });
    commands.next();
    expect(remote.sent).toEqual([{ kind: "next" }]);
    expect(local.calls).toEqual(["next"]);
  });

  it.each([
    { command: "toggleShuffle", kind: "toggle_shuffle" },
    { command: "cycleRepeatMode", kind: "cycle_repeat" },
    { command: "previous", kind: "previous" },
  ] as const)("$command goes to the remote as $kind", ({ command, kind }) => {
    const remote = fakeClient([device(remoteState())]);
    controllerWith(remote.client).commands[command]();
    expect(remote.sent).toEqual([{ kind }]);
  });
});

describe("play state on a remote device", () => {
  it.each([
    { name: "pause on a paused remote", playing: false, call: "pause", sent: [] },
    { name: "play on a playing remote", playing: true, call: "play", sent: [] },
    { name: "pause on a playing remote", playing: true, call: "pause", sent: [{ kind: "pause" }] },
    { name: "play on a paused remote", playing: false, call: "play", sent: [{ kind: "play" }] },
  ] as const)("$name", ({ playing, call, sent }) => {
    const remote = fakeClient([device(remoteState({ isPlaying: playing }))]);
    controllerWith(remote.client).commands[call]();
    expect(remote.sent).toEqual(sent);
  });

  it("toggles twice from the optimistic state, until the device reports or 3 s pass", () => {
    const remote = fakeClient([device(remoteState({ isPlaying: false }))]);
    const { commands, controller } = controllerWith(remote.client);
    commands.togglePlayback();
    clock += 1000;
    commands.togglePlayback();
    expect(remote.sent).toEqual([{ kind: "play" }, { kind: "pause" }]);
    clock += 3001;
    commands.togglePlayback();
    expect(remote.sent.at(-1)).toEqual({ kind: "play" });
    // A new report ends the overlay at once.
    remote.store.setState({ devices: [device(remoteState({ isPlaying: true, reportedAtMs: clock }))] });
    expect(controller.view(remote.store.getState().devices[0], clock)?.isPlaying).toBe(true);
  });

  it("extrapolates the reported position while playing and lays a seek over it", () => {
    const remote = fakeClient([device(remoteState())]);
    const { commands, controller } = controllerWith(remote.client);
    const current = () => controller.view(remote.store.getState().devices[0], clock);
    clock += 5000;
    expect(current()?.positionMs).toBe(65_000);
    commands.seek(-20.4);
    expect(remote.sent).toEqual([{ kind: "seek", positionMs: 0 }]);
    commands.seek(90_000.6);
    clock += 1000;
    expect(current()?.positionMs).toBe(91_001);
    clock += 500_000;
    expect(current()?.positionMs).toBe(200_000);
  });
});

describe("remote volume", () => {
  it("sends about nine set_volume commands for a one-second drag, the last with the final value", async () => {
    const remote = fakeClient([device(remoteState())]);
    const { commands } = controllerWith(remote.client);
    for (let t = 0; t <= 1000; t += 16) {
      commands.setVolume(t / 1000);
      await vi.advanceTimersByTimeAsync(16);
      clock += 16;
    }
    commands.setVolume(1.4);
    await vi.advanceTimersByTimeAsync(1000);
    const volumes = remote.sent.map((c) => (c.kind === "set_volume" ? c.volume : null));
    expect(volumes.length).toBeGreaterThanOrEqual(8);
    expect(volumes.length).toBeLessThanOrEqual(11);
    expect(volumes.at(-1)).toBe(1);
    expect(volumes[0]).toBe(0);
  });

  it.each([
    { name: "mute at 0.7 then unmute restores 0.7", volume: 0.7, expected: [0, 0.7] },
    { name: "unmute at 0 before any mute sets 0.5", volume: 0, expected: [0.5, 0] },
  ])("$name", async ({ volume, expected }) => {
    const remote = fakeClient([device(remoteState({ volume }))]);
    const { commands } = controllerWith(remote.client);
    commands.toggleMute();
    await vi.advanceTimersByTimeAsync(200);
    commands.toggleMute();
    await vi.advanceTimersByTimeAsync(200);
    expect(remote.sent).toEqual(expected.map((v) => ({ kind: "set_volume", volume: v })));
  });
});

describe("playbackContextLabel", () => {
  it.each([
    { context: { type: "liked_songs", label: null }, heading: { eyebrow: "Playing from your library", title: "Liked Songs" } },
    { context: { type: "album", label: "Blue" }, heading: { eyebrow: "Playing from album", title: "Blue" } },
    { context: { type: "unknown", label: null }, heading: null },
    { context: { type: "unknown", label: "Mix" }, heading: { eyebrow: "Now playing", title: "Mix" } },
    { context: { type: "daylist", label: "" }, heading: { eyebrow: "Playing from your mixes", title: "Tarvello" } },
    { context: { type: "queue", label: null }, heading: { eyebrow: "Playing from your queue", title: "Your queue" } },
    { context: { type: "search", label: null }, heading: { eyebrow: "Playing from search", title: "Search results" } },
    { context: null, heading: null },
  ] as const)("$context.type labelled $context.label", ({ context, heading }) => {
    expect(playbackContextLabel(context)).toEqual(heading);
  });
});
