export { startOfflineStore } from "./offlineStore";
export { offlineRoutes } from "./routes";
