// The page's one download manager, wired to the host's offline commands, and the start-up
// of the offline machinery that the signed-in shell runs once.
import { offlineFilesAdapter, lookUpOfflineFolder, setOfflineFolder } from "./files/filesAdapter";
import { resolveDownloadUrl } from "./api/resolveDownloadUrl";
import { createArtworkSyncQueue } from "./artworkSync";
import { installBackupFeed, type QueueSource } from "./backupFeed";
import { createDownloadManager, type DownloadManager } from "./downloadManager";
import { readOfflineIndex, writeOfflineIndex } from "./offlineIndex";
import { playerQueueSource } from "./playerQueue";
import { playableBlobUrl } from "./playable";
import type { TrackDownloads } from "@/features/songs";
import type { OfflinePlayback } from "@/features/player";

let manager: DownloadManager | null = null;
let started = false;

export function getDownloadManager(): DownloadManager {
  manager ??= createDownloadManager({
    files: offlineFilesAdapter,
    resolveUrl: resolveDownloadUrl,
    connection: () => (navigator.onLine ? "ok" : "offline"),
    readIndex: readOfflineIndex,
    writeIndex: writeOfflineIndex,
  });
  return manager;
}

/** The page's download manager, for the player, the track rows and the download screens. */
export const offlineManager = getDownloadManager;

/** The stored songs as the player reads them: by asset URL, played as blob: URLs. */
export const offlinePlaybackSource: OfflinePlayback = {
  playableUri: (trackId) => getDownloadManager().playableUri(trackId),
  offlineMode: () => getDownloadManager().store.getState().index.settings.offlineMode,
  toPlayableUrl: (uri) => playableBlobUrl(uri),
};

/** The download manager as song rows see it: one song's state, offline mode, add and remove. */
export const trackDownloadsSource: TrackDownloads = {
  subscribe: (listener) => getDownloadManager().store.subscribe(listener),
  trackState: (trackId) => getDownloadManager().store.getState().index.tracks[trackId]?.state ?? null,
  offlineMode: () => getDownloadManager().store.getState().index.settings.offlineMode,
  downloadTracks: (tracks) => getDownloadManager().downloadTracks(tracks),
  removeTracks: (trackIds) => void getDownloadManager().removeTracks(trackIds),
};

/**
 * Lets downloads ask the service for songs while the signed-in shell is shown: called as it
 * mounts, the function it answers runs as it goes at sign-out.
 */
export function downloadWhileSignedIn(): () => void {
  const downloads = getDownloadManager();
  downloads.sessionChanged(true);
  return () => downloads.sessionChanged(false);
}

/**
 * Starts the offline machinery once per page: the folder for playable URLs, the connection
 * listeners, the artwork synchronisation, the stored index and the backup feed. Later calls
 * do nothing. The index and the stored songs stay across sign-out and another user's sign-in.
 */
export async function startOfflineStore(queue: QueueSource = playerQueueSource): Promise<void> {
  if (started) return;
  started = true;
  const downloads = getDownloadManager();
  setOfflineFolder(await lookUpOfflineFolder());

  const requestArtworkSync = createArtworkSyncQueue();
  window.addEventListener("online", () => {
    downloads.connectionChanged();
    requestArtworkSync(downloads.store.getState().index);
  });
  window.addEventListener("offline", () => downloads.connectionChanged());
  // Back in the window after freeing space elsewhere: a full-disk block is checked again.
  window.addEventListener("focus", () => void downloads.recheckSpace());
  downloads.store.subscribe((state, previous) => {
    if (state.index.tracks !== previous.index.tracks) requestArtworkSync(state.index);
  });

  await downloads.start();
  installBackupFeed(downloads, queue);
}
