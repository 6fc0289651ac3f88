export { useRealtimeConnections } from "./realtime";
export { socialRoutes } from "./routes";
export { followFailureMessage, setBlockedAction, setUserBlockedAction, toggleFollowAction, type FollowOutcome } from "./actions";
export { deliverFriendNowPlaying, useFriendNowPlaying } from "./friendNotices";
export { JamBanner, jamBannerFor, type JamBannerProps } from "./components/JamBanner";
