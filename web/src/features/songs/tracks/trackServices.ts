// What track rows need from features that themselves draw track rows: the download manager
// (offline) and song radio (browsing). The app hands them over at start-up; until then rows
// show no download state and offer no download item.
import { useSyncExternalStore } from "react";
import type { TrackView } from "@/api";
import type { RadioSeedType } from "@/api/contracts";

export type TrackDownloadState = "queued" | "downloading" | "done" | "failed";

export interface TrackDownloads {
  subscribe(listener: () => void): () => void;
  /** The offline index's state of one track, null when it is not in the index. */
  trackState(trackId: string): TrackDownloadState | null;
  offlineMode(): boolean;
  downloadTracks(tracks: readonly TrackView[]): void;
  removeTracks(trackIds: readonly string[]): void;
}

export interface TrackRowServices {
  downloads: TrackDownloads | null;
  startRadio(seedType: RadioSeedType, seedId: string): unknown;
}

let services: TrackRowServices = { downloads: null, startRadio: () => undefined };

/** Hands track rows the download manager and song radio (the app does so at start-up). */
export function setTrackRowServices(next: Partial<TrackRowServices>): void {
  services = { ...services, ...next };
}

export function trackRowServices(): TrackRowServices {
  return services;
}

const unsubscribed = () => () => undefined;

/** One track's download state and the offline-mode flag; redraws when either changes. */
export function useTrackDownload(trackId: string): { state: TrackDownloadState | null; offlineMode: boolean } {
  const downloads = services.downloads;
  const subscribe = downloads ? downloads.subscribe : unsubscribed;
  const state = useSyncExternalStore(subscribe, () => downloads?.trackState(trackId) ?? null);
  const offlineMode = useSyncExternalStore(subscribe, () => downloads?.offlineMode() ?? false);
  return { state, offlineMode };
}
