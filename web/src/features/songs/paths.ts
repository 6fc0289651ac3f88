// The in-app paths of songs and entities, the one place they are built. Ids come from service
// data, so each stays one encoded segment: "AC/DC" cannot add a segment, and "." or ".." cannot
// climb out of the entity's path.
import { stripCatalogPrefix } from "@/api";
import { bareId } from "./playback/resolvers";

/** An in-app path whose id (or name, "A: B") is kept whole as one encoded segment. */
export function segmentPath(kind: string, id: string): string {
  const segment = encodeURIComponent(id);
  return `/${kind}/${segment === "." || segment === ".." ? segment.replace(/\./g, "%2E") : segment}`;
}

/**
 * An in-app path to a catalogue entity. A catalogue prefix of the entity's own kind is dropped
 * whole, since an artist known only by name ("tarvello:artist:A: B") keeps its colons; any other
 * id keeps the text after its last ":".
 */
export function entityPath(kind: string, id: string): string {
  const trimmed = id.trim();
  const unprefixed = stripCatalogPrefix(trimmed, kind);
  return segmentPath(kind, unprefixed === trimmed ? bareId(trimmed) : unprefixed);
}

export const trackPath = (id: string) => entityPath("track", id);
export const artistPath = (id: string) => entityPath("artist", id);
export const albumPath = (id: string) => entityPath("album", id);
export const playlistPath = (id: string) => segmentPath("playlist", id);
