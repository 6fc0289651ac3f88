import { expect, it } from "vitest";
import type { z } from "zod";

/** One case of a schema table: the value either passes (and cleans to `result`, when given) or is refused. */
export interface SchemaCase {
  name: string;
  schema: z.ZodTypeAny;
  value: unknown;
  accepts: boolean;
  result?: unknown;
}

export function runSchemaCases(cases: SchemaCase[]): void {
  it.each(cases)("$name", ({ schema, value, accepts, result }) => {
    const parsed = schema.safeParse(value);
    expect(parsed.success).toBe(accepts);
    if (accepts && parsed.success && result !== undefined) expect(parsed.data).toEqual(result);
  });
}

/** A copy of the object with the given keys changed (undefined removes a key). */
export function withKeys<T extends object>(value: T, changes: Record<string, unknown>): Record<string, unknown> {
  const copy = { ...value } as Record<string, unknown>;
  for (const [key, v] of Object.entries(changes)) {
    if (v === undefined) delete copy[key];
    else copy[key] = v;
  }
  return copy;
}

export const sampleTrack = {
  id: "tarvello:track:trk-01",
  title: "First Light",
  artists: [{ id: "art-1", name: "Aurora Vale" }],
  albumId: "alb-01",
  albumTitle: "Morning Tones",
  artworkUrl: null,
  durationMs: 8000,
  isExplicit: false,
};

/** What a listener who neither owns nor edits a public playlist may do with it. */
export const viewerAccess = () => ({
  canView: true,
  canEdit: false,
  canReorder: false,
  canManageVisibility: false,
  canSave: true,
  isOwner: false,
  role: "viewer",
  visibility: "public",
  denialReason: null,
});
