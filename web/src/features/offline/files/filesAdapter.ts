// The offline files adapter: the host's offline commands as a small asynchronous interface
// with typed errors. The manager reaches the offline folder only through it.
import { z } from "zod";
import { invoke, listen } from "@/host";
import { isStoredFileName, toDownloadError } from "../offlineIndex";
import { offlineAssetUrl } from "../playable";

export interface DownloadedFile {
  fileName: string;
  bytes: number;
}

export type ProgressCallback = (received: number, total: number) => void;

export interface OfflineFiles {
  download(trackId: string, url: string, onProgress: ProgressCallback): Promise<DownloadedFile>;
  cancel(trackId: string): void;
  remove(fileName: string): Promise<void>;
  verify(fileName: string, bytes: number): Promise<boolean>;
  playableUri(fileName: string): string | null;
  freeBytes(): Promise<number | null>;
}

export const progressEvent = "offline://progress";

const progressCallbacks = new Map<string, ProgressCallback>();
let progressListener: Promise<unknown> | null = null;

function routeProgress(payload: unknown): void {
  if (typeof payload !== "object" || payload === null) return;
  const { trackId, received, total } = payload as Record<string, unknown>;
  if (typeof trackId !== "string" || typeof received !== "number") return;
  progressCallbacks.get(trackId)?.(received, typeof total === "number" ? total : 0);
}

// One listener for the life of the page, installed by the first download. A refused
// subscription leaves downloads without progress and is tried again by the next one.
function ensureProgressListener(): Promise<unknown> {
  progressListener ??= listen(progressEvent, z.unknown(), routeProgress).catch(() => {
    progressListener = null;
  });
  return progressListener;
}

function isDownloadedFile(value: unknown): value is DownloadedFile {
  if (typeof value !== "object" || value === null) return false;
  const { fileName, bytes } = value as Record<string, unknown>;
  return isStoredFileName(fileName) && typeof bytes === "number" && Number.isFinite(bytes) && bytes >= 0;
}

// The offline folder as the host names it, with "/" separators; null until known or when
// the host could not tell it.
let offlineFolder: string | null = null;

export async function lookUpOfflineFolder(): Promise<string | null> {
  try {
    const folder = await invoke("offline_directory");
    return typeof folder === "string" && folder !== "" ? folder.replaceAll("\\", "/") : null;
  } catch {
    return null;
  }
}

/** Records the folder that playable URLs are built on. */
export function setOfflineFolder(folder: string | null): void {
  offlineFolder = folder;
}

export const offlineFilesAdapter: OfflineFiles = {
  async download(trackId, url, onProgress) {
    await ensureProgressListener();
    progressCallbacks.set(trackId, onProgress);
    try {
      const answer = await invoke("offline_download", { trackId, url });
      if (!isDownloadedFile(answer)) throw { code: "unavailable", message: "The download could not be saved." };
      return { fileName: answer.fileName, bytes: answer.bytes };
    } catch (rejection) {
      throw toDownloadError(rejection);
    } finally {
      if (progressCallbacks.get(trackId) === onProgress) progressCallbacks.delete(trackId);
    }
  },
  cancel(trackId) {
    invoke("offline_cancel", { trackId }).catch(() => undefined);
  },
  async remove(fileName) {
    await invoke("offline_remove", { fileName });
  },
  async verify(fileName, bytes) {
    // A name the host would refuse is never sent; such an entry counts as missing.
    if (!isStoredFileName(fileName)) return false;
    return (await invoke("offline_verify", { fileName, bytes })) === true;
  },
  playableUri(fileName) {
    if (offlineFolder === null || !isStoredFileName(fileName)) return null;
    return offlineAssetUrl(offlineFolder, fileName);
  },
  async freeBytes() {
    try {
      const free = await invoke("offline_free_bytes");
      return typeof free === "number" && Number.isFinite(free) ? free : null;
    } catch {
      return null;
    }
  },
};
