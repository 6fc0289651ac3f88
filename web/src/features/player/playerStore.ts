import { create } from "zustand";
import type { NetworkHold } from "@/api";

// The player's state as the shell reads it. Until the audio engine exists nothing ever
// loads, so the store stays idle; the fields and verbs are the ones the shell relies on.

export type PlayerStatus = "idle" | "loading" | "playing" | "paused" | "error";

export interface NowPlayingTrack {
  id: string;
  title: string;
  artists: { name: string }[];
  artworkUrl: string | null;
  durationMs: number;
}

export interface PlayerState {
  nowPlaying: NowPlayingTrack | null;
  isPlaying: boolean;
  status: PlayerStatus;
  isFullScreen: boolean;
  networkHold: NetworkHold | null;
  error: unknown;
  loadNonce: number;
  pause(): void;
  setIsFullScreen(value: boolean): void;
}

export const usePlayerStore = create<PlayerState>()((set, get) => ({
  nowPlaying: null,
  isPlaying: false,
  status: "idle",
  isFullScreen: false,
  networkHold: null,
  error: null,
  loadNonce: 0,
  pause: () => {
    if (get().nowPlaying) set({ isPlaying: false, status: "paused" });
  },
  setIsFullScreen: (value) => set({ isFullScreen: value }),
}));
