import { useStore } from "zustand";
import type { DownloadManagerState } from "../downloadManager";
import { getDownloadManager } from "../offlineStore";

/** A value of the download manager's state; the component renders again when it changes. */
export function useDownloadState<T>(selector: (state: DownloadManagerState) => T): T {
  return useStore(getDownloadManager().store, selector);
}

/** The page always has its download manager: it is made on first use. */
export function hasDownloadManager(): boolean {
  return true;
}
