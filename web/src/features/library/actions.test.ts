import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
// The artist page's key as browsing spells it (not through the library's own export).
const browseArtistKey = (id: string) => ["browse", "artist", id] as const;
import { QueryObserver } from "@tanstack/react-query";
import { queryClient } from "@/api";
import { jsonResponse } from "@/testing/fetch";
import { trackView } from "@/testing/tracks";
import { libraryKeys } from "./api/keys";
import { libraryActions, toggleLikedTrack } from "./actions";
import { createNextPlaylist } from "./createPlaylist";
import { movePlaylistToFolder, removePlaylistFromFolder } from "./libraryChanges";
import { useUIStore } from "@/features/notify";
import { libraryQuery } from "./api/library";
import { getPlaylistTracksForQueueAction } from "./api/queueTracks";
import { playlistActions, toPlaylistTrackInput } from "./playlistActions";
import { failure, fakeApi, type FakeApi } from "@/testing/fakeApi";

let api: FakeApi;

beforeEach(() => {
  api = fakeApi({});
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("input the actions refuse without a request", () => {
  it.each([
    ["toggleLikedTrack with an empty id", () => toggleLikedTrack("")],
    ["toggleLikedTrack with no id", () => toggleLikedTrack({} as { trackId: string })],
    ["createPlaylistAction with spaces only", () => playlistActions.createPlaylistAction({ name: "   " })],
    ["renamePlaylistAction without an id", () => playlistActions.renamePlaylistAction({ playlistId: undefined as never, name: "x" })],
    ["addTrackToPlaylistAction without a track", () => playlistActions.addTrackToPlaylistAction({ playlistId: "p1", track: null as never })],
    ["toggleSavedPlaylist with a number", () => playlistActions.toggleSavedPlaylist({ playlistId: 7 as never })],
  ])("%s answers invalid_input", async (_, run) => {
    expect(await run()).toEqual({ ok: false, reason: "invalid_input" });
    expect(api.requests).toEqual([]);
  });

  it("getPlaylistTracksForQueueAction with blanks only answers no tracks", async () => {
    expect(await getPlaylistTracksForQueueAction("   ")).toEqual([]);
    expect(api.requests).toEqual([]);
  });
});

describe("failure reasons", () => {
  const run = {
    like: () => toggleLikedTrack({ trackId: "t1" }),
    create: () => playlistActions.createPlaylistAction({ name: "Mix" }),
    rename: () => playlistActions.renamePlaylistAction({ playlistId: "p1", name: "Mix" }),
    visibility: () => playlistActions.updatePlaylistVisibility({ playlistId: "p1", visibility: "private" }),
    save: () => playlistActions.toggleSavedPlaylist({ playlistId: "p1" }),
  };
  const routeOf = {
    like: "POST /api/v1/library/likes",
    create: "POST /api/v1/playlists",
    rename: "PATCH /api/v1/playlists/p1",
    visibility: "PATCH /api/v1/playlists/p1",
    save: "POST /api/v1/playlists/p1/save",
  };
  it.each([
    ["like", "forbidden", 403, "internal_error"],
    ["like", "rate_limited", 429, "rate_limited"],
    ["like", "not_found", 404, "not_found"],
    ["create", "conflict", 409, "duplicate_name"],
    ["rename", "conflict", 409, "duplicate_name"],
    ["rename", "forbidden", 403, "forbidden"],
    ["rename", "owner", 400, "internal_error"],
    ["visibility", "forbidden", 403, "internal_error"],
    ["visibility", "rate_limited", 429, "rate_limited"],
    ["save", "owner", 400, "owner"],
    ["save", "forbidden", 403, "internal_error"],
  ] as const)("%s answered %s (%i) gives %s", async (action, code, status, reason) => {
    api = fakeApi({ [routeOf[action]]: () => failure(code, status) });
    expect(await run[action]()).toEqual({ ok: false, reason });
  });
});

describe("requests and answers", () => {
  it("sends a cleared description as null and an untouched one not at all", async () => {
    api = fakeApi({ "PATCH /api/v1/playlists/p%201": () => jsonResponse({ version: null, visibility: null }) });
    expect(await playlistActions.renamePlaylistAction({ playlistId: "p 1", name: "Mix", description: null })).toEqual({
      ok: true,
      version: 0,
      trackCount: 0,
    });
    await playlistActions.renamePlaylistAction({ playlistId: "p 1", name: "Mix" });
    await playlistActions.renamePlaylistAction({ playlistId: "p 1", name: "Mix", description: "Summer" });
    expect(api.requests.map((request) => request.json)).toEqual([
      { name: "Mix", description: null },
      { name: "Mix" },
      { name: "Mix", description: "Summer" },
    ]);
  });

  it("answers the visibility the service chose, else the one asked for", async () => {
    let answer: unknown = { version: 4, visibility: "unlisted" };
    api = fakeApi({ "PATCH /api/v1/playlists/p1": () => jsonResponse(answer) });
    expect(await playlistActions.updatePlaylistVisibility({ playlistId: "p1", visibility: "private" })).toEqual({
      ok: true,
      visibility: "unlisted",
      version: 4,
    });
    answer = { version: null, visibility: null };
    expect(await playlistActions.updatePlaylistVisibility({ playlistId: "p1", visibility: "private" })).toEqual({
      ok: true,
      visibility: "private",
      version: 0,
    });
  });

  it.each([
    ["togglePinArtistAction", () => libraryActions.togglePinArtistAction({ artistId: "a/1", isPinned: true }), "PATCH /api/v1/library/artists/a%2F1", { isPinned: true }],
    ["toggleFolderPinAction", () => libraryActions.toggleFolderPinAction({ folderId: "f1", isPinned: false }), "PATCH /api/v1/library/folders/f1", { isPinned: false }],
    ["removePlaylistFromFolderAction", () => libraryActions.removePlaylistFromFolderAction({ playlistId: "p1", folderId: "f1" }), "DELETE /api/v1/library/folders/f1/playlists", { playlistId: "p1" }],
    ["toggleTasteProfileAction", () => libraryActions.toggleTasteProfileAction({ playlistId: "p1", excludeFromTaste: true }), "PATCH /api/v1/playlists/p1", { excludeFromTaste: true }],
    ["updateSidebarOrderAction", () => libraryActions.updateSidebarOrderAction(["b", "a"]), "PUT /api/v1/library/sidebar-order", { order: ["b", "a"] }],
  ] as const)("%s sends its one request and answers {ok}", async (_, run, key, body) => {
    // Fits both answer shapes: {ok: true} and a playlist update.
    api = fakeApi({ [key]: () => jsonResponse({ ok: true, version: 1, visibility: null }) });
    expect(await run()).toEqual({ ok: true });
    expect(api.requests.map((request) => [`${request.method} ${request.path}`, request.json])).toEqual([[key, body]]);

    api = fakeApi({ [key]: () => failure("internal_error", 500) });
    expect(await run()).toEqual({ ok: false });
  });

  it("reads empty on failure instead of throwing", async () => {
    api = fakeApi({
      "GET /api/v1/library/liked": () => failure("internal_error", 500),
      "GET /api/v1/albums/al1": () => failure("not_found", 404),
      "POST /api/v1/library/likes/batch": () => failure("internal_error", 500),
    });
    expect(await libraryActions.getLikedTracksAction()).toEqual([]);
    expect(await libraryActions.getAlbumTracksAction("al1")).toEqual([]);
    expect(await libraryActions.checkIfLikedBatch(["t1"])).toEqual(new Map());
  });

  it("turns a track into the playlist form: the id after its last colon, artists joined", () => {
    const track = trackView("jiosaavn:abc:xyz", { artists: [{ id: "1", name: "A" }, { id: "2", name: "B" }], durationMs: 1000 });
    expect(toPlaylistTrackInput(track)).toMatchObject({ providerTrackId: "xyz", artistNames: "A, B", durationMs: 1000 });
    expect(toPlaylistTrackInput({ ...track, id: "plain", artists: [] })).toMatchObject({ providerTrackId: "plain", artistNames: "" });
  });
});

describe("the reads a write makes stale", () => {
  // One cached read per key a write may touch; a success marks exactly the ones whose data it changed.
  const reads = {
    lists: libraryKeys.all,
    smartFolders: libraryKeys.smartFolders(),
    liked: libraryKeys.liked(),
    changedPlaylist: libraryKeys.playlist("p1"),
    otherPlaylist: libraryKeys.playlist("p2"),
    home: ["browse", "home"],
    artistPage: browseArtistKey("a1"),
    otherArtistPage: browseArtistKey("a2"),
  } as const;
  type Read = keyof typeof reads;

  beforeEach(() => {
    queryClient.clear();
    for (const key of Object.values(reads)) queryClient.setQueryData(key, { cached: true });
  });
  afterEach(() => queryClient.clear());

  const libraryAnswer = { playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 7, sidebarOrder: null };
  const stale = () => (Object.keys(reads) as Read[]).filter((read) => queryClient.getQueryState(reads[read])?.isInvalidated);

  it.each<[string, string, unknown, () => Promise<{ ok: boolean }>, Read[]]>([
    ["a like", "POST /api/v1/library/likes", { isLiked: true }, () => toggleLikedTrack("t1"), ["liked"]],
    ["a follow", "POST /api/v1/library/artists/follow", { isFollowing: true }, () => libraryActions.toggleFollowArtistAction({ artistId: "a1", artistName: "A", imageUrl: null, isFollowing: false }), ["lists", "artistPage"]],
    ["a follow by a prefixed id", "POST /api/v1/library/artists/follow", { isFollowing: false }, () => libraryActions.toggleFollowArtistAction({ artistId: "tarvello:artist:a1", artistName: "A", imageUrl: null, isFollowing: true }), ["lists", "artistPage"]],
    ["a new playlist", "POST /api/v1/playlists", { id: "p9" }, () => playlistActions.createPlaylistAction({ name: "Mix" }), ["lists", "smartFolders"]],
    ["a copy", "POST /api/v1/playlists/p1/copy", { id: "p9", trackCount: 3 }, () => playlistActions.copyPlaylistAction({ playlistId: "p1" }), ["lists", "smartFolders"]],
    ["a song added", "POST /api/v1/playlists/p1/tracks", { version: 2, trackCount: 3 }, () => playlistActions.addTrackToPlaylistAction({ playlistId: "p1", track: toPlaylistTrackInput(trackView("t1")) }), ["lists", "smartFolders", "changedPlaylist"]],
    ["a song removed", "DELETE /api/v1/playlists/p1/tracks", { version: 2, trackCount: 1 }, () => playlistActions.removeTrackFromPlaylistAction({ playlistId: "p1", playlistTrackId: "e1" }), ["lists", "smartFolders", "changedPlaylist"]],
    ["a rename", "PATCH /api/v1/playlists/p1", { version: 2, visibility: null }, () => playlistActions.renamePlaylistAction({ playlistId: "p1", name: "Mix" }), ["lists", "changedPlaylist"]],
    ["a playlist pin", "PATCH /api/v1/playlists/p1", { version: 2, visibility: null }, () => libraryActions.togglePlaylistPinAction({ playlistId: "p1", isPinned: true }), ["lists"]],
    ["a taste exclusion", "PATCH /api/v1/playlists/p1", { version: 2, visibility: null }, () => libraryActions.toggleTasteProfileAction({ playlistId: "p1", excludeFromTaste: true }), ["lists"]],
    ["a folder pin", "PATCH /api/v1/library/folders/f1", { ok: true }, () => libraryActions.toggleFolderPinAction({ folderId: "f1", isPinned: true }), ["lists"]],
    ["an artist pin", "PATCH /api/v1/library/artists/a1", { ok: true }, () => libraryActions.togglePinArtistAction({ artistId: "a1", isPinned: true }), ["lists"]],
    ["the side bar's order", "PUT /api/v1/library/sidebar-order", { ok: true }, () => libraryActions.updateSidebarOrderAction(["p1", "f1"]), ["lists"]],
    ["an album saved", "POST /api/v1/library/albums/save", { isSaved: true }, () => libraryActions.toggleAlbumSaveAction({ albumId: "al1", albumTitle: "A", artworkUrl: null, isSaved: false }), ["lists"]],
    ["an album removed", "POST /api/v1/library/albums/save", { isSaved: false }, () => libraryActions.toggleAlbumSaveAction({ albumId: "al1", albumTitle: "A", artworkUrl: null, isSaved: true }), ["lists"]],
  ])("%s marks only the reads it changed", async (_, route, answer, run, expected) => {
    api = fakeApi({ [route]: () => jsonResponse(answer), "GET /api/v1/library": () => failure("internal_error", 500) });
    expect((await run()).ok).toBe(true);
    expect(stale()).toEqual(expected);
  });

  it("a pin or a new order marks the lists without reading them while the library is on screen", async () => {
    // A read answering before a second pin or move is taken would put the first order back.
    api = fakeApi({ "PUT /api/v1/library/sidebar-order": () => jsonResponse({ ok: true }) });
    const observer = new QueryObserver(queryClient, { queryKey: libraryKeys.all, queryFn: () => ({ cached: true }), staleTime: Infinity });
    const stop = observer.subscribe(() => undefined);
    try {
      expect((await libraryActions.updateSidebarOrderAction(["p1"])).ok).toBe(true);
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(stale()).toEqual(["lists"]);
      expect(observer.getCurrentResult().isFetching).toBe(false);
    } finally {
      stop();
    }
  });

  it.each<[string, string, unknown, () => Promise<unknown>]>([
    ["a new playlist", "POST /api/v1/playlists", { id: "p9" }, () => createNextPlaylist({ push: () => undefined })],
    ["a playlist moved into a folder", "POST /api/v1/library/folders/f1/playlists", { ok: true }, () => movePlaylistToFolder("p1", { id: "f1", name: "Trips" })],
    ["a song removed", "DELETE /api/v1/playlists/p1/tracks", { version: 2, trackCount: 1 }, () => playlistActions.removeTrackFromPlaylistAction({ playlistId: "p1", playlistTrackId: "e1" })],
  ])("%s reads the lists once while the library is on screen", async (_, route, answer, run) => {
    api = fakeApi({ [route]: () => jsonResponse(answer), "GET /api/v1/library": () => jsonResponse(libraryAnswer) });
    queryClient.setQueryData(libraryKeys.all, libraryAnswer);
    const observer = new QueryObserver(queryClient, libraryQuery);
    const stop = observer.subscribe(() => undefined);
    try {
      await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));
      const before = api.calls("GET /api/v1/library").length;
      await run();
      await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));
      expect(api.calls("GET /api/v1/library").length - before).toBe(1);
      expect(observer.getCurrentResult().data).toEqual(libraryAnswer);
    } finally {
      stop();
    }
  });

  it.each<[string, string, unknown, () => Promise<unknown>]>([
    ["a song added to a playlist", "POST /api/v1/playlists/p1/tracks", { version: 2, trackCount: 11 }, () => playlistActions.addTrackToPlaylistAction({ playlistId: "p1", track: toPlaylistTrackInput(trackView("t1")) })],
    ["an album saved", "POST /api/v1/library/albums/save", { isSaved: true }, () => libraryActions.toggleAlbumSaveAction({ albumId: "al1", albumTitle: "A", artworkUrl: null, isSaved: false })],
  ])("%s reads the lists again with no screen showing them, for the side bar and the kept copy", async (_, route, answer, run) => {
    const after = { ...libraryAnswer, albums: [{ id: "al1", title: "A", artworkUrl: null, savedAt: "2026-01-01T00:00:00Z" }] };
    queryClient.removeQueries({ queryKey: libraryKeys.all, exact: true });
    // Read once before, as the side bar does, with nobody observing the query since.
    api = fakeApi({ [route]: () => jsonResponse(answer), "GET /api/v1/library": () => jsonResponse(libraryAnswer) });
    await queryClient.fetchQuery(libraryQuery);
    api = fakeApi({ [route]: () => jsonResponse(answer), "GET /api/v1/library": () => jsonResponse(after) });
    await run();
    await vi.waitFor(() => expect(queryClient.getQueryData(libraryKeys.all)).toEqual(after));
    expect(api.calls("GET /api/v1/library")).toHaveLength(1);
  });

  it("a refused write marks nothing", async () => {
    api = fakeApi({ "DELETE /api/v1/playlists/p1/tracks": () => failure("forbidden", 403) });
    expect((await playlistActions.removeTrackFromPlaylistAction({ playlistId: "p1", playlistTrackId: "e1" })).ok).toBe(false);
    expect(stale()).toEqual([]);
  });
});

describe("a playlist moved into or out of a folder", () => {
  // A right-to-left name ending in punctuation: set apart, it keeps its "!" and leaves the words around it in their order.
  const folder = { id: "f1", name: "טיולים!" };
  const set = "\u2068טיולים!\u2069";
  it.each([
    ["moved in", "POST", () => movePlaylistToFolder("p1", folder), `Moved to ${set}`, `Couldn't move it to ${set}. Try again.`],
    ["taken out", "DELETE", () => removePlaylistFromFolder("p1", folder), `Removed from ${set}`, `Couldn't remove it from ${set}. Try again.`],
  ] as const)("names the folder set apart in its sentence, %s or not", async (_, method, run, done, refused) => {
    const route = `${method} /api/v1/library/folders/f1/playlists`;
    api = fakeApi({ [route]: () => jsonResponse({ ok: true }), "GET /api/v1/library": () => jsonResponse({ playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 0, sidebarOrder: null }) });
    expect(await run()).toBe(true);
    expect(useUIStore.getState().toast).toMatchObject({ message: done, variant: "success" });
    api = fakeApi({ [route]: () => failure("internal_error", 500) });
    expect(await run()).toBe(false);
    expect(useUIStore.getState().toast).toMatchObject({ message: refused, variant: "error" });
  });
});
