// Connect: this device registers over the realtime connection, reports its playback, runs the
// commands other devices send it, and moves playback between the account's devices.
import { createStore, type StoreApi } from "zustand";
import { apiEndpoints } from "@/api";
import { usePlayerStore } from "../playerStore";
import type { PlayerState, Track } from "../playerTypes";
import {
  createRealtimeConnection,
  nextCid,
  type ConnectDeviceDescriptor,
  type IncomingFrame,
  type RealtimeConnection,
} from "../realtime/connection";
import { idleConnectState, type ConnectCommand, type ConnectDevice, type ConnectPlaybackState, type ConnectState, type ConnectTrack } from "./connectHolder";
import {
  ConnectCommandMessage,
  ConnectDevicesMessage,
  ConnectRegistered,
  FriendNowPlayingMessage,
  PlaylistChangedMessage,
} from "./connectMessages";
import { fromConnectTrack } from "./playbackController";

export const connectHeartbeatMs = 15_000;
export const reportCoalesceMs = 350;
export const periodicReportMs = 20_000;
export const driftToleranceMs = 3000;
export const remoteCommandSettleMs = 600;
export const ownCommandSettleMs = 400;
export const takeOverPauseDelayMs = 50;
const maxQueued = 25;

export type PlayerSnapshot = Omit<ConnectPlaybackState, "reportedAtMs">;

export interface PlayerAdapter {
  snapshot(): PlayerSnapshot;
  subscribe(callback: () => void): () => void;
  execute(command: ConnectCommand): void;
}

/** How a transfer went: the take-over was sent, there was nothing to hand over, or the link was down. */
export type TransferOutcome = "sent" | "nothing" | "unsent";

export interface ConnectClient {
  store: StoreApi<ConnectState>;
  /** True when the command ran here or was written to the open socket. */
  command(deviceId: string, command: ConnectCommand): boolean;
  transfer(targetDeviceId: string, play?: boolean): TransferOutcome;
  activeDevice(): ConnectDevice | null;
  onPlaylistChanged(listener: (message: PlaylistChangedMessage) => void): () => void;
  onFriendActivity(listener: (userId: string) => void): () => void;
  refresh(): void;
  wake(): void;
  dispose(): void;
}

export interface ConnectClientOptions {
  connect: () => Promise<WebSocket>;
  device: ConnectDeviceDescriptor;
  player: PlayerAdapter;
  now?: () => number;
}

/** The page's track in the bounded shape another device receives. */
export function toConnectTrack(track: Track): ConnectTrack {
  return {
    id: track.id,
    title: track.title.slice(0, 300),
    artists: track.artists.slice(0, 10).map((a) => ({ id: (a.id ?? "").slice(0, 300), name: a.name.slice(0, 200) })),
    artworkUrl: track.artworkUrl && track.artworkUrl.length <= 2048 ? track.artworkUrl : null,
    durationMs: Math.max(0, Math.round(track.durationMs || 0)),
    albumTitle: track.albumTitle ?? null,
  };
}

export function stateSignature(state: PlayerSnapshot): string {
  return JSON.stringify([
    state.track?.id ?? null,
    state.isPlaying,
    Math.round(state.volume * 100),
    state.shuffle,
    state.repeat,
    state.queue.map((t) => t.id),
    state.contextLabel,
  ]);
}

type PlayerStoreApi = Pick<typeof usePlayerStore, "getState" | "subscribe">;

/** The player store as Connect sees it. */
export function localPlayerAdapter(store: PlayerStoreApi = usePlayerStore, now: () => number = Date.now): PlayerAdapter {
  const snapshot = (): PlayerSnapshot => {
    const s = store.getState();
    const track = s.nowPlaying;
    return {
      track: track ? toConnectTrack(track) : null,
      isPlaying: s.isPlaying,
      positionMs: Math.max(0, Math.round(s.progress || 0)),
      durationMs: Math.max(0, Math.round(s.duration || track?.durationMs || 0)),
      volume: s.isMuted ? 0 : Math.min(1, Math.max(0, s.volume)),
      shuffle: s.shuffle,
      repeat: s.repeatMode,
      queue: s.queue.slice(s.queueIndex + 1, s.queueIndex + 1 + maxQueued).map((item) => toConnectTrack(item.track)),
      contextLabel: s.context.label,
    };
  };
  const keyOf = (s: PlayerState) =>
    [s.nowPlaying?.id ?? "", s.isPlaying, s.volume, s.isMuted, s.shuffle, s.repeatMode, s.queueIndex, s.queue.length, s.context.label].join("|");
  return {
    snapshot,
    subscribe(callback) {
      let key = keyOf(store.getState());
      let progress = store.getState().progress;
      let at = now();
      return store.subscribe((s) => {
        const t = now();
        const expected = progress + (s.isPlaying ? t - at : 0);
        const nextKey = keyOf(s);
        const jumped = Math.abs(s.progress - expected) > driftToleranceMs;
        progress = s.progress;
        at = t;
        if (nextKey !== key || jumped) {
          key = nextKey;
          callback();
        }
      });
    },
    execute(command) {
      const player = store.getState();
      switch (command.kind) {
        case "play":
          return player.resume();
        case "pause":
          return player.pause();
        case "next":
          return player.next();
        case "previous":
          return player.previous();
        case "seek":
          return player.seek(command.positionMs);
        case "set_volume":
          return player.setVolume(command.volume);
        case "toggle_shuffle":
          return player.toggleShuffle();
        case "cycle_repeat":
          return player.cycleRepeatMode();
        case "queue_add":
          return player.enqueueTracks(command.tracks.map(fromConnectTrack), "user");
        case "take_over": {
          const track = fromConnectTrack(command.track);
          player.playTrack(track, {
            context: { type: "queue", id: "connect", label: command.contextLabel },
            contextTracks: [track, ...command.queue.map(fromConnectTrack)],
            startPositionMs: command.positionMs,
          });
          if (!command.play) setTimeout(() => store.getState().pause(), takeOverPauseDelayMs);
          return;
        }
      }
    },
  };
}

export function createConnectClient(options: ConnectClientOptions): ConnectClient {
  const now = options.now ?? Date.now;
  const { player } = options;
  const store = createStore<ConnectState>()(() => ({ ...idleConnectState }));
  const playlistListeners = new Set<(message: PlaylistChangedMessage) => void>();
  const friendListeners = new Set<(userId: string) => void>();
  const timers = new Set<ReturnType<typeof setTimeout>>();
  let coalesceTimer: ReturnType<typeof setTimeout> | null = null;
  let lastSent: { signature: string; positionMs: number; at: number; isPlaying: boolean } | null = null;
  let connection: RealtimeConnection | null = null;

  const later = (ms: number, fn: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      fn();
    }, ms);
    timers.add(timer);
  };

  const send = (frame: object) => connection?.send({ ...frame, cid: nextCid(now()) }) ?? false;

  const report = (forced: boolean) => {
    if (store.getState().deviceId === null) return;
    const snapshot = player.snapshot();
    const signature = stateSignature(snapshot);
    const t = now();
    const drifted =
      lastSent === null || Math.abs(snapshot.positionMs - (lastSent.positionMs + (lastSent.isPlaying ? t - lastSent.at : 0))) > driftToleranceMs;
    if (!forced && lastSent && signature === lastSent.signature && !drifted && (!snapshot.isPlaying || t - lastSent.at < periodicReportMs)) return;
    if (send({ type: "CONNECT_STATE", state: { ...snapshot, reportedAtMs: t } })) {
      lastSent = { signature, positionMs: snapshot.positionMs, at: t, isPlaying: snapshot.isPlaying };
    }
  };

  const handle = (frame: IncomingFrame) => {
    switch (frame.type) {
      case "HELLO":
        store.setState({
          clockOffsetMs: connection?.clockOffsetMs() ?? store.getState().clockOffsetMs,
          ...(typeof frame.userId === "string" ? { userId: frame.userId } : {}),
        });
        return;
      case "CONNECT_REGISTERED": {
        const parsed = ConnectRegistered.safeParse(frame);
        if (!parsed.success) return;
        store.setState({ deviceId: parsed.data.deviceId });
        report(true);
        return;
      }
      case "CONNECT_DEVICES": {
        const parsed = ConnectDevicesMessage.safeParse(frame);
        if (parsed.success) store.setState({ devices: parsed.data.devices });
        return;
      }
      case "CONNECT_COMMAND": {
        const parsed = ConnectCommandMessage.safeParse(frame);
        if (!parsed.success) return;
        player.execute(parsed.data.command);
        later(remoteCommandSettleMs, () => report(true));
        return;
      }
      case "PLAYLIST_CHANGED": {
        const parsed = PlaylistChangedMessage.safeParse(frame);
        if (parsed.success) for (const listener of [...playlistListeners]) listener(parsed.data);
        return;
      }
      case "FRIEND_NOW_PLAYING": {
        const parsed = FriendNowPlayingMessage.safeParse(frame);
        if (parsed.success) for (const listener of [...friendListeners]) listener(parsed.data.userId);
        return;
      }
      default:
        return;
    }
  };

  connection = createRealtimeConnection({
    connect: options.connect,
    now,
    heartbeatMs: connectHeartbeatMs,
    onPhase: (phase) => store.setState({ phase }),
    onOpen: () => {
      lastSent = null;
      send({ type: "CONNECT_HELLO", device: options.device });
    },
    onMessage: handle,
  });

  const unsubscribePlayer = player.subscribe(() => {
    if (coalesceTimer !== null) return;
    coalesceTimer = setTimeout(() => {
      coalesceTimer = null;
      report(false);
    }, reportCoalesceMs);
  });
  const periodic = setInterval(() => report(false), periodicReportMs);

  const command = (deviceId: string, cmd: ConnectCommand): boolean => {
    if (deviceId === store.getState().deviceId) {
      player.execute(cmd);
      later(ownCommandSettleMs, () => report(true));
      return true;
    }
    return send({ type: "CONNECT_COMMAND", targetDeviceId: deviceId, command: cmd });
  };

  const activeDevice = () => store.getState().devices.find((d) => d.isActive && d.isOnline) ?? null;

  return {
    store,
    command,
    activeDevice,
    transfer(targetDeviceId, play = true) {
      const { deviceId, clockOffsetMs } = store.getState();
      const active = activeDevice();
      const sourceIsHere = active === null || active.id === deviceId;
      const sourceId = sourceIsHere ? deviceId : active.id;
      const state = sourceIsHere ? player.snapshot() : active.state;
      if (!state || !state.track || targetDeviceId === sourceId) return "nothing";
      let position = state.positionMs;
      if (!sourceIsHere && active.state) {
        const elapsed = Math.max(0, now() + clockOffsetMs - active.state.reportedAtMs);
        position = state.isPlaying ? position + elapsed : position;
        if (state.durationMs > 0) position = Math.min(position, state.durationMs);
      }
      const sent = command(targetDeviceId, {
        kind: "take_over",
        track: state.track,
        queue: state.queue,
        positionMs: Math.max(0, Math.round(position)),
        play: play && state.isPlaying,
        contextLabel: state.contextLabel,
      });
      // The music stops here only when it is sure to go on there.
      if (!sent) return "unsent";
      if (sourceIsHere) player.execute({ kind: "pause" });
      else if (sourceId) command(sourceId, { kind: "pause" });
      return "sent";
    },
    onPlaylistChanged(listener) {
      playlistListeners.add(listener);
      return () => playlistListeners.delete(listener);
    },
    onFriendActivity(listener) {
      friendListeners.add(listener);
      return () => friendListeners.delete(listener);
    },
    refresh: () => void send({ type: "CONNECT_LIST" }),
    wake: () => connection?.wake(),
    dispose() {
      unsubscribePlayer();
      clearInterval(periodic);
      if (coalesceTimer !== null) clearTimeout(coalesceTimer);
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      connection?.dispose();
    },
  };
}

/** Asks the service to forget a device; true only when it says it did. */
export async function forgetDevice(deviceId: string): Promise<boolean> {
  const result = await apiEndpoints.forgetConnectDevice(deviceId);
  return result.ok && result.value.forgotten === true;
}

/** The sentence that tells what someone did to a playlist. */
export function describePlaylistActivity(message: Pick<PlaylistChangedMessage, "actorName" | "operation" | "trackTitle">): string {
  const actor = message.actorName || "Someone";
  const title = message.trackTitle ? `\u201c${message.trackTitle}\u201d` : null;
  switch (message.operation) {
    case "tracks_added":
      return title ? `${actor} added ${title}` : `${actor} added songs`;
    case "tracks_removed":
      return title ? `${actor} removed ${title}` : `${actor} removed songs`;
    case "tracks_reordered":
      return `${actor} reordered the playlist`;
    case "restored":
      return `${actor} restored an earlier version`;
    default:
      return `${actor} updated the playlist`;
  }
}
