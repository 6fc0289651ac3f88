export { useRealtimeConnections } from "./realtime";
export { socialRoutes } from "./routes";
export { ConnectProvider, useConnect, type ConnectClient } from "./components/ConnectProvider";
export { JamBanner, type JamBannerProps } from "./components/JamBanner";
export { clearPresence, presenceClearTimeoutMs } from "./presence";
export { setUserBlockedAction } from "./actions";
