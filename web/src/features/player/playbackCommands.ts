import { usePlayerStore } from "./playerStore";

// The transport commands of the keyboard and the media keys. They go to the local player
// while no remote device is the target; device control will route them to a remote one.

export interface PlaybackCommands {
  togglePlayback(): void;
  next(): void;
  previous(): void;
  toggleMute(): void;
  toggleShuffle(): void;
  cycleRepeatMode(): void;
  isRemote(): boolean;
}

const player = () => usePlayerStore.getState();

export const playbackCommands: PlaybackCommands = {
  togglePlayback: () => player().togglePlayback(),
  next: () => player().next(),
  previous: () => player().previous(),
  toggleMute: () => player().toggleMute(),
  toggleShuffle: () => player().toggleShuffle(),
  cycleRepeatMode: () => player().cycleRepeatMode(),
  isRemote: () => false,
};
