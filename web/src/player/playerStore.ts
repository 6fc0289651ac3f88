// The shell's road to the player store, which lives with the player feature.
import type { Track } from "@/features/player";

export { usePlayerStore } from "@/features/player";
export type { PlayerState, PlayerStatus } from "@/features/player";

/** The loaded track as the shell shows it. */
export type NowPlayingTrack = Track;
