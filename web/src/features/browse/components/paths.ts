import { bareId } from "../playback/resolvers";

/** An in-app path to an entity; the id from service data stays one encoded segment. */
export function entityPath(kind: string, id: string): string {
  return `/${kind}/${encodeURIComponent(bareId(id))}`;
}
