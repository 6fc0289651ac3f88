// Identifiers of the catalogue: tracks and artists may arrive with a provider prefix
// ("tarvello:track:abc") or bare ("abc"); these functions strip and compare them.
import type { SongSources } from "./contracts";

export const ownCatalogProvider = "tarvello";
export const jiosaavnProvider = "jiosaavn";
export const ownTrackKeyPrefix = `${ownCatalogProvider}:track:`;
/** An artist known only by name gets the id made of this prefix and the name. */
export const ownArtistKeyPrefix = `${ownCatalogProvider}:artist:`;

/** The trimmed text after the last ":"; the empty text for anything that is not text. */
export function bareTrackId(value: unknown): string {
  if (typeof value !== "string") return "";
  const trimmed = value.trim();
  return trimmed.slice(trimmed.lastIndexOf(":") + 1);
}

export function ownTrackKey(id: unknown): string {
  const bare = bareTrackId(id);
  return bare === "" ? "" : ownTrackKeyPrefix + bare;
}

export function stripCatalogPrefix(id: string, kind: string): string {
  for (const provider of [ownCatalogProvider, jiosaavnProvider]) {
    const prefix = `${provider}:${kind}:`;
    if (id.startsWith(prefix)) return id.slice(prefix.length);
  }
  return id;
}

export function isSameTrack(a: string | null | undefined, b: string | null | undefined): boolean {
  if (a == null || b == null) return false;
  return bareTrackId(a) === bareTrackId(b);
}

function qualityNumber(quality: string | null | undefined): number {
  const digits = (quality ?? "").replace(/\D/g, "");
  return digits === "" ? Number.NaN : Number(digits);
}

/**
 * The URL of the download source with the highest quality number. A quality without
 * digits never wins a comparison, so when it comes first it is never replaced.
 */
export function bestDownloadUrl(song: Pick<SongSources, "downloadUrl">): string {
  const sources = song.downloadUrl ?? [];
  let best = sources[0];
  for (const source of sources.slice(1)) {
    if (best && qualityNumber(source.quality) > qualityNumber(best.quality)) best = source;
  }
  return best?.url ?? "";
}
