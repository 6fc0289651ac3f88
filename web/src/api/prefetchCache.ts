// Named reads of the read cache: the sidebar's library snapshot, and the artist details,
// synced lyrics and recommendations of the now-playing views.
import { bareTrackId } from "./catalogIds";
import type { ArtistDetail, LibraryResponse } from "./contracts";
import { dedupedRead } from "./dedupedRead";
import { fetchLibrary } from "./endpoints/library";
import { fetchLegacyLyrics, type LegacyLyrics } from "./legacyRoutes";
import { queryClient } from "./queryClient";
import { getArtistDetailAction, getBatchTrackRecommendationsAction } from "./recommendationActions";
import type { TrackView } from "./trackView";

const librarySnapshotTtlMs = 30_000;
const artistDetailTtlMs = 600_000;
const lyricsTtlMs = 300_000;
const recommendationsTtlMs = 600_000;

/** The query key of the library, shared by the library screen's query and the side bar's reads. */
export const libraryQueryKey = ["library"] as const;

/**
 * The library as the sidebar shows it, or null when it cannot be loaded; never throws. Each
 * answer also goes to the query cache, whence the start-up cache keeps it for the next run.
 */
export async function getLibrarySnapshotAction(): Promise<LibraryResponse | null> {
  const result = await fetchLibrary();
  if (!result.ok) return null;
  queryClient.setQueryData(libraryQueryKey, result.value);
  return result.value;
}

/** The library last read in this run, or kept from the previous one; null when there is none. */
export function keptLibrarySnapshot(): LibraryResponse | null {
  return queryClient.getQueryData<LibraryResponse>(libraryQueryKey) ?? null;
}

export function loadLibrarySnapshot(options: { force?: boolean } = {}): Promise<LibraryResponse | null> {
  return dedupedRead("library:snapshot", getLibrarySnapshotAction, { ttlMs: librarySnapshotTtlMs, force: options.force });
}

export function refreshLibrarySnapshot(): Promise<LibraryResponse | null> {
  return loadLibrarySnapshot({ force: true });
}

export function loadArtistDetail(artistId: string): Promise<ArtistDetail | null> {
  return dedupedRead(`artist:${artistId}`, () => getArtistDetailAction(artistId), { ttlMs: artistDetailTtlMs });
}

async function fetchSyncedLyrics(bareId: string): Promise<LegacyLyrics> {
  const result = await fetchLegacyLyrics(bareId);
  if (!result.ok) throw new Error(result.failure.message);
  return result.value;
}

/** Synced lyrics; a server failure throws (and is tried again by the next caller), "not_found" is kept. */
export function loadSyncedLyrics(trackId: string): Promise<LegacyLyrics> {
  const bareId = bareTrackId(trackId);
  return dedupedRead(`lyrics:${bareId}`, () => fetchSyncedLyrics(bareId), { ttlMs: lyricsTtlMs });
}

export function loadTrackRecommendations(trackId: string, limit: number): Promise<TrackView[]> {
  return dedupedRead(
    `recs:${trackId}:${limit}`,
    () => getBatchTrackRecommendationsAction([bareTrackId(trackId)], limit),
    { ttlMs: recommendationsTtlMs },
  );
}
