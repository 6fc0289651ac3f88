// What the transport controls show: this computer's player, or the remote device that the
// playback commands currently drive.
import { useEffect, useState } from "react";
import { createStore, useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import type { RepeatMode, ShuffleMode } from "@/api/contracts";
import { activeRemoteDevice, idleConnectState, useConnectClientHolder, type ConnectDevice } from "./connect/connectHolder";
import { playbackController } from "./playbackCommands";
import { isJamControlDenied, usePlayerStore } from "./playerStore";
import type { PlaybackContext, PlayerStatus, Track } from "./playerTypes";

export const remoteProgressTickMs = 250;

const idleStore = createStore(() => idleConnectState);

/** The active remote device of the page's Connect client, or null. */
export function useRemotePlaybackDevice(): ConnectDevice | null {
  const client = useConnectClientHolder((s) => s.client);
  return useStore(client?.store ?? idleStore, activeRemoteDevice);
}

export interface PlaybackStateView {
  remote: ConnectDevice | null;
  nowPlaying: Track | null;
  isPlaying: boolean;
  status: PlayerStatus;
  shuffle: ShuffleMode;
  repeatMode: RepeatMode;
  volume: number;
  isMuted: boolean;
  durationMs: number;
  canControl: boolean;
}

export function usePlaybackState(): PlaybackStateView {
  const device = useRemotePlaybackDevice();
  useStore(playbackController.pending, (s) => s.intent);
  const local = usePlayerStore(
    useShallow((s) => ({
      nowPlaying: s.nowPlaying,
      isPlaying: s.isPlaying,
      status: s.status,
      shuffle: s.shuffle,
      repeatMode: s.repeatMode,
      volume: s.volume,
      isMuted: s.isMuted,
      durationMs: s.duration,
      canControl: !isJamControlDenied(s),
    })),
  );
  const view = device ? playbackController.view(device, Date.now()) : null;
  if (!device || !view) return { remote: null, ...local };
  return {
    remote: device,
    nowPlaying: view.track,
    isPlaying: view.isPlaying,
    status: view.isPlaying ? "playing" : "paused",
    shuffle: view.shuffle,
    repeatMode: view.repeatMode,
    volume: view.volume,
    isMuted: view.volume === 0,
    durationMs: view.durationMs,
    canControl: true,
  };
}

export interface PlaybackProgressView {
  progressMs: number;
  bufferedMs: number;
  durationMs: number;
}

export function usePlaybackProgress(): PlaybackProgressView {
  const device = useRemotePlaybackDevice();
  const intent = useStore(playbackController.pending, (s) => s.intent);
  const local = usePlayerStore(useShallow((s) => ({ progressMs: s.progress, bufferedMs: s.buffered, durationMs: s.duration })));
  const [tick, setTick] = useState(() => Date.now());
  const ticking = !!device && (device.state?.isPlaying === true || (intent?.deviceId === device.id && intent.isPlaying === true));

  useEffect(() => {
    if (!ticking) return;
    setTick(Date.now());
    const timer = setInterval(() => setTick(Date.now()), remoteProgressTickMs);
    return () => clearInterval(timer);
  }, [ticking]);

  const view = device ? playbackController.view(device, ticking ? tick : Date.now()) : null;
  if (!view) return local;
  return { progressMs: view.positionMs, bufferedMs: view.durationMs, durationMs: view.durationMs };
}

const contextHeadings: Record<PlaybackContext["type"], { eyebrow: string; title: string | null }> = {
  album: { eyebrow: "Playing from album", title: "Tarvello" },
  playlist: { eyebrow: "Playing from playlist", title: "Tarvello" },
  artist: { eyebrow: "Playing from artist", title: "Tarvello" },
  liked_songs: { eyebrow: "Playing from your library", title: "Liked Songs" },
  search: { eyebrow: "Playing from search", title: "Search results" },
  radio: { eyebrow: "Playing from radio", title: "Tarvello" },
  daily_mix: { eyebrow: "Playing from your mixes", title: "Tarvello" },
  discover_weekly: { eyebrow: "Playing from your mixes", title: "Tarvello" },
  release_radar: { eyebrow: "Playing from your mixes", title: "Tarvello" },
  daylist: { eyebrow: "Playing from your mixes", title: "Tarvello" },
  jam: { eyebrow: "Playing in a Jam", title: "Tarvello" },
  blend: { eyebrow: "Playing from Blend", title: "Tarvello" },
  queue: { eyebrow: "Playing from your queue", title: "Your queue" },
  unknown: { eyebrow: "Now playing", title: null },
};

/** The heading of the now-playing views for a playback context, or null for none. */
export function playbackContextLabel(
  context: Pick<PlaybackContext, "type" | "label"> | null | undefined,
): { eyebrow: string; title: string } | null {
  if (!context) return null;
  const heading = contextHeadings[context.type] ?? contextHeadings.unknown;
  const title = context.label || heading.title;
  return title ? { eyebrow: heading.eyebrow, title } : null;
}
