export { useRealtimeConnections } from "./realtime";
