import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { clearDedupedReads } from "@/api";
import { failure, fakeApi, type FakeApi, type Route as ApiRoute } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { initialLibraryState, useLibraryStore, type LibraryPlaylistEntry } from "../libraryStore";
import { probe, renderLibrary, resetToasts, shownToast } from "@/testing/library";
import { FolderScreen, LibraryScreen, pinnedFirstByName } from "./LibraryScreen";

const playlist = (id: string, name: string, change: Partial<LibraryPlaylistEntry> = {}): LibraryPlaylistEntry => ({
  id,
  name,
  description: null,
  artworkUrl: null,
  trackCount: 1,
  isCollaborative: false,
  isOwned: true,
  isPinned: false,
  excludeFromTaste: false,
  visibility: "public",
  ...change,
});

const library = {
  playlists: [playlist("p1", "Zed"), playlist("p2", "Alpha", { isOwned: false }), playlist("p3", "Mid", { isPinned: true, isCollaborative: true, trackCount: 4 })],
  folders: [{ id: "f1", name: "Road", isPinned: false, playlistIds: ["p2", "p1"] }],
  albums: [{ id: "al1", title: "Kept", artworkUrl: null, savedAt: "2024-01-01" }],
  artists: [{ id: "ar1", name: "Ray", imageUrl: null, isPinned: false }],
  likedTracksCount: 1,
  sidebarOrder: null,
};

const group = (key: string, playlistIds: string[]) => ({ key, label: key, dimension: "genre", playlistIds, artworkUrls: [] });
const smartFolders = (change: object = {}) => ({ genre: [group("Rock", ["p1", "p2"]), group("Jazz", ["p3"])], language: [], mood: [group("Calm", ["p3"])], artist: [], playlistCount: 3, ...change });

let api: FakeApi | undefined;
const serve = (routes: Record<string, ApiRoute> = {}) => {
  api = fakeApi({
    "GET /api/v1/library": () => jsonResponse(library),
    "GET /api/v1/library/smart-folders": () => jsonResponse(smartFolders()),
    ...routes,
  });
};

beforeEach(() => {
  clearDedupedReads();
  resetToasts();
  useLibraryStore.setState(initialLibraryState);
});

afterEach(() => expect(api?.unhandled ?? []).toEqual([]));

const sectionNames = () => screen.queryAllByRole("region").map((region) => region.getAttribute("aria-label"));

describe("pinnedFirstByName", () => {
  it("puts the pinned first, then sorts by name, keeping equal entries in order", () => {
    const list = [
      { name: "b", isPinned: false, n: 1 },
      { name: "a", isPinned: false, n: 2 },
      { name: "z", isPinned: true, n: 3 },
      { name: "a", isPinned: false, n: 4 },
    ];
    expect(pinnedFirstByName(list).map((entry) => entry.n)).toEqual([3, 2, 4, 1]);
  });
});

describe("LibraryScreen", () => {
  it("counts the library and shows every section, playlists pinned first with their subtitles", async () => {
    serve();
    renderLibrary(<LibraryScreen />, "/library");
    expect(await screen.findByText("6 saved · 1 liked song")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: /Liked Songs/ })).toHaveTextContent("1 song");
    const playlists = within(screen.getByRole("region", { name: "Playlists" }));
    expect(playlists.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      expect.stringContaining("Collaborative · 4 songs"),
      expect.stringContaining("Shared · 1 song"),
      expect.stringContaining("By you · 1 song"),
    ]);
    await screen.findByRole("region", { name: "Smart folders" });
    expect(sectionNames()).toEqual(["Playlists", "Smart folders", "Folders", "Saved albums", "Following"]);
  });

  it("the folders filter keeps the smart folders and folders only; pressing it again returns to all", async () => {
    serve();
    renderLibrary(<LibraryScreen />, "/library");
    fireEvent.click(await screen.findByRole("button", { name: "Folders" }));
    await screen.findByRole("region", { name: "Smart folders" });
    expect(sectionNames()).toEqual(["Smart folders", "Folders"]);
    expect(screen.queryByRole("link", { name: /Liked Songs/ })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Folders" }));
    expect(sectionNames()).toHaveLength(5);
  });

  it.each([
    ["a library of one playlist", () => jsonResponse(smartFolders({ playlistCount: 1 }))],
    ["a failed load", () => failure("internal_error", 500)],
  ])("leaves smart folders out for %s", async (_case, answer) => {
    serve({ "GET /api/v1/library/smart-folders": answer });
    renderLibrary(<LibraryScreen />, "/library");
    await screen.findByRole("region", { name: "Playlists" });
    await waitFor(() => expect(api!.calls("GET /api/v1/library/smart-folders")).toHaveLength(1));
    await waitFor(() => expect(screen.queryByRole("region", { name: "Smart folders" })).toBeNull());
  });

  it("a dimension whose groups hold one playlist each lists them but cannot be organized", async () => {
    serve();
    renderLibrary(<LibraryScreen />, "/library");
    const smart = within(await screen.findByRole("region", { name: "Smart folders" }));
    await smart.findByRole("button", { name: /Rock/ });
    expect(smart.getByRole("button", { name: "Auto-organize" })).toBeEnabled();
    fireEvent.click(smart.getByRole("tab", { name: /Mood/ }));
    expect(smart.getByRole("button", { name: /Calm/ })).toBeInTheDocument();
    expect(smart.getByRole("button", { name: "Auto-organize" })).toBeDisabled();
    fireEvent.click(smart.getByRole("tab", { name: /Language/ }));
    expect(smart.getByText("No playlist leans clearly towards one language yet.")).toBeInTheDocument();
  });

  it("opens a group's playlists, naming those the store does not hold 'Playlist'", async () => {
    serve();
    useLibraryStore.setState({ playlists: [playlist("p1", "Zed", { trackCount: 7 })] });
    renderLibrary(<LibraryScreen />, "/library");
    const smart = within(await screen.findByRole("region", { name: "Smart folders" }));
    fireEvent.click(await smart.findByRole("button", { name: /Rock/ }));
    const open = within(smart.getByRole("list", { name: "Rock" }));
    expect(open.getAllByRole("link").map((link) => link.textContent)).toEqual(["Zed7 songs", "PlaylistSaved playlist"]);
  });

  it.each([
    ["files the groups and reloads the library", () => jsonResponse({ folders: [{ id: "n1", name: "Rock", added: 2 }] }), { message: "1 folder ready, 2 playlists filed", variant: "success" }],
    ["says a failure", () => failure("internal_error", 500), { message: "Could not organize your library", variant: "error" }],
  ])("auto-organize %s", async (_case, answer, toast) => {
    serve({ "POST /api/v1/library/auto-organize": answer });
    renderLibrary(<LibraryScreen />, "/library");
    const smart = within(await screen.findByRole("region", { name: "Smart folders" }));
    await smart.findByRole("button", { name: /Rock/ });
    fireEvent.click(smart.getByRole("button", { name: "Auto-organize" }));
    const dialog = within(screen.getByRole("dialog", { name: "Auto-organize by genre" }));
    expect(dialog.getByText("Rock")).toBeInTheDocument();
    expect(dialog.queryByText("Jazz")).toBeNull();
    fireEvent.click(dialog.getByRole("button", { name: "Create 1 folder" }));
    await waitFor(() => expect(shownToast()).toEqual(toast));
    expect(api!.calls("POST /api/v1/library/auto-organize")[0]?.json).toEqual({ dimension: "genre" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("creates the next free playlist name and opens it", async () => {
    serve({ "POST /api/v1/playlists": () => jsonResponse({ id: "new-1" }) });
    useLibraryStore.setState({ playlists: [playlist("a", "Zed"), playlist("b", "My Playlist #3")] });
    renderLibrary(<LibraryScreen />, "/library");
    fireEvent.click(await screen.findByRole("button", { name: "Create" }));
    fireEvent.click(screen.getByRole("menuitem", { name: /Playlist/ }));
    await waitFor(() => expect(probe.location).toBe("/playlist/new-1"));
    expect(api!.calls("POST /api/v1/playlists")[0]?.json).toEqual({ name: "My Playlist #4" });
    expect(shownToast()).toEqual({ message: "Playlist added to your library", variant: "success" });
  });

  it("shows the error panel when the library cannot be read", async () => {
    serve({ "GET /api/v1/library": () => failure("internal_error", 500, "The library is resting") });
    renderLibrary(<LibraryScreen />, "/library");
    expect(await screen.findByText("The library is resting")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Try again" })).toBeInTheDocument();
  });
});

describe("FolderScreen", () => {
  const showFolder = (id: string) =>
    renderLibrary(
      <Routes>
        <Route path="/folder/:id" element={<FolderScreen />} />
      </Routes>,
      `/folder/${id}`,
    );

  it("lists the folder's playlists in the library's order", async () => {
    serve();
    showFolder("f1");
    expect(await screen.findByRole("heading", { name: "Road" })).toBeInTheDocument();
    const cards = within(screen.getByRole("region", { name: "Playlists" })).getAllByRole("listitem");
    expect(cards.map((card) => card.textContent)).toEqual([expect.stringContaining("Zed1 song"), expect.stringContaining("Alpha1 song")]);
  });

  it("an unknown folder reads 'Folder' with the empty message", async () => {
    serve();
    showFolder("nope");
    expect(await screen.findByRole("heading", { name: "Folder" })).toBeInTheDocument();
    expect(screen.getByText("Move playlists into this folder from the sidebar.")).toBeInTheDocument();
  });
});
