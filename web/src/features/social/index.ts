export { swapFullScreenToggle, useRealtimeConnections, type RealtimeConnectionsProps } from "./realtime";
export { socialRoutes } from "./routes";
export { useActiveJamSummary } from "./api/activeJamSummary";
export { useSetBlocked } from "./api/follow";
export { socialKeys } from "./api/keys";
export { useProfileQuery } from "./api/profile";
export { followFailureMessage, setBlockedAction, setUserBlockedAction, toggleFollowAction, type FollowOutcome } from "./actions";
export { deliverFriendNowPlaying, useFriendNowPlaying } from "./friendNotices";
export { JamBanner, jamBannerFor, type JamBannerProps } from "./components/JamBanner";
// Connect and presence live beside the player, whose commands they drive; the layout and
// sign-out reach them here as well.
export { clearPresence, ConnectProvider } from "@/features/player";
