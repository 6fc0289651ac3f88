// The page's Connect client, kept where the playback commands can read it at each call. The
// Connect provider puts its client here when it creates one and null when it disposes of it;
// until then every command goes to this computer's player.
import { create } from "zustand";
import type { StoreApi } from "zustand";
import type { RepeatMode, ShuffleMode } from "@/api/contracts";

export type DeviceKind = "web" | "desktop" | "mobile" | "tablet" | "speaker" | "tv" | "automobile" | "unknown";

export interface ConnectTrack {
  id: string;
  title: string;
  artists: { id: string; name: string }[];
  artworkUrl: string | null;
  durationMs: number;
  albumTitle?: string | null;
}

export interface ConnectPlaybackState {
  track: ConnectTrack | null;
  isPlaying: boolean;
  positionMs: number;
  durationMs: number;
  volume: number;
  shuffle: ShuffleMode;
  repeat: RepeatMode;
  queue: ConnectTrack[];
  contextLabel: string | null;
  reportedAtMs: number;
}

export interface ConnectDevice {
  id: string;
  name: string;
  type: DeviceKind;
  platform: string | null;
  isOnline: boolean;
  isActive: boolean;
  supportsVolume: boolean;
  lastSeenAt: string;
  state: ConnectPlaybackState | null;
}

export type ConnectCommand =
  | { kind: "play" | "pause" | "next" | "previous" | "toggle_shuffle" | "cycle_repeat" }
  | { kind: "seek"; positionMs: number }
  | { kind: "set_volume"; volume: number }
  | { kind: "take_over"; track: ConnectTrack; queue: ConnectTrack[]; positionMs: number; play: boolean; contextLabel: string | null }
  | { kind: "queue_add"; tracks: ConnectTrack[] };

export interface ConnectState {
  phase: string;
  userId: string | null;
  deviceId: string | null;
  devices: ConnectDevice[];
  clockOffsetMs: number;
}

/** What the playback commands and hooks need of a Connect client. */
export interface ConnectClientLike {
  store: StoreApi<ConnectState>;
  command(deviceId: string, command: ConnectCommand): void;
}

/** The state readers see while there is no client. */
export const idleConnectState: ConnectState = Object.freeze({
  phase: "idle",
  userId: null,
  deviceId: null,
  devices: [],
  clockOffsetMs: 0,
}) as ConnectState;

export const useConnectClientHolder = create<{ client: ConnectClientLike | null }>()(() => ({ client: null }));

export function setConnectClient(client: ConnectClientLike | null): void {
  useConnectClientHolder.setState({ client });
}

/** The first device that is active, online, not this one, and reports a track; else null. */
export function activeRemoteDevice(state: ConnectState): ConnectDevice | null {
  return (
    state.devices.find((d) => d.isActive && d.isOnline && d.id !== state.deviceId && d.state !== null && d.state.track !== null) ?? null
  );
}
