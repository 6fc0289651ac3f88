// A stand-in for the player behind the songs feature's playback: it records the calls and moves
// its context as the real one does.
import { vi } from "vitest";
import { createStore, type StoreApi } from "zustand";
import { connectPlayer, type PlayerControls } from "@/features/songs";

/** Connects a recording player (with `start` over its defaults) and returns its controls. */
export function standInPlayer(start: Partial<PlayerControls> = {}): PlayerControls {
  const store: StoreApi<PlayerControls> = createStore<PlayerControls>()((set) => ({
    nowPlaying: null,
    isPlaying: false,
    shuffle: "off",
    context: null,
    jam: null,
    playTrack: vi.fn((track, options) => set({ nowPlaying: { id: track.id }, isPlaying: true, context: options?.context ?? store.getState().context })),
    enqueueTracks: vi.fn(),
    addToQueue: vi.fn(),
    pause: vi.fn(() => set({ isPlaying: false })),
    resume: vi.fn(() => set({ isPlaying: true })),
    ...start,
  }));
  connectPlayer(store);
  return store.getState();
}

/** Leaves no player behind: the next test connects its own. */
export function disconnectPlayer(): void {
  connectPlayer(createStore<PlayerControls>()(() => ({}) as PlayerControls));
}
