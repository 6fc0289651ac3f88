// The offline feature: the offline index, the download manager and the download screens.
export {
  downloadWhileSignedIn,
  startOfflineStore,
  getDownloadManager,
  offlineManager,
  offlinePlaybackSource,
  trackDownloadsSource,
} from "./offlineStore";
export { type OfflineTrackEntry } from "./offlineIndex";
export { offlineRoutes } from "./routes";
export { DownloadCollectionButton } from "./components/DownloadCollectionButton";
