export { useRealtimeConnections } from "./realtime";
export { socialRoutes } from "./routes";
export { setUserBlockedAction } from "./actions";
