// Stored artwork: downloaded songs keep their cover in the offline folder, so that the
// screens can show it without a connection. The synchronisation follows the index.
import { imageProxyUrl, replaceLocalArtwork, setLocalArtwork } from "@/api";
import { invoke } from "@/host";
import { lookUpOfflineFolder } from "./files/filesAdapter";
import { artworkFileName, isStoredFileName, type OfflineIndex } from "./offlineIndex";
import { offlineAssetUrl } from "./playable";

export const storedArtworkWidth = 512;

let artworkFolder: Promise<string | null> | null = null;

/** The asset URL of a stored artwork file; the folder is looked up once per page. */
async function offlineArtworkUrl(fileName: string): Promise<string | null> {
  artworkFolder ??= lookUpOfflineFolder();
  const folder = await artworkFolder;
  return folder === null ? null : offlineAssetUrl(folder, fileName);
}

async function listOfflineFiles(): Promise<string[]> {
  try {
    const names = await invoke("offline_files");
    return Array.isArray(names) ? names.filter((name): name is string => typeof name === "string") : [];
  } catch {
    return [];
  }
}

/** The remote URL at the size that is stored, through the image proxy where it serves the host. */
export function storedArtworkSource(remoteUrl: string): string {
  return imageProxyUrl(remoteUrl.replace(/150x150|50x50/, "500x500"), storedArtworkWidth);
}

/** `keptElsewhere` names the artwork that other accounts' indexes hold, which stays. */
export async function syncOfflineArtwork(index: OfflineIndex, keptElsewhere: (fileName: string) => boolean = () => false): Promise<void> {
  const present = new Set(await listOfflineFiles());
  const expected = new Map<string, { trackId: string; remoteUrl: string }>();
  for (const [trackId, entry] of Object.entries(index.tracks)) {
    const remoteUrl = entry.track.artworkUrl;
    if (entry.state === "done" && typeof remoteUrl === "string" && remoteUrl !== "") {
      expected.set(artworkFileName(trackId), { trackId, remoteUrl });
    }
  }

  const pairs: [string, string][] = [];
  for (const [fileName, { remoteUrl }] of expected) {
    if (!present.has(fileName)) continue;
    const local = await offlineArtworkUrl(fileName);
    if (local !== null) pairs.push([remoteUrl, local]);
  }
  replaceLocalArtwork(pairs);

  for (const name of present) {
    if (!name.endsWith(".art") || expected.has(name) || !isStoredFileName(name) || keptElsewhere(name)) continue;
    await invoke("offline_remove", { fileName: name }).catch(() => undefined);
  }

  for (const [fileName, { trackId, remoteUrl }] of expected) {
    if (present.has(fileName)) continue;
    try {
      const stored = await invoke("offline_save_artwork", { trackId, url: storedArtworkSource(remoteUrl) });
      if (!isStoredFileName(stored)) continue;
      const local = await offlineArtworkUrl(stored);
      if (local !== null) setLocalArtwork(remoteUrl, local);
    } catch {
      // The next synchronisation tries again.
    }
  }
}

/** Runs one synchronisation at a time; while one runs, only the latest request waits. */
export function createArtworkSyncQueue(sync: (index: OfflineIndex) => Promise<void> = syncOfflineArtwork) {
  let running = false;
  let waiting: OfflineIndex | null = null;
  async function drain(): Promise<void> {
    running = true;
    while (waiting !== null) {
      const next = waiting;
      waiting = null;
      try {
        await sync(next);
      } catch {
        // An artwork failure never reaches the user; the song keeps its remote image.
      }
    }
    running = false;
  }
  return function requestArtworkSync(index: OfflineIndex): void {
    waiting = index;
    if (!running) void drain();
  };
}
