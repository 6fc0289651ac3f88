// The now-playing views as the app sees them: the full-screen view, the two side panels and
// the queue screen. They sit above the player, the library and browsing, whose pieces they
// put together.
export { ArtistAbout, type ArtistRef } from "./components/ArtistAbout";
export { NowPlayingPanel } from "./components/NowPlayingPanel";
export { NowPlayingView, shareTrack } from "./components/NowPlayingView";
export { QueueItemRow, QueuePanel } from "./components/QueuePanel";
export { reorderUpcoming } from "./components/SortableQueue";
export { nowPlayingRoutes } from "./routes";
