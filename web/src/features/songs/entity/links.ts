/**
 * An in-app path whose id is kept whole but encoded as one segment: a "/" in a service id
 * cannot add a segment, and "." or ".." cannot climb out of the entity's path.
 */
export function segmentPath(kind: string, id: string): string {
  const segment = encodeURIComponent(id);
  return `/${kind}/${segment === "." || segment === ".." ? segment.replace(/\./g, "%2E") : segment}`;
}

/** "1 song", "2 songs". */
export const countOf = (count: number, noun: string) => `${count} ${noun}${count === 1 ? "" : "s"}`;
