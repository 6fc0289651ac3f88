// Named reads of the read cache: the artist details, synced lyrics and recommendations of
// the now-playing views.
import { bareTrackId } from "./catalogIds";
import type { ArtistDetail } from "./contracts";
import { dedupedRead } from "./dedupedRead";
import { fetchLegacyLyrics, type LegacyLyrics } from "./legacyRoutes";
import { getArtistDetailAction, getBatchTrackRecommendationsAction } from "./recommendationActions";
import type { TrackView } from "./trackView";

const artistDetailTtlMs = 600_000;
const lyricsTtlMs = 300_000;
const recommendationsTtlMs = 600_000;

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
