// Track fixtures for page tests.
import type { TrackView } from "@/api";
import type { OfflineTrackEntry } from "@/features/offline";
import { track } from "./player";

/** A track view with the given id; the title reads "Song <id>" unless given. */
export function trackView(id: string, change: Partial<TrackView> = {}): TrackView {
  return { ...track(id), ...change };
}

/** An offline index entry, queued and pinned by itself unless told otherwise. */
export function offlineEntry(id: string, change: Partial<OfflineTrackEntry> = {}): OfflineTrackEntry {
  return {
    track: trackView(id),
    state: "queued",
    pins: ["track"],
    fileName: null,
    bytes: 0,
    attempts: 0,
    error: null,
    addedAt: 1,
    ...change,
  };
}
