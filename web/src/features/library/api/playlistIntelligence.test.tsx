import type { QueryKey } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { createQueryClient } from "@/api";
import { jsonResponse } from "@/testing/fetch";
import { runWrite } from "@/testing/writes";
import { failure, fakeApi } from "@/testing/fakeApi";
import { libraryKeys } from "./keys";
import { useFixPlaylistHealth } from "./playlistHealth";
import { useRestorePlaylistVersion, useSavePlaylistVersion } from "./playlistVersions";

// The playlist insights' writes. A clean-up or a restore changes the playlist's songs: its page,
// health and versions, the lists' counts and the grouping by songs turn stale, another playlist's reads do not. Saving a
// version puts the service's new list in the cache. A refusal marks nothing.
const reads: Record<string, QueryKey> = {
  lists: libraryKeys.all,
  smartFolders: libraryKeys.smartFolders(),
  playlist: libraryKeys.playlist("p1"),
  health: libraryKeys.playlistHealth("p1"),
  versions: libraryKeys.playlistVersions("p1"),
  otherHealth: libraryKeys.playlistHealth("p2"),
  liked: libraryKeys.liked(),
};

const versions = { snapshots: [], canRestore: true };

type Write = () => { mutateAsync: (variables: never) => Promise<unknown> };

const writes: { name: string; use: Write; variables: unknown; route: string; answer: unknown; marks: string[] }[] = [
  { name: "a clean-up", use: () => useFixPlaylistHealth("p1"), variables: { removeDuplicates: true, removeUnavailable: true }, route: "POST /api/v1/playlists/p1/health", answer: { removed: 2, trackCount: 8, version: 4 }, marks: ["lists", "smartFolders", "playlist", "health", "versions"] },
  { name: "a restore", use: () => useRestorePlaylistVersion("p1"), variables: "s1", route: "POST /api/v1/playlists/p1/snapshots/s1/restore", answer: { trackCount: 8, version: 5 }, marks: ["lists", "smartFolders", "playlist", "health", "versions"] },
  { name: "a saved version", use: () => useSavePlaylistVersion("p1"), variables: "Before the party", route: "POST /api/v1/playlists/p1/snapshots", answer: versions, marks: [] },
];

async function run(use: Write, variables: unknown) {
  return runWrite(use, variables, createQueryClient(), reads);
}

describe("the playlist insights' writes", () => {
  it.each(writes)("$name marks exactly the reads it changes", async ({ use, variables, route, answer, marks }) => {
    fakeApi({ [route]: () => jsonResponse(answer) });
    const outcome = await run(use, variables);
    expect(outcome.answer).toEqual(answer);
    expect(outcome.marked).toEqual(marks);
  });

  it.each(writes)("$name refused marks nothing and keeps the cache", async ({ use, variables, route }) => {
    fakeApi({ [route]: () => failure("forbidden", 403) });
    const outcome = await run(use, variables);
    expect(outcome.answer).toBeNull();
    expect(outcome.marked).toEqual([]);
    expect(outcome.client.getQueryData(libraryKeys.playlistVersions("p1"))).toEqual({ seeded: true });
  });

  it("a saved version's list replaces the cached one", async () => {
    fakeApi({ "POST /api/v1/playlists/p1/snapshots": () => jsonResponse(versions) });
    const outcome = await run(() => useSavePlaylistVersion("p1"), null);
    expect(outcome.client.getQueryData(libraryKeys.playlistVersions("p1"))).toEqual(versions);
  });
});
