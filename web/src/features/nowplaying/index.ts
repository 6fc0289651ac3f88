// The now-playing views as the app sees them: the full-screen view, the two side panels and
// the queue screen. They sit above the player, the library and browsing, whose pieces they
// put together.
export { NowPlayingPanel } from "./components/NowPlayingPanel";
export { NowPlayingView } from "./components/NowPlayingView";
export { useFullScreenViewInPlace } from "./components/fullScreenCover";
export { QueuePanel } from "./components/QueuePanel";
export { nowPlayingRoutes } from "./routes";
