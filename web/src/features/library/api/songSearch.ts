// The songs a playlist's "find songs" box offers for a query, as catalog items it can add.
import { apiEndpoints } from "@/api";
import type { CatalogItem } from "@/api/contracts";

/** The search's songs; none when the request failed. */
export async function searchSongsToAdd(query: string): Promise<CatalogItem[]> {
  const result = await apiEndpoints.search(query);
  if (!result.ok) return [];
  return result.value.tracks.map(
    (hit): CatalogItem => ({
      provider: "tarvello",
      providerTrackId: hit.providerId,
      entityType: "track",
      title: hit.title,
      subtitle: hit.subtitle,
      artistNames: hit.artists.map((artist) => artist.name),
      albumTitle: null,
      artworkUrl: hit.artworkUrl,
      durationMs: hit.durationMs,
      releaseYear: null,
      language: null,
      permaUrl: null,
    }),
  );
}
