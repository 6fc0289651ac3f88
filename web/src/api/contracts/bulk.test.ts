// @vitest-environment node
import { describe, expect, it } from "vitest";
import { z } from "zod";
import { bulkArray, quickCheckOf } from "./bulk";
import { PlaylistDetailResponse, PlaylistEntry } from "./library";
import { Track } from "./shared";
import { viewerAccess } from "@/testing/schemaCases";

const track = (id: string) => ({
  id,
  title: `Song ${id}`,
  artists: [{ id: "a1", name: "Artist" }],
  albumId: null,
  albumTitle: null,
  artworkUrl: null,
  durationMs: 180_000,
  isExplicit: false,
});
const entry = (i: number) => ({ playlistTrackId: `pt${i}`, position: i, addedAt: "2026-01-01T00:00:00Z", track: track(`t${i}`), albumTitle: null, albumId: null });
const entries = (n: number) => Array.from({ length: n }, (_, i) => entry(i));
const withEntry = (i: number, change: (e: Record<string, unknown>) => unknown) => {
  const list: unknown[] = entries(3);
  list[i] = change(structuredClone(entry(i)));
  return list;
};

// The bulk check must answer exactly as Zod does: the same data when the list is good, the
// same issues (path and message) when an entry is bad.
describe("a list checked in bulk", () => {
  const bulk = bulkArray(PlaylistEntry);
  const zod = z.array(PlaylistEntry);

  it.each<{ name: string; value: unknown }>([
    { name: "good entries", value: entries(3) },
    { name: "an empty list", value: [] },
    { name: "unknown keys, which are dropped", value: withEntry(1, (e) => ({ ...e, extra: 1, track: { ...(e.track as object), popularity: 9 } })) },
    { name: "an optional key left out", value: withEntry(0, (e) => ({ ...e, track: { ...(e.track as object), isrc: undefined } })) },
    { name: "an optional key given as null", value: withEntry(0, (e) => ({ ...e, track: { ...(e.track as object), encodedTrack: null } })) },
    { name: "a track id left empty", value: withEntry(2, (e) => ({ ...e, track: { ...(e.track as object), id: "" } })) },
    { name: "a position below zero", value: withEntry(1, (e) => ({ ...e, position: -1 })) },
    { name: "a fractional position", value: withEntry(1, (e) => ({ ...e, position: 1.5 })) },
    { name: "a duration that is not a number", value: withEntry(0, (e) => ({ ...e, track: { ...(e.track as object), durationMs: NaN } })) },
    { name: "a duration given as text", value: withEntry(0, (e) => ({ ...e, track: { ...(e.track as object), durationMs: "180000" } })) },
    { name: "an artist without a name", value: withEntry(2, (e) => ({ ...e, track: { ...(e.track as object), artists: [{ id: "a1" }] } })) },
    { name: "a required key missing", value: withEntry(1, (e) => ({ ...e, addedAt: undefined })) },
    { name: "null in place of an entry", value: [entry(0), null] },
    { name: "an entry that is a list", value: [[]] },
    { name: "no list at all", value: { 0: entry(0) } },
    { name: "nothing", value: undefined },
  ])("$name", ({ value }) => {
    const ours = bulk.safeParse(value);
    const theirs = zod.safeParse(value);
    expect(ours.success).toBe(theirs.success);
    if (ours.success && theirs.success) expect(ours.data).toStrictEqual(theirs.data);
    else expect(ours.error?.issues).toEqual(theirs.error?.issues);
  });

  it("names the bad entry's place within the whole answer", () => {
    const list = withEntry(2, (e) => ({ ...e, track: { ...(e.track as object), title: 7 } }));
    const answer = PlaylistDetailResponse.safeParse({
      access: viewerAccess(),
      isSaved: false,
      detail: { ...detail(), entries: list },
    });
    expect(answer.success).toBe(false);
    expect(answer.error?.issues.map((issue) => issue.path.join("."))).toEqual(["detail.entries.2.track.title"]);
  });
});

describe("the quick check of a schema", () => {
  it.each<{ name: string; schema: z.ZodTypeAny; known: boolean }>([
    { name: "a song", schema: Track, known: true },
    { name: "a playlist's entry", schema: PlaylistEntry, known: true },
    { name: "an enum and a literal", schema: z.object({ role: z.enum(["owner", "viewer"]), ok: z.literal(true) }), known: true },
    { name: "a transform", schema: z.string().transform((s) => s.trim()), known: false },
    { name: "a default", schema: z.object({ n: z.number().default(0) }), known: false },
    { name: "a string format", schema: z.string().uuid(), known: false },
    { name: "a refinement", schema: z.string().refine((s) => s !== "x"), known: false },
    { name: "an object keeping unknown keys", schema: z.object({ a: z.string() }).passthrough(), known: false },
    { name: "a list with a minimum length", schema: z.array(z.string()).min(1), known: false },
  ])("$name is checked quickly: $known", ({ schema, known }) => {
    expect(quickCheckOf(schema) !== null).toBe(known);
  });

  it("leaves a list of entries it does not know to Zod, with Zod's errors", () => {
    const list = bulkArray(z.object({ id: z.string().uuid() }));
    expect(list.safeParse([{ id: "1b4e28ba-2fa1-11d2-883f-0016d3cca427" }]).success).toBe(true);
    expect(list.safeParse([{ id: "not an id" }]).error?.issues).toEqual(z.array(z.object({ id: z.string().uuid() })).safeParse([{ id: "not an id" }]).error?.issues);
  });
});

function detail() {
  return {
    id: "p1",
    publicId: "p1",
    name: "Long",
    description: null,
    artworkUrl: null,
    visibility: "public",
    isCollaborative: false,
    version: 1,
    trackCount: 3,
    totalDurationMs: 540_000,
    followerCount: 0,
    ownerHandle: null,
    ownerDisplayName: null,
    access: viewerAccess(),
  };
}
