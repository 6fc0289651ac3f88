import { useStore, type StoreApi } from "zustand";
import { prefetchStreamUrl as prefetchPlayerStream, usePlayerStore } from "@/features/player";
import type { TrackView } from "@/api";
import type { PlaybackContextType, ShuffleMode } from "@/api/contracts";

// What browsing needs of the player: a narrow view of the player store, so cards and hooks
// depend on these few fields and verbs only. Tests and the gallery connect a stand-in.

export interface PlaybackContext {
  type: PlaybackContextType;
  id: string | null;
  label: string | null;
}

export type QueueSource = "user" | "context" | "autoplay" | "smart";

export interface PlayOptions {
  contextTracks?: TrackView[];
  context?: PlaybackContext;
  source?: QueueSource;
}

export interface PlayerControls {
  nowPlaying: { id: string } | null;
  isPlaying: boolean;
  shuffle: ShuffleMode;
  context: PlaybackContext | null;
  jam: { canControlPlayback: boolean; canAddToQueue: boolean } | null;
  playTrack(track: TrackView, options?: PlayOptions): void;
  enqueueTracks(tracks: TrackView[], source?: QueueSource): void;
  addToQueue(track: TrackView, source?: QueueSource): void;
  pause(): void;
  resume(): void;
}

/** A store that can be read and watched: the player store, or a stand-in of it in tests. */
export type PlayerSource = Pick<StoreApi<PlayerControls>, "getState" | "getInitialState" | "subscribe">;

let player: PlayerSource = usePlayerStore;
let prefetchStream: (trackId: string) => void = prefetchPlayerStream;

/** Connects the player store (and its stream-address prefetch) that browsing plays through. */
export function connectPlayer(store: PlayerSource, prefetch?: (trackId: string) => void): void {
  player = store;
  prefetchStream = prefetch ?? (() => {});
}

export function getPlayer(): PlayerControls {
  return player.getState();
}

export function prefetchStreamUrl(trackId: string): void {
  prefetchStream(trackId);
}

export function usePlayer<T>(selector: (state: PlayerControls) => T): T {
  return useStore(player, selector);
}

/** Playback may be controlled unless a bound shared session withholds that right. */
export function canControl(state: Pick<PlayerControls, "jam">): boolean {
  return state.jam === null || state.jam.canControlPlayback;
}
