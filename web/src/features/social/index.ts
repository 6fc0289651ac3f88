export { useRealtimeConnections } from "./realtime";
export { socialRoutes } from "./routes";
export { followFailureMessage, setBlockedAction, setUserBlockedAction, toggleFollowAction, type FollowOutcome } from "./actions";
export { deliverFriendNowPlaying, useFriendNowPlaying } from "./friendNotices";
export { ConnectProvider, useConnect, type ConnectClient } from "./components/ConnectProvider";
export { JamBanner, jamBannerFor, type JamBannerProps } from "./components/JamBanner";
export { clearPresence, presenceClearTimeoutMs } from "./presence";
