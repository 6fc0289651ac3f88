export { swapFullScreenToggle, useRealtimeConnections, type RealtimeConnectionsProps } from "./realtime";
export { socialRoutes } from "./routes";
export { JamBanner, type JamBannerProps } from "./components/JamBanner";
export { setUserBlockedAction } from "./actions";
// Connect and presence live beside the player, whose commands they drive; the layout and
// sign-out reach them here as well.
export { clearPresence, ConnectProvider } from "@/features/player";
