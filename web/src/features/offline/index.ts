// The offline feature: the offline index, the download manager and the download screens.
export { startOfflineStore, getDownloadManager, offlineManager, offlinePlaybackSource, trackDownloadsSource } from "./offlineStore";
export { useDownloadState, hasDownloadManager } from "./hooks/useDownloadState";
export { offlineAssetUrl, playableBlobUrl } from "./playable";
export {
  backupPin,
  collectionDownloadStatus,
  defaultOfflineSettings,
  DownloadError,
  downloadCounts,
  formatBytes,
  isDownloaded,
  likedCollectionKey,
  totalDownloadedBytes,
  trackPin,
  type CollectionKind,
  type CollectionStatus,
  type DownloadErrorCode,
  type DownloadState,
  type OfflineCollection,
  type OfflineIndex,
  type OfflineSettings,
  type OfflineTrackEntry,
} from "./offlineIndex";
export type { BlockReason, DownloadManager, DownloadManagerState } from "./downloadManager";
export { offlineRoutes } from "./routes";
export { DownloadCollectionButton, type DownloadCollectionButtonProps } from "./components/DownloadCollectionButton";
export { DownloadIcon, DownloadedIcon, DownloadProgressRing } from "@/design";
