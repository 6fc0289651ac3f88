import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads, queryClient } from "@/api";
import { failure, fakeApi, okResponse, type FakeApi, type Route } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import type { LibraryListSource } from "../libraryList";
import { initialLibraryState, useLibraryStore, type LibraryPlaylistEntry } from "../libraryStore";
import { orderFailedMessage, saveSidebarOrder } from "../libraryChanges";
import { renderLibrary, resetToasts, shownToast } from "@/testing/library";
import { LibrarySidebarPanel } from "./LibrarySidebarPanel";
import { reorderedSidebarOrder, sidebarEntries } from "./sidebarList";

const playlist = (id: string, name: string, change: Partial<LibraryPlaylistEntry> = {}): LibraryPlaylistEntry => ({
  id,
  name,
  description: null,
  artworkUrl: null,
  trackCount: 2,
  isCollaborative: false,
  isOwned: true,
  isPinned: false,
  excludeFromTaste: false,
  visibility: "public",
  ...change,
});

const source = (change: Partial<LibraryListSource> = {}): LibraryListSource => ({
  playlists: [],
  folders: [],
  albums: [],
  artists: [],
  sidebarOrder: null,
  ...change,
});

describe("the side bar's list", () => {
  const mixed = source({
    playlists: [playlist("A", "Alpha"), playlist("B", "Beta"), playlist("C", "Gamma")],
    albums: [{ id: "X", title: "Xylo", artworkUrl: null, savedAt: "2024-01-01" }],
    artists: [{ id: "r1", name: "Ray", imageUrl: null, isPinned: false }],
    sidebarOrder: ["A", "X", "B", "artist:r1", "C"],
  });

  it("moves a dragged entry within the whole stored order, so kinds a filter hides keep their places", () => {
    // Shown under "playlists": A, B, C. C dropped on A.
    expect(reorderedSidebarOrder(mixed, "C", "A")).toEqual(["C", "A", "X", "B", "artist:r1"]);
    expect(reorderedSidebarOrder(mixed, "A", "artist:r1")).toEqual(["X", "B", "artist:r1", "A", "C"]);
  });

  it("refuses pinned entries and unknown ids", () => {
    const pinned = source({ ...mixed, playlists: [playlist("A", "Alpha", { isPinned: true }), playlist("B", "Beta")] });
    expect(reorderedSidebarOrder(pinned, "A", "B")).toBeNull();
    expect(reorderedSidebarOrder(mixed, "nope", "A")).toBeNull();
  });

  it.each([
    ["all", "", true],
    ["playlists", "", true],
    ["albums", "", false],
    ["all", " LIKED ", true],
    ["all", "alpha", false],
  ])("filter %s with search %j lists Liked Songs first: %s", (filter, searchQuery, listed) => {
    const entries = sidebarEntries({ ...mixed, filter, searchQuery, sortMode: "custom" });
    expect(entries[0]?.id === "liked-songs").toBe(listed);
  });
});

const snapshot = {
  playlists: [
    playlist("p-mine", "Mine", { visibility: "public" }),
    playlist("p-saved", "Saved One", { isOwned: false }),
  ],
  folders: [{ id: "f1", name: "Road", isPinned: false, playlistIds: [] }],
  albums: [{ id: "al1", title: "Kept Album", artworkUrl: null, savedAt: "2024-01-01" }],
  artists: [],
  likedTracksCount: 3,
  sidebarOrder: null,
};

let api: FakeApi | undefined;
let library = snapshot;
const serve = (routes: Record<string, Route> = {}) => {
  api = fakeApi({ "GET /api/v1/library": () => jsonResponse(library), ...routes });
};

beforeEach(() => {
  clearDedupedReads();
  resetToasts();
  useLibraryStore.setState(initialLibraryState);
  library = snapshot;
});

afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  vi.unstubAllGlobals();
});

async function showSidebar() {
  renderLibrary(<LibrarySidebarPanel />, "/home");
  return screen.findByRole("list", { name: "Your Library entries" });
}

function openMenu(list: HTMLElement, name: RegExp | string) {
  fireEvent.contextMenu(within(list).getByRole("link", { name }));
  return screen.getByRole("menu");
}

const menuLabels = (menu: HTMLElement) => within(menu).queryAllByRole("menuitem").map((item) => item.textContent);

describe("LibrarySidebar", () => {
  it("lists Liked Songs first with its count, and its menu only queues its songs", async () => {
    serve({ "GET /api/v1/library/liked": () => jsonResponse({ entries: [], totalDurationMs: 0 }) });
    const list = await showSidebar();
    const links = within(list).getAllByRole("link");
    expect(links[0]).toHaveAttribute("href", "/liked");
    expect(links[0]).toHaveTextContent("Playlist • 3 songs");
    // Liked Songs cannot move, yet it is a working link: never announced as disabled or sortable.
    expect(links[0]).not.toHaveAttribute("aria-disabled");
    expect(links[0]).not.toHaveAttribute("aria-roledescription");
    const movable = within(list).getByRole("link", { name: /Mine/ });
    expect(movable).toHaveAttribute("aria-roledescription", "sortable");
    expect(movable).not.toHaveAttribute("aria-disabled");
    const menu = openMenu(list, /Liked Songs/);
    expect(menuLabels(menu)).toEqual(["Add to queue"]);
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Add to queue" }));
    await waitFor(() => expect(api!.calls("GET /api/v1/library/liked")).toHaveLength(1));
  });

  // Offline or with a failing service, the side bar keeps the library it had, or the one
  // loaded before (kept from the previous run), rather than an empty list.
  it.each([
    { fault: "a 500", reply: () => failure("internal_error", 500) },
    { fault: "no connection", reply: () => Promise.reject(new TypeError("Load failed")) },
  ])("keeps showing the library after $fault on its read", async ({ reply }) => {
    for (const shown of ["kept from the last run", "already on screen"]) {
      clearDedupedReads();
      queryClient.clear();
      useLibraryStore.setState(initialLibraryState);
      // The start-up cache puts the kept library back with the time it was read.
      if (shown === "kept from the last run") queryClient.setQueryData(["library"], snapshot, { updatedAt: Date.now() - 60 * 60_000 });
      else useLibraryStore.getState().setSnapshot(snapshot);
      serve({ "GET /api/v1/library": reply });
      const view = renderLibrary(<LibrarySidebarPanel />, "/home");
      const list = await screen.findByRole("list", { name: "Your Library entries" });
      await waitFor(() => expect(api!.calls("GET /api/v1/library").length).toBeGreaterThan(0));
      await act(async () => undefined);
      expect(within(list).getByRole("link", { name: /Saved One/ }), shown).toBeInTheDocument();
      expect(within(list).getByRole("link", { name: /Liked Songs/ }), shown).toHaveTextContent("3 songs");
      view.unmount();
    }
    queryClient.clear();
  });

  it("offers Remove from library only for a saved playlist the user does not own, and unsaves it", async () => {
    serve({
      "POST /api/v1/playlists/p-saved/save": () => {
        library = { ...snapshot, playlists: snapshot.playlists.filter((entry) => entry.id !== "p-saved") };
        return jsonResponse({ isSaved: false, followerCount: 0 });
      },
    });
    const list = await showSidebar();
    expect(menuLabels(openMenu(list, /Mine/))).not.toContain("Remove from library");
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    const menu = openMenu(list, /Saved One/);
    expect(menuLabels(menu)).not.toContain("Make private");
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Remove from library" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Removed from Your Library", variant: "success" }));
    expect(useLibraryStore.getState().playlists.map((entry) => entry.id)).toEqual(["p-mine"]);
  });

  // Each change shows at once; a refusal puts it back and says so.
  it.each([
    {
      change: "folder pin",
      entry: /Road/,
      item: "Pin folder",
      route: "PATCH /api/v1/library/folders/f1",
      read: () => useLibraryStore.getState().folders[0]?.isPinned,
      before: false,
      message: "Couldn't update the pin. Try again.",
    },
    {
      change: "visibility",
      entry: /Mine/,
      item: "Make private",
      route: "PATCH /api/v1/playlists/p-mine",
      read: () => useLibraryStore.getState().playlists[0]?.visibility,
      before: "public",
      message: "Couldn't change who can see this playlist. Try again.",
    },
    {
      change: "taste profile",
      entry: /Mine/,
      item: "Exclude from taste profile",
      route: "PATCH /api/v1/playlists/p-mine",
      read: () => useLibraryStore.getState().playlists[0]?.excludeFromTaste,
      before: false,
      message: "Couldn't update your taste profile. Try again.",
    },
    {
      change: "album removal",
      entry: /Kept Album/,
      item: "Remove from library",
      route: "POST /api/v1/library/albums/save",
      read: () => useLibraryStore.getState().albums.length,
      before: 1,
      message: "Couldn't update Your Library. Try again in a moment.",
    },
  ])("a refused $change is undone with an error toast", async ({ entry, item, route, read, before, message }) => {
    let answer!: (response: Response) => void;
    serve({ [route]: () => new Promise<Response>((resolve) => (answer = resolve)) });
    const list = await showSidebar();
    fireEvent.click(within(openMenu(list, entry)).getByRole("menuitem", { name: item }));
    await waitFor(() => expect(read()).not.toEqual(before));
    expect(shownToast()).toBeNull();
    await act(async () => answer(failure("internal_error", 500)));
    await waitFor(() => expect(shownToast()).toEqual({ message, variant: "error" }));
    expect(read()).toEqual(before);
  });

  it("toasts a pin only once the service took it", async () => {
    serve({ "PATCH /api/v1/library/folders/f1": () => okResponse() });
    const list = await showSidebar();
    fireEvent.click(within(openMenu(list, /Road/)).getByRole("menuitem", { name: "Pin folder" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Pinned to Library", variant: "success" }));
    expect(api!.calls("PATCH /api/v1/library/folders/f1")[0]?.json).toEqual({ isPinned: true });
  });

  it("pressing the active chip returns to all; collapsing hides the chips and names", async () => {
    serve();
    const list = await showSidebar();
    fireEvent.click(screen.getByRole("button", { name: "Albums" }));
    expect(within(list).getAllByRole("link").map((link) => link.textContent)).toEqual(["Kept AlbumAlbum"]);
    fireEvent.click(screen.getByRole("button", { name: "Albums" }));
    expect(useLibraryStore.getState().filter).toBe("all");
    fireEvent.click(screen.getByRole("button", { name: "Collapse Your Library" }));
    expect(screen.queryByRole("toolbar", { name: "Filter Your Library" })).toBeNull();
    expect(within(screen.getByRole("list", { name: "Your Library entries" })).getByRole("link", { name: "Mine" }).textContent).toBe("");
  });

  it("a side bar narrower than 150 px keeps no chips or search row", async () => {
    serve();
    const observers = new Map<Element, ResizeObserverCallback>();
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private callback: ResizeObserverCallback) {}
        observe(target: Element) {
          observers.set(target, this.callback);
        }
        unobserve() {}
        disconnect() {}
      },
    );
    await showSidebar();
    expect(screen.getByRole("toolbar", { name: "Filter Your Library" })).toBeInTheDocument();
    const report = observers.get(screen.getByRole("navigation", { name: "Your Library" }));
    act(() => report?.([{ contentRect: { width: 140 } } as ResizeObserverEntry], {} as ResizeObserver));
    expect(screen.queryByRole("toolbar", { name: "Filter Your Library" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Search in Your Library" })).toBeNull();
  });

  it("a search that finds nothing says so and can be cleared", async () => {
    serve();
    await showSidebar();
    fireEvent.click(screen.getByRole("button", { name: "Search in Your Library" }));
    const field = screen.getByRole("searchbox", { name: "Search in Your Library" });
    expect(field).toHaveFocus();
    fireEvent.change(field, { target: { value: "  zzz " } });
    expect(screen.getByText("Nothing in Your Library matches “zzz”.")).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole("button", { name: "Clear search" }).at(-1)!);
    expect(useLibraryStore.getState().searchQuery).toBe("");
    expect(await screen.findByRole("list", { name: "Your Library entries" })).toBeInTheDocument();
  });
});

describe("saving the side bar's order", () => {
  const stored = ["p-mine", "f1"];
  const moved = ["f1", "p-mine"];
  const later = ["al1", "f1", "p-mine"];

  it.each([
    { answer: "taken", status: 200, laterMove: false, kept: moved, toast: null },
    { answer: "refused", status: 500, laterMove: false, kept: stored, toast: { message: orderFailedMessage, variant: "error" } },
    { answer: "refused after a later move", status: 500, laterMove: true, kept: later, toast: { message: orderFailedMessage, variant: "error" } },
  ])("shows the new order at once; $answer → $kept", async ({ status, laterMove, kept, toast }) => {
    let answer!: (response: Response) => void;
    serve({ "PUT /api/v1/library/sidebar-order": () => new Promise<Response>((resolve) => (answer = resolve)) });
    useLibraryStore.setState({ sidebarOrder: stored });
    const saving = saveSidebarOrder(moved);
    expect(useLibraryStore.getState().sidebarOrder).toEqual(moved);
    await waitFor(() => expect(api!.calls("PUT /api/v1/library/sidebar-order")).toHaveLength(1));
    expect(api!.calls("PUT /api/v1/library/sidebar-order")[0]?.json).toEqual({ order: moved });
    if (laterMove) useLibraryStore.getState().setSidebarOrder(later);
    answer(status === 200 ? okResponse() : failure("internal_error", status));
    expect(await saving).toBe(status === 200);
    expect(useLibraryStore.getState().sidebarOrder).toEqual(kept);
    expect(shownToast()).toEqual(toast);
  });
});
