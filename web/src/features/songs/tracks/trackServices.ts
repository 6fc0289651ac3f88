// What song rows and the song menu need from features that themselves draw song rows: the
// download manager (offline), song radio (browsing), and the likes and playlists (library).
// The app hands over downloads and radio at start-up, the library its part when it loads;
// until then rows show no download state and offer no download item, a like stays busy, and
// "Add to playlist" offers no playlist.
import { ListPlus } from "lucide-react";
import { useSyncExternalStore } from "react";
import type { TrackView } from "@/api";
import type { RadioSeedType } from "@/api/contracts";
import type { ContextMenuItem } from "@/design";

export type TrackDownloadState = "queued" | "downloading" | "done" | "failed";

export interface TrackDownloads {
  subscribe(listener: () => void): () => void;
  /** The offline index's state of one track, null when it is not in the index. */
  trackState(trackId: string): TrackDownloadState | null;
  offlineMode(): boolean;
  downloadTracks(tracks: readonly TrackView[]): void;
  removeTracks(trackIds: readonly string[]): void;
}

export interface TrackLikeView {
  isLiked: boolean;
  busy: boolean;
  /** "changed" once the song has the state asked for, "failed" when it could not, "ignored" while busy. */
  toggle(): Promise<"changed" | "failed" | "ignored">;
}


export interface TrackRowServices {
  downloads: TrackDownloads | null;
  startRadio(seedType: RadioSeedType, seedId: string): unknown;
  /** A hook: the like of one song, redrawn when it changes. */
  useTrackLike(trackId: string | null | undefined): TrackLikeView;
  /** The library's "Add to playlist" submenu for the songs `tracks` gives once an item is chosen. */
  addToPlaylistItem(tracks: () => readonly TrackView[]): ContextMenuItem;
}

const unknownLike: TrackLikeView = { isLiked: false, busy: true, toggle: async () => "ignored" };

let services: TrackRowServices = {
  downloads: null,
  startRadio: () => undefined,
  useTrackLike: () => unknownLike,
  addToPlaylistItem: () => ({ id: "playlist", label: "Add to playlist", icon: ListPlus, disabled: true }),
};

/** Hands song rows what they need from other features (the app and the library do so as they load). */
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

/** The like of one song through the library's likes. */
export function useTrackLike(trackId: string | null | undefined): TrackLikeView {
  return services.useTrackLike(trackId);
}
