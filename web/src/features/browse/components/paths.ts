import { bareId } from "../playback/resolvers";

/**
 * An in-app path to an entity. The id comes from service data, so it stays one encoded
 * segment: "AC/DC" cannot add a segment, and "." or ".." cannot climb out of the entity's path.
 */
export function entityPath(kind: string, id: string): string {
  const segment = encodeURIComponent(bareId(id));
  return `/${kind}/${segment === "." || segment === ".." ? segment.replace(/\./g, "%2E") : segment}`;
}
