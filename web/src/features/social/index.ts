export { useRealtimeConnections } from "./realtime";
export { socialRoutes } from "./routes";
