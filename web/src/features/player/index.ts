export { AudioProvider } from "./AudioProvider";
export { startMediaSessionBridge } from "./mediaSession";
export { MiniPlayerView, useMiniPlayer } from "./miniPlayer";
export { usePlayerStore } from "./playerStore";
export type { NowPlayingTrack, PlayerState, PlayerStatus } from "./playerStore";
export { playerRoutes } from "./routes";
