import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryClient } from "@/api";
import type { LibraryResponse } from "@/api/contracts";
import { failure, fakeApi } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { libraryKeys } from "./api/keys";
import { libraryQuery } from "./api/library";
import { initialLibraryState, reloadLibrary, useLibraryStore, type LibraryPlaylistEntry } from "./libraryStore";

const playlist = (id: string, name = id): LibraryPlaylistEntry => ({
  id,
  name,
  description: null,
  artworkUrl: null,
  trackCount: 0,
  isCollaborative: false,
  isOwned: true,
  isPinned: false,
  excludeFromTaste: false,
  visibility: "private",
});

const store = () => useLibraryStore.getState();

describe("library store", () => {
  beforeEach(() => useLibraryStore.setState(initialLibraryState));

  it.each([
    { name: "collapsing while expanded", start: { isExpanded: true }, act: () => store().setCollapsed(true), end: { isCollapsed: true, isExpanded: false } },
    { name: "expanding while collapsed", start: { isCollapsed: true }, act: () => store().setExpanded(true), end: { isCollapsed: false, isExpanded: true } },
    { name: "un-collapsing", start: { isCollapsed: true }, act: () => store().setCollapsed(false), end: { isCollapsed: false, isExpanded: false } },
    { name: "un-expanding", start: { isExpanded: true }, act: () => store().setExpanded(false), end: { isCollapsed: false, isExpanded: false } },
  ])("side bar size: $name", ({ start, act, end }) => {
    useLibraryStore.setState(start);
    act();
    expect({ isCollapsed: store().isCollapsed, isExpanded: store().isExpanded }).toEqual(end);
  });

  it("changes playlists optimistically until the next snapshot replaces them", () => {
    store().addPlaylist(playlist("a"));
    store().addPlaylist(playlist("b"));
    store().addPlaylist(playlist("a", "again"));
    expect(store().playlists.map((p) => p.name)).toEqual(["again", "b", "a"]);

    store().updatePlaylist("a", { name: "renamed" });
    store().updatePlaylist("unknown", { name: "x" });
    expect(store().playlists.map((p) => p.name)).toEqual(["renamed", "b", "renamed"]);

    store().removePlaylist("a");
    expect(store().playlists.map((p) => p.id)).toEqual(["b"]);

    store().setSnapshot({
      playlists: [playlist("s")],
      folders: [],
      albums: [],
      artists: [{ id: "r1", name: "Artist", imageUrl: null, isPinned: false }],
      likedTracksCount: 12,
      sidebarOrder: ["playlist:s"],
    });
    expect(store()).toMatchObject({ likedTracksCount: 12, sidebarOrder: ["playlist:s"] });
    expect(store().playlists.map((p) => p.id)).toEqual(["s"]);
  });

  it("follows and unfollows artists in front of the list", () => {
    store().addArtist({ id: "x", name: "X", imageUrl: null, isPinned: false });
    store().addArtist({ id: "y", name: "Y", imageUrl: null, isPinned: false });
    store().updateArtist("x", { isPinned: true });
    expect(store().artists).toEqual([
      { id: "y", name: "Y", imageUrl: null, isPinned: false },
      { id: "x", name: "X", imageUrl: null, isPinned: true },
    ]);
    store().removeArtist("y");
    expect(store().artists.map((a) => a.id)).toEqual(["x"]);
  });
});

describe("the store's lists follow the query cache's library", () => {
  const answer = (ids: string[], likedTracksCount = 0): LibraryResponse => ({
    playlists: ids.map((id) => playlist(id)),
    folders: [],
    albums: [],
    artists: [],
    likedTracksCount,
    sidebarOrder: null,
  });
  const shownIds = () => store().playlists.map((entry) => entry.id);

  beforeEach(() => {
    queryClient.clear();
    useLibraryStore.setState(initialLibraryState);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    queryClient.clear();
  });

  it("takes each answer the library's entry gets, and no other key's", () => {
    queryClient.setQueryData(libraryKeys.all, answer(["a"], 4));
    expect(shownIds()).toEqual(["a"]);
    expect(store().likedTracksCount).toBe(4);
    queryClient.setQueryData(libraryKeys.playlist("a"), answer(["b"]));
    expect(shownIds()).toEqual(["a"]);
  });

  it.each([
    { fault: "a 500", reply: () => failure("internal_error", 500) },
    { fault: "no connection", reply: () => Promise.reject(new TypeError("Load failed")) },
  ])("keeps the library after $fault on the screen's read", async ({ reply }) => {
    queryClient.setQueryData(libraryKeys.all, answer(["a"]));
    fakeApi({ "GET /api/v1/library": reply });
    await expect(queryClient.fetchQuery({ ...libraryQuery, retry: false, staleTime: 0 })).rejects.toThrow();
    expect(shownIds()).toEqual(["a"]);
    expect(queryClient.getQueryData(libraryKeys.all)).toEqual(answer(["a"]));
  });

  it("keeps the library when the entry is dropped (collected unobserved, or cleared)", () => {
    queryClient.setQueryData(libraryKeys.all, answer(["a"]));
    queryClient.removeQueries({ queryKey: libraryKeys.all });
    expect(shownIds()).toEqual(["a"]);
  });

  it("an optimistic edit stands until the next answer replaces it", async () => {
    queryClient.setQueryData(libraryKeys.all, answer(["a"]));
    store().addPlaylist(playlist("new"));
    expect(shownIds()).toEqual(["new", "a"]);
    fakeApi({ "GET /api/v1/library": () => jsonResponse(answer(["a", "new"])) });
    await reloadLibrary();
    expect(shownIds()).toEqual(["a", "new"]);
  });
});
