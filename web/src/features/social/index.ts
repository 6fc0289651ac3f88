export { swapFullScreenToggle, useRealtimeConnections, type RealtimeConnectionsProps } from "./realtime";
export { socialRoutes } from "./routes";
export { setUserBlockedAction } from "./actions";
