import { beforeEach, describe, expect, it } from "vitest";
import { initialLibraryState, useLibraryStore, type LibraryPlaylistEntry } from "./libraryStore";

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
