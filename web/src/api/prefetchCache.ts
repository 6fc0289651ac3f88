// Named reads of the read cache: the sidebar's library snapshot, and the artist details,
// synced lyrics and recommendations of the now-playing views.
import { z } from "zod";
import { bareTrackId } from "./catalogIds";
import { LyricLine, type ArtistDetail, type LibraryResponse } from "./contracts";
import { dedupedRead } from "./dedupedRead";
import { fetchLibrary } from "./endpoints/library";
import { legacyApiFetch } from "./nativeFetch";
import { getArtistDetailAction, getBatchTrackRecommendationsAction } from "./recommendationActions";
import type { TrackView } from "./trackView";

const librarySnapshotTtlMs = 30_000;
const artistDetailTtlMs = 600_000;
const lyricsTtlMs = 300_000;
const recommendationsTtlMs = 600_000;

/** The library as the sidebar shows it, or null when it cannot be loaded; never throws. */
export async function getLibrarySnapshotAction(): Promise<LibraryResponse | null> {
  const result = await fetchLibrary();
  return result.ok ? result.value : null;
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

export const LegacyLyrics = z.union([
  z.object({ ok: z.literal(true), synced: z.boolean(), lines: z.array(LyricLine) }),
  z.object({ ok: z.literal(false), reason: z.string() }),
]);
export type LegacyLyrics = z.infer<typeof LegacyLyrics>;

async function fetchSyncedLyrics(bareId: string): Promise<LegacyLyrics> {
  const answer = await legacyApiFetch(`/api/lyrics?track=${encodeURIComponent(bareId)}`, { cache: "no-store" });
  const body: unknown = await answer.json().catch(() => null);
  const parsed = LegacyLyrics.safeParse(body);
  // An error status answers the service's error body, not the lyrics form.
  const lyrics: LegacyLyrics = parsed.success ? parsed.data : { ok: false, reason: `http_${answer.status}` };
  if (!lyrics.ok && lyrics.reason !== "not_found") throw new Error(lyrics.reason);
  return lyrics;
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
