// Transport commands that go to the user's active remote device when there is one, and to
// this computer's player otherwise. The decision is taken afresh at every call. Remote
// commands lay an optimistic intent over the device's last report until it reports again
// or 3 s pass, so a second press acts on what the user already asked for.
import { createStore, type StoreApi } from "zustand";
import type { RepeatMode, ShuffleMode } from "@/api/contracts";
import type { Track } from "../playerTypes";
import {
  activeRemoteDevice,
  idleConnectState,
  type ConnectClientLike,
  type ConnectCommand,
  type ConnectDevice,
  type ConnectTrack,
} from "./connectHolder";

export const pendingIntentMs = 3000;
export const volumeThrottleMs = 120;
export const defaultUnmuteVolume = 0.5;

export interface LocalPlayerCommands {
  togglePlayback(): void;
  resume(): void;
  pause(): void;
  next(): void;
  previous(): void;
  seek(positionMs: number): void;
  setVolume(volume: number): void;
  toggleMute(): void;
  toggleShuffle(): void;
  cycleRepeatMode(): void;
}

/** The page's transport commands: the local player's, with `play` for `resume`, and where they go. */
export interface PlaybackCommands extends Omit<LocalPlayerCommands, "resume"> {
  play(): void;
  isRemote(): boolean;
}

export interface PendingIntent {
  deviceId: string;
  reportedAtMs: number;
  at: number;
  isPlaying?: boolean;
  positionMs?: number;
  volume?: number;
}

export interface RemotePlaybackView {
  track: Track;
  isPlaying: boolean;
  positionMs: number;
  durationMs: number;
  volume: number;
  shuffle: ShuffleMode;
  repeatMode: RepeatMode;
  queue: Track[];
  contextLabel: string | null;
}

export interface PlaybackControllerOptions {
  client: () => ConnectClientLike | null;
  local: () => LocalPlayerCommands;
  now?: () => number;
}

export interface PlaybackController {
  commands: PlaybackCommands;
  pending: StoreApi<{ intent: PendingIntent | null }>;
  view(device: ConnectDevice, localTimeMs: number): RemotePlaybackView | null;
}

/** A device's track in the page's shape. */
export function fromConnectTrack(track: ConnectTrack): Track {
  return {
    id: track.id,
    title: track.title,
    artists: track.artists.map((a) => ({ id: a.id, name: a.name })),
    albumId: null,
    albumTitle: track.albumTitle ?? null,
    artworkUrl: track.artworkUrl,
    durationMs: track.durationMs,
    isExplicit: false,
  };
}

const clamp01 = (v: number) => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);

export function createPlaybackController(options: PlaybackControllerOptions): PlaybackController {
  const now = options.now ?? Date.now;
  const pending = createStore<{ intent: PendingIntent | null }>()(() => ({ intent: null }));
  let rememberedVolume: number | null = null;
  let volumeTimer: ReturnType<typeof setTimeout> | null = null;
  let waitingVolume: { deviceId: string; volume: number } | null = null;

  const connectState = () => options.client()?.store.getState() ?? idleConnectState;
  const target = (): { client: ConnectClientLike; device: ConnectDevice } | null => {
    const client = options.client();
    if (!client) return null;
    const device = activeRemoteDevice(client.store.getState());
    return device ? { client, device } : null;
  };

  const view = (device: ConnectDevice, t: number): RemotePlaybackView | null => {
    const state = device.state;
    if (!state?.track) return null;
    const durationMs = state.durationMs || state.track.durationMs;
    const cap = (ms: number) => (durationMs > 0 ? Math.min(ms, durationMs) : ms);
    const elapsed = Math.max(0, t + connectState().clockOffsetMs - state.reportedAtMs);
    let isPlaying = state.isPlaying;
    let positionMs = cap(state.isPlaying ? state.positionMs + elapsed : state.positionMs);
    let volume = state.volume;
    const intent = pending.getState().intent;
    if (intent && intent.deviceId === device.id && intent.reportedAtMs === state.reportedAtMs && t - intent.at <= pendingIntentMs) {
      if (intent.isPlaying !== undefined) isPlaying = intent.isPlaying;
      if (intent.volume !== undefined) volume = intent.volume;
      if (intent.positionMs !== undefined) {
        positionMs = cap(intent.positionMs + (isPlaying ? Math.max(0, t - intent.at) : 0));
      }
    }
    return {
      track: fromConnectTrack(state.track),
      isPlaying,
      positionMs,
      durationMs,
      volume,
      shuffle: state.shuffle,
      repeatMode: state.repeat,
      queue: state.queue.map(fromConnectTrack),
      contextLabel: state.contextLabel,
    };
  };

  const record = (device: ConnectDevice, fields: Omit<PendingIntent, "deviceId" | "reportedAtMs" | "at">) => {
    const reportedAtMs = device.state?.reportedAtMs ?? 0;
    const current = pending.getState().intent;
    const same = current && current.deviceId === device.id && current.reportedAtMs === reportedAtMs;
    pending.setState({ intent: { ...(same ? current : {}), ...fields, deviceId: device.id, reportedAtMs, at: now() } });
  };

  const send = (client: ConnectClientLike, device: ConnectDevice, command: ConnectCommand) => client.command(device.id, command);

  const sendVolume = (client: ConnectClientLike, deviceId: string, volume: number) => {
    client.command(deviceId, { kind: "set_volume", volume });
    volumeTimer = setTimeout(() => {
      volumeTimer = null;
      const waiting = waitingVolume;
      waitingVolume = null;
      const latest = options.client();
      if (waiting && latest) sendVolume(latest, waiting.deviceId, waiting.volume);
    }, volumeThrottleMs);
  };

  const remoteToggle = (client: ConnectClientLike, device: ConnectDevice) => {
    const current = view(device, now());
    const playing = current?.isPlaying ?? device.state?.isPlaying ?? false;
    record(device, { isPlaying: !playing, ...(current ? { positionMs: current.positionMs } : {}) });
    send(client, device, { kind: playing ? "pause" : "play" });
  };

  const remoteVolume = (client: ConnectClientLike, device: ConnectDevice, v: number) => {
    const volume = clamp01(v);
    record(device, { volume });
    if (volumeTimer === null) sendVolume(client, device.id, volume);
    else waitingVolume = { deviceId: device.id, volume };
  };

  const simple =
    (kind: "next" | "previous" | "toggle_shuffle" | "cycle_repeat", local: (l: LocalPlayerCommands) => void) => () => {
      const remote = target();
      if (remote) send(remote.client, remote.device, { kind });
      else local(options.local());
    };

  const commands: PlaybackCommands = {
    togglePlayback() {
      const remote = target();
      if (remote) remoteToggle(remote.client, remote.device);
      else options.local().togglePlayback();
    },
    play() {
      const remote = target();
      if (!remote) return options.local().resume();
      if (!view(remote.device, now())?.isPlaying) remoteToggle(remote.client, remote.device);
    },
    pause() {
      const remote = target();
      if (!remote) return options.local().pause();
      if (view(remote.device, now())?.isPlaying) remoteToggle(remote.client, remote.device);
    },
    next: simple("next", (l) => l.next()),
    previous: simple("previous", (l) => l.previous()),
    toggleShuffle: simple("toggle_shuffle", (l) => l.toggleShuffle()),
    cycleRepeatMode: simple("cycle_repeat", (l) => l.cycleRepeatMode()),
    seek(ms) {
      const remote = target();
      if (!remote) return options.local().seek(ms);
      const positionMs = Math.max(0, Math.round(ms));
      record(remote.device, { positionMs });
      send(remote.client, remote.device, { kind: "seek", positionMs });
    },
    setVolume(v) {
      const remote = target();
      if (remote) remoteVolume(remote.client, remote.device, v);
      else options.local().setVolume(v);
    },
    toggleMute() {
      const remote = target();
      if (!remote) return options.local().toggleMute();
      const volume = view(remote.device, now())?.volume ?? remote.device.state?.volume ?? 0;
      if (volume > 0) {
        rememberedVolume = volume;
        remoteVolume(remote.client, remote.device, 0);
      } else {
        remoteVolume(remote.client, remote.device, rememberedVolume ?? defaultUnmuteVolume);
      }
    },
    isRemote: () => target() !== null,
  };

  return { commands, pending, view };
}
