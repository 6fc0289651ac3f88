import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient, queryClient } from "@/api";
import type { LibraryResponse } from "@/api/contracts";
import { jsonResponse } from "@/testing/fetch";
import { runWrite } from "@/testing/writes";
import { failure, fakeApi, okResponse, type FakeApi } from "@/testing/fakeApi";
import { useCreateFolder, useDeleteFolder, useDeletePlaylist, useEditPlaylistDetails, useRenameFolder } from "./dialogWrites";
import { libraryKeys } from "./keys";

// A dialog's write that the service took has read the lists again by the time it answers (the
// side bar shows them through that read); a refused one reads nothing.
const lists: LibraryResponse = { playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 7, sidebarOrder: null };

type Write = () => { mutateAsync: (variables: never) => Promise<{ ok: boolean }> };

const writes: { name: string; use: Write; variables: unknown; route: string; answer: () => Response }[] = [
  { name: "a new folder", use: useCreateFolder, variables: { name: "Road" }, route: "POST /api/v1/library/folders", answer: () => jsonResponse({ id: "f1" }) },
  { name: "a renamed folder", use: useRenameFolder, variables: { folderId: "f1", name: "Road" }, route: "PATCH /api/v1/library/folders/f1", answer: okResponse },
  { name: "a deleted folder", use: useDeleteFolder, variables: { folderId: "f1" }, route: "DELETE /api/v1/library/folders/f1", answer: okResponse },
  { name: "a playlist's details", use: useEditPlaylistDetails, variables: { playlistId: "p1", name: "Mix", description: null }, route: "PATCH /api/v1/playlists/p1", answer: () => jsonResponse({ version: 2, visibility: null }) },
  { name: "a deleted playlist", use: useDeletePlaylist, variables: { playlistId: "p1" }, route: "DELETE /api/v1/playlists/p1", answer: okResponse },
];

let api: FakeApi | undefined;
afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  api = undefined;
  queryClient.clear();
});

async function run(use: Write, variables: unknown) {
  return (await runWrite(use, variables, createQueryClient())).answer;
}

describe("the library dialogs' writes", () => {
  it.each(writes)("$name reads the lists again before it answers", async ({ use, variables, route, answer }) => {
    api = fakeApi({ [route]: answer, "GET /api/v1/library": () => jsonResponse(lists) });
    expect((await run(use, variables))?.ok).toBe(true);
    expect(api.calls("GET /api/v1/library")).toHaveLength(1);
    expect(queryClient.getQueryData(libraryKeys.all)).toEqual(lists);
  });

  it.each(writes)("$name refused reads nothing", async ({ use, variables, route }) => {
    api = fakeApi({ [route]: () => failure("forbidden", 403) });
    expect((await run(use, variables))?.ok).toBe(false);
    expect(api.calls("GET /api/v1/library")).toHaveLength(0);
  });
});
