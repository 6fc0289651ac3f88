// An artist's details for the now-playing views (the about card, the artist images), read
// once for a while through the read cache.
import { dedupedRead, getArtistDetailAction } from "@/api";
import type { ArtistDetail } from "@/api/contracts";

const artistDetailTtlMs = 600_000;

export function loadArtistDetail(artistId: string): Promise<ArtistDetail | null> {
  return dedupedRead(`artist:${artistId}`, () => getArtistDetailAction(artistId), { ttlMs: artistDetailTtlMs });
}
