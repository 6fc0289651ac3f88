// The page's one download manager, wired to the host's offline commands, and the start-up
// of the offline machinery that the signed-in shell runs once.
import { offlineFilesAdapter, lookUpOfflineFolder, setOfflineFolder } from "./files/filesAdapter";
import { resolveDownloadUrl } from "./api/resolveDownloadUrl";
import { createArtworkSyncQueue, syncOfflineArtwork } from "./artworkSync";
import { installBackupFeed, type QueueSource } from "./backupFeed";
import { createDownloadManager, type DownloadManager } from "./downloadManager";
import { filesOfOtherAccounts, readOfflineIndex, writeOfflineIndex } from "./offlineIndex";
import { playerQueueSource } from "./playerQueue";
import { playableBlobUrl } from "./playable";
import { localAccountKey } from "@/features/auth";
import type { TrackDownloads } from "@/features/songs";
import type { OfflinePlayback } from "@/features/player";

let manager: DownloadManager | null = null;
let started = false;
// The account whose index this page opened.
let openedAccount: string | null = null;

const keptElsewhere = (fileName: string) => openedAccount !== null && filesOfOtherAccounts(openedAccount).has(fileName);

// An index saved before indexes had owners belongs to the account whose records stand beside it
// as this page starts (the sign-in of another account reloads the page into that account's
// records first). With none recorded its owner is not known, and it is nobody's: it waits.
function accountSignedInBefore(): string | null {
  try {
    return window.localStorage.getItem(localAccountKey);
  } catch {
    return null;
  }
}
const unownedIndexOwner = accountSignedInBefore();

export function getDownloadManager(): DownloadManager {
  manager ??= createDownloadManager({
    files: offlineFilesAdapter,
    resolveUrl: resolveDownloadUrl,
    connection: () => (navigator.onLine ? "ok" : "offline"),
    readIndex: (account) => readOfflineIndex(account, unownedIndexOwner),
    writeIndex: (index, account) => writeOfflineIndex(index, account, unownedIndexOwner),
    keptElsewhere,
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
 * Tells the downloads whose session the service sees while the signed-in shell is shown (null
 * while the account is not known yet): called as it mounts and as the account changes, the
 * function it answers runs as it goes at sign-out. Only the queue's own account lets them go on.
 */
export function downloadWhileSignedIn(account: string | null): () => void {
  const downloads = getDownloadManager();
  downloads.sessionChanged(account);
  return () => downloads.sessionChanged(null);
}

/**
 * Starts the offline machinery once per page for the signed-in `account`: the folder for
 * playable URLs, the connection listeners, the artwork synchronisation, the account's stored
 * index and the backup feed. Later calls do nothing: another account signing in reloads the
 * page. The other accounts' indexes and their stored songs wait for their own next sign-in.
 */
export async function startOfflineStore(account: string, queue: QueueSource = playerQueueSource): Promise<void> {
  if (started) return;
  started = true;
  openedAccount = account;
  const downloads = getDownloadManager();
  setOfflineFolder(await lookUpOfflineFolder());

  const requestArtworkSync = createArtworkSyncQueue((index) => syncOfflineArtwork(index, keptElsewhere));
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

  await downloads.start(account);
  installBackupFeed(downloads, queue);
}
