import { stripCatalogPrefix } from "@/api";
import { bareId } from "./playback/resolvers";

function pathOf(kind: string, id: string): string {
  const segment = encodeURIComponent(id);
  return `/${kind}/${segment === "." || segment === ".." ? segment.replace(/\./g, "%2E") : segment}`;
}

/**
 * An in-app path to an entity. The id comes from service data, so it stays one encoded
 * segment: "AC/DC" cannot add a segment, and "." or ".." cannot climb out of the entity's path.
 * A catalogue prefix of the entity's own kind is dropped whole, since an artist known only by
 * name ("tarvello:artist:A: B") keeps its colons; any other id keeps the text after its last ":".
 */
export function entityPath(kind: string, id: string): string {
  const unprefixed = stripCatalogPrefix(id, kind);
  return pathOf(kind, unprefixed === id ? bareId(id) : unprefixed);
}

/** An in-app path whose id is a name ("A: B"), kept whole. */
export function namedEntityPath(kind: string, name: string): string {
  return pathOf(kind, name);
}
