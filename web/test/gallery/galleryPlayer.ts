import { createStore } from "zustand";
import type { PlayerControls } from "@/features/songs";

// A player for the gallery: it remembers what was "played" so the cards show their states.
export const galleryPlayer = createStore<PlayerControls>()((set, get) => ({
  nowPlaying: { id: "tarvello:track:t1" },
  isPlaying: true,
  shuffle: "off",
  context: { type: "album", id: "tarvello:album:saved", label: "Saved Album" },
  jam: null,
  playTrack: (track, options) => set({ nowPlaying: { id: track.id }, isPlaying: true, context: options?.context ?? get().context }),
  enqueueTracks: () => {},
  addToQueue: () => {},
  pause: () => set({ isPlaying: false }),
  resume: () => set({ isPlaying: true }),
}));
