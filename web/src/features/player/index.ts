export { AudioProvider } from "./AudioProvider";
export { startMediaSessionBridge } from "./mediaSession";
export { MiniPlayerView, useMiniPlayer } from "./miniPlayer";
export { usePlayerStore } from "./playerStore";
export type { NowPlayingTrack, PlayerState, PlayerStatus } from "./playerStore";
export { usePlayLoggedStore } from "./playLoggedStore";
export type { PlayLoggedState } from "./playLoggedStore";
export { playerRoutes } from "./routes";
