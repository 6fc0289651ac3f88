// Wrappers for the player and the artist screens: they clean their arguments and answer
// plain values (an empty list or null on failure) instead of results.
import type { ArtistDetail, ArtistTracksPage } from "./contracts";
import { fetchArtistDetail, fetchArtistTracksPage, fetchRecommendations, fetchSongs, fetchTrackDetail } from "./endpoints/catalog";
import { toTrackView, toTrackViews, type TrackView } from "./trackView";

const maxSeeds = 25;
const maxExcluded = 200;
const maxPlayableIds = 100;
const maxIdLength = 200;

/** Text items only, trimmed, empty ones dropped, at most `limit` of them. */
function cleanIds(values: unknown, limit: number): string[] {
  if (!Array.isArray(values)) return [];
  return values
    .filter((value): value is string => typeof value === "string")
    .map((value) => value.trim())
    .filter((value) => value !== "")
    .slice(0, limit);
}

function cleanLimit(limit: unknown): number {
  if (typeof limit !== "number" || !Number.isFinite(limit)) return 20;
  return Math.min(50, Math.max(1, limit));
}

function cleanId(id: unknown): string {
  return typeof id === "string" ? id.trim().slice(0, maxIdLength) : "";
}

async function recommendationViews(...args: Parameters<typeof fetchRecommendations>): Promise<TrackView[]> {
  if (args[0].length === 0) return [];
  const result = await fetchRecommendations(...args);
  return result.ok ? toTrackViews(result.value.tracks) : [];
}

export function getBatchTrackRecommendationsAction(seedIds: unknown, limit: unknown): Promise<TrackView[]> {
  return recommendationViews(cleanIds(seedIds, maxSeeds), cleanLimit(limit));
}

export function getPersonalizedRecommendationsAction(
  seedIds: unknown,
  limit: unknown,
  mode?: unknown,
  exclude?: unknown,
  station?: unknown,
): Promise<TrackView[]> {
  return recommendationViews(cleanIds(seedIds, maxSeeds), cleanLimit(limit), {
    mode: mode === "continue" ? "continue" : "discover",
    exclude: cleanIds(exclude, maxExcluded),
    station: typeof station === "string" ? station : undefined,
  });
}

export async function getArtistDetailAction(id: unknown): Promise<ArtistDetail | null> {
  const clean = cleanId(id);
  if (clean === "") return null;
  const result = await fetchArtistDetail(clean);
  return result.ok ? result.value : null;
}

export async function getPlayableTrackAction(id: unknown): Promise<TrackView | null> {
  const clean = cleanId(id);
  if (clean === "") return null;
  const result = await fetchTrackDetail(clean);
  return result.ok ? toTrackView(result.value.track) : null;
}

export async function getPlayableTracksAction(ids: unknown): Promise<TrackView[]> {
  const clean = cleanIds(ids, maxPlayableIds);
  if (clean.length === 0) return [];
  const songs = await fetchSongs(clean);
  if (!songs.ok) return [];
  const tracks = await Promise.all(clean.map(getPlayableTrackAction));
  return tracks.filter((track): track is TrackView => track !== null);
}

export async function loadArtistTracksAction(
  id: unknown,
  cursor: unknown,
): Promise<{ tracks: TrackView[]; nextCursor: ArtistTracksPage["nextCursor"] } | null> {
  const clean = typeof id === "string" ? id.trim() : "";
  if (clean === "") return null;
  const start = typeof cursor === "number" && Number.isFinite(cursor) ? Math.max(0, cursor) : 0;
  const result = await fetchArtistTracksPage(clean, start);
  return result.ok ? { tracks: toTrackViews(result.value.tracks), nextCursor: result.value.nextCursor } : null;
}

export const recommendationActions = {
  getBatchTrackRecommendationsAction,
  getPersonalizedRecommendationsAction,
  getArtistDetailAction,
  getPlayableTrackAction,
  getPlayableTracksAction,
  loadArtistTracksAction,
} as const;
