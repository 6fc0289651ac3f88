export { startOfflineStore } from "./offlineStore";
