import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads } from "@/api";
import { jsonResponse } from "@/testing/fetch";
import { initialLibraryState, useLibraryStore } from "../libraryStore";
import { failure, fakeApi, okResponse, type FakeApi, type Route } from "@/testing/fakeApi";
import { probe, renderLibrary, resetToasts, shownToast } from "@/testing/library";
import { CreateFolderDialog, DeletePlaylistDialog, EditPlaylistDialog } from "./LibraryDialogs";
import { SidebarNav } from "./SidebarNav";

const snapshot = (change: object = {}) => ({
  playlists: [],
  folders: [{ id: "f-new", name: "Road", isPinned: false, playlistIds: [] }],
  albums: [],
  artists: [],
  likedTracksCount: 0,
  sidebarOrder: null,
  ...change,
});

let api: FakeApi;
const serve = (routes: Record<string, Route>) => {
  api = fakeApi({ "GET /api/v1/library": () => jsonResponse(snapshot()), ...routes });
};

beforeEach(() => {
  clearDedupedReads();
  resetToasts();
  useLibraryStore.setState(initialLibraryState);
  serve({});
});

afterEach(() => {
  expect(api.unhandled).toEqual([]);
  vi.unstubAllGlobals();
});

/** A button that opens the dialog, as the screens do, so that focus has somewhere to return. */
function Opener({ dialog }: { dialog: (props: { isOpen: boolean; onClose: () => void }) => React.ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {dialog({ isOpen: open, onClose: () => setOpen(false) })}
    </>
  );
}

function openDialog(dialog: Parameters<typeof Opener>[0]["dialog"], path?: string) {
  renderLibrary(<Opener dialog={dialog} />, path);
  const opener = screen.getByRole("button", { name: "Open" });
  opener.focus();
  fireEvent.click(opener);
  return { opener, dialog: screen.getByRole("dialog") };
}

describe("the dialogs' common course", () => {
  it("sends once while busy, reloads the library, toasts, closes and returns the focus", async () => {
    let release: () => void = () => {};
    serve({ "POST /api/v1/library/folders": () => new Promise((resolve) => (release = () => resolve(jsonResponse({ id: "f-new" }))))});
    const { opener, dialog } = openDialog((props) => <CreateFolderDialog {...props} />);
    expect(dialog).toHaveAccessibleName("Create folder");
    const field = within(dialog).getByPlaceholderText("New folder");
    expect(field).toHaveFocus();
    const create = within(dialog).getByRole("button", { name: "Create" });

    fireEvent.change(field, { target: { value: "   " } });
    expect(create).toBeDisabled();
    fireEvent.change(field, { target: { value: "  Road  " } });
    fireEvent.click(create);
    await waitFor(() => expect(api.calls("POST /api/v1/library/folders")).toHaveLength(1));
    expect(create).toBeDisabled();
    fireEvent.submit(field.closest("form")!);
    release();

    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(api.calls("POST /api/v1/library/folders").map((request) => request.json)).toEqual([{ name: "Road" }]);
    expect(api.calls("GET /api/v1/library")).toHaveLength(1);
    expect(useLibraryStore.getState().folders.map((folder) => folder.name)).toEqual(["Road"]);
    expect(shownToast()).toEqual({ message: "Folder created", variant: "success" });
    // The focus goes back once the dialog has left, which may take a frame after it is gone.
    await waitFor(() => expect(opener).toHaveFocus());

    fireEvent.click(opener);
    expect(screen.getByPlaceholderText("New folder")).toHaveValue("");
  });

  it("keeps the dialog open with its input and the library untouched on failure", async () => {
    serve({ "POST /api/v1/library/folders": () => failure("internal_error", 500) });
    const { dialog } = openDialog((props) => <CreateFolderDialog {...props} />);
    fireEvent.change(within(dialog).getByPlaceholderText("New folder"), { target: { value: "Road" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Create" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Failed to create folder", variant: "error" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.getByPlaceholderText("New folder")).toHaveValue("Road");
    expect(within(dialog).getByRole("button", { name: "Create" })).toBeEnabled();
    expect(api.calls("GET /api/v1/library")).toEqual([]);
    expect(useLibraryStore.getState().folders).toEqual([]);
  });

  it("keeps Tab inside, closes on Escape and gives the focus back", async () => {
    const { opener, dialog } = openDialog((props) => <CreateFolderDialog {...props} />);
    fireEvent.change(within(dialog).getByPlaceholderText("New folder"), { target: { value: "Road" } });
    const create = within(dialog).getByRole("button", { name: "Create" });
    create.focus();
    fireEvent.keyDown(create, { key: "Tab" });
    expect(within(dialog).getByRole("button", { name: "Close" })).toHaveFocus();
    fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey: true });
    expect(create).toHaveFocus();
    fireEvent.keyDown(create, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(opener).toHaveFocus();
  });
});

describe("EditPlaylistDialog", () => {
  const edit = (props: { isOpen: boolean; onClose: () => void }) => (
    <EditPlaylistDialog {...props} playlistId="p1" initialName="Mix" initialDescription="Old words" artworkUrl={null} first4Artworks={[]} />
  );

  it("sends an emptied description as null and toasts the update", async () => {
    serve({ "PATCH /api/v1/playlists/p1": () => jsonResponse({ version: 3, visibility: null }) });
    const { dialog } = openDialog(edit);
    fireEvent.change(within(dialog).getByPlaceholderText("Add an optional description"), { target: { value: "   " } });
    fireEvent.change(within(dialog).getByPlaceholderText("Add a name"), { target: { value: " Mix 2 " } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Playlist updated", variant: "success" }));
    expect(api.calls("PATCH /api/v1/playlists/p1").map((request) => request.json)).toEqual([{ name: "Mix 2", description: null }]);
  });

  it("names a duplicate and keeps Save off for a blank name", async () => {
    serve({ "PATCH /api/v1/playlists/p1": () => failure("conflict", 409) });
    const { dialog } = openDialog(edit);
    const name = within(dialog).getByPlaceholderText("Add a name");
    const save = within(dialog).getByRole("button", { name: "Save" });
    fireEvent.change(name, { target: { value: "  " } });
    expect(save).toBeDisabled();
    fireEvent.change(name, { target: { value: "Taken" } });
    fireEvent.click(save);
    await waitFor(() => expect(shownToast()).toEqual({ message: "Playlist with this name already exists", variant: "error" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("leaves a playlist deleted elsewhere when the save is answered 404, and closes", async () => {
    serve({ "PATCH /api/v1/playlists/p1": () => failure("not_found", 404) });
    useLibraryStore.setState({
      playlists: [{ id: "p1", name: "Mix", description: null, artworkUrl: null, trackCount: 1, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" as const }],
    });
    const { dialog } = openDialog(edit);
    fireEvent.change(within(dialog).getByPlaceholderText("Add a name"), { target: { value: "Mix 2" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "This playlist is no longer available.", variant: "error" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(useLibraryStore.getState().playlists).toEqual([]);
  });

  // The service keeps names of 1 to 120 characters after trimming; a longer one came back
  // refused as "Failed to update playlist", with no word of why.
  it.each([
    ["120 characters", "n".repeat(120), true, true],
    ["120 characters between blanks", ` ${"n".repeat(120)} `, true, true],
    ["119 characters", "n".repeat(119), false, true],
    ["300 characters (pasted past the field's limit)", "n".repeat(300), true, false],
  ])("a name of %s: says the limit when it is reached, and saves only within it", (_, typed, saysLimit, saves) => {
    const { dialog } = openDialog(edit);
    const name = within(dialog).getByRole("textbox", { name: "Name" });
    expect(name).toHaveAttribute("maxLength", "120");
    fireEvent.change(name, { target: { value: typed } });
    const limit = within(dialog).queryByText("Names can be at most 120 characters.");
    expect(limit !== null).toBe(saysLimit);
    if (limit) expect(name).toHaveAccessibleDescription("Names can be at most 120 characters.");
    const save = within(dialog).getByRole("button", { name: "Save" });
    expect(save.hasAttribute("disabled")).toBe(!saves);
    if (!saves) {
      fireEvent.submit(save.closest("form")!);
      expect(api.calls("PATCH /api/v1/playlists/p1")).toEqual([]);
    }
  });

  it.each([
    ["a 12 MB image", new File([new Uint8Array(12)], "big.png", { type: "image/png" }), 12_000_000, "Choose an image under 10 MB."],
    ["a BMP file", new File([new Uint8Array(12)], "old.bmp", { type: "image/bmp" }), 12, "Choose a JPEG, PNG, WebP, GIF or AVIF image."],
  ])("refuses %s before any upload", (_, file, size, message) => {
    Object.defineProperty(file, "size", { value: size });
    const { dialog } = openDialog(edit);
    fireEvent.click(within(dialog).getByRole("button", { name: "Choose a cover photo" }));
    fireEvent.change(within(dialog).getByTestId("cover-file-input"), { target: { files: [file] } });
    expect(within(dialog).getByRole("alert")).toHaveTextContent(message);
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    expect(api.requests).toEqual([]);
  });
});

describe("DeletePlaylistDialog", () => {
  const remove = (props: { isOpen: boolean; onClose: () => void }) => <DeletePlaylistDialog {...props} playlistId="p1" playlistName="Mix" />;

  it.each([
    ["/playlist/p1", "/"],
    ["/playlist/p2", "/playlist/p2"],
  ])("deleting from %s ends on %s", async (path, expected) => {
    serve({ "DELETE /api/v1/playlists/p1": okResponse });
    const { dialog } = openDialog(remove, path);
    expect(dialog).toHaveAccessibleName("Delete from Your Library?");
    expect(within(dialog).getByText("Mix").tagName).toBe("STRONG");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Playlist deleted", variant: "success" }));
    await waitFor(() => expect(probe.location).toBe(expected));
  });
});

describe("a playlist whose name is blank or right-to-left", () => {
  const rtl = "שָׁלוֹם עוֹלָם!";
  it.each([
    { what: "blanks", name: "   ", shown: "Untitled" },
    { what: "zero-width characters", name: "\u200b\u200d\u2060", shown: "Untitled" },
    { what: "a right-to-left name", name: rtl, shown: rtl },
  ])("is named in the Add to playlist item, its toast and the delete dialog ($what)", async ({ name, shown }) => {
    const { addToPlaylistMenuItem } = await import("../addToPlaylist");
    const { trackView } = await import("@/testing/tracks");
    const { ContextMenu } = await import("@/design");
    useLibraryStore.setState({
      playlists: [{ id: "p1", name, description: null, artworkUrl: null, trackCount: 1, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" as const }],
    });
    serve({ "POST /api/v1/playlists/p1/tracks": () => jsonResponse({ version: 2, trackCount: 2 }), "GET /api/v1/library": () => failure("internal_error", 500) });
    const item = addToPlaylistMenuItem(() => [trackView("jiosaavn:a")]);
    renderLibrary(<ContextMenu state={{ x: 10, y: 10, items: [item] }} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("menuitem", { name: "Add to playlist" }));
    const entry = await screen.findByRole("menuitem", { name: shown });
    // The label takes its own direction from its text, as the side bar's names do.
    expect(within(entry).getByText(shown)).toHaveAttribute("dir", "auto");
    item.subItems![1]!.onSelect!();
    // In the toast's sentence, set apart by the Unicode isolates.
    await waitFor(() => expect(shownToast()).toEqual({ message: `Added to \u2068${shown}\u2069`, variant: "success" }));

    const { dialog } = openDialog((props) => <DeletePlaylistDialog {...props} playlistId="p1" playlistName={name} />);
    const strong = within(dialog).getByText(shown);
    expect(strong.tagName).toBe("STRONG");
    expect(strong).toHaveAttribute("dir", "auto");
  });
});

describe("SidebarNav", () => {
  it("marks the current link and creates the next free playlist name from its Create menu", async () => {
    useLibraryStore.setState({
      playlists: ["Road", "My Playlist #4", "Chill"].map((name, index) => ({
        id: `p${index}`,
        name,
        description: null,
        artworkUrl: null,
        trackCount: 0,
        isCollaborative: false,
        isOwned: true,
        isPinned: false,
        excludeFromTaste: false,
        visibility: "public" as const,
      })),
    });
    serve({ "POST /api/v1/playlists": () => jsonResponse({ id: "new-1" }) });
    renderLibrary(<SidebarNav />, "/library/albums");
    const nav = screen.getByRole("navigation", { name: "Primary" });
    expect(within(nav).getByRole("link", { name: "Library" })).toHaveAttribute("aria-current", "page");
    expect(within(nav).getByRole("link", { name: "Home" })).not.toHaveAttribute("aria-current");

    fireEvent.click(within(nav).getByRole("button", { name: "Create" }));
    const menu = screen.getByRole("menu", { name: "Create" });
    expect(within(menu).getAllByRole("menuitem")[0]).toHaveFocus();
    fireEvent.click(within(menu).getByRole("menuitem", { name: /Playlist/ }));
    await waitFor(() => expect(probe.location).toBe("/playlist/new-1"));
    expect(api.calls("POST /api/v1/playlists").map((request) => request.json)).toEqual([{ name: "My Playlist #5" }]);
    expect(shownToast()).toEqual({ message: "Playlist added to your library", variant: "success" });
  });

  it("closes its menu on a press outside and opens the folder dialog", () => {
    renderLibrary(<SidebarNav />);
    const create = screen.getByRole("button", { name: "Create" });
    fireEvent.click(create);
    act(() => void fireEvent.pointerDown(document.body));
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(create);
    fireEvent.click(screen.getByRole("menuitem", { name: /Folder/ }));
    expect(screen.getByRole("dialog", { name: "Create folder" })).toBeInTheDocument();
  });
});

describe("the Add to playlist menu", () => {
  it("names a new playlist past any taken name and adds the tracks one at a time", async () => {
    const { addToPlaylistMenuItem } = await import("../addToPlaylist");
    const { trackView } = await import("@/testing/tracks");
    useLibraryStore.setState({
      playlists: ["My Playlist #2", "Road"].map((name, index) => ({
        id: `p${index}`,
        name,
        description: null,
        artworkUrl: null,
        trackCount: 0,
        isCollaborative: false,
        isOwned: true,
        isPinned: false,
        excludeFromTaste: false,
        visibility: "public" as const,
      })),
    });
    serve({
      "POST /api/v1/playlists": () => jsonResponse({ id: "new-1" }),
      "POST /api/v1/playlists/new-1/tracks": () => jsonResponse({ version: 1, trackCount: 1 }),
    });
    const done = vi.fn();
    const item = addToPlaylistMenuItem(() => [trackView("jiosaavn:a"), trackView("jiosaavn:b")], done);
    expect(item.subItems!.map((sub) => sub.label)).toEqual(["+ New playlist", "My Playlist #2", "Road"]);
    item.subItems![0]!.onSelect!();
    await waitFor(() => expect(done).toHaveBeenCalledWith({ ok: true, playlistId: "new-1", created: true, added: 2 }));
    expect(api.calls("POST /api/v1/playlists").map((request) => request.json)).toEqual([{ name: "My Playlist #3" }]);
    expect(api.calls("POST /api/v1/playlists/new-1/tracks").map((request) => (request.json as { track: { providerTrackId: string } }).track.providerTrackId)).toEqual(["a", "b"]);
  });

  it.each([
    { name: "goes in", reply: () => jsonResponse({ version: 2, trackCount: 11 }), toast: { message: "Added to \u2068Road\u2069", variant: "success" }, kept: true },
    { name: "finds the playlist gone", reply: () => failure("not_found", 404), toast: { message: "This playlist is no longer available.", variant: "error" }, kept: false },
    { name: "is refused for too many changes", reply: () => jsonResponse({}, 429, { "retry-after": "5" }), toast: { message: "Too many changes at once. Try again in 5 s.", variant: "error" }, kept: true },
    { name: "is refused", reply: () => failure("internal_error", 500), toast: { message: "Couldn't add the song to the playlist", variant: "error" }, kept: true },
  ])("says so when a song added to a playlist $name", async ({ reply, toast, kept }) => {
    const { addToPlaylistMenuItem } = await import("../addToPlaylist");
    const { trackView } = await import("@/testing/tracks");
    resetToasts();
    useLibraryStore.setState({
      playlists: [{ id: "p1", name: "Road", description: null, artworkUrl: null, trackCount: 10, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" as const }],
    });
    serve({ "POST /api/v1/playlists/p1/tracks": reply, "GET /api/v1/library": () => failure("internal_error", 500) });
    addToPlaylistMenuItem(() => [trackView("jiosaavn:a")]).subItems![1]!.onSelect!();
    await waitFor(() => expect(shownToast()).toEqual(toast));
    expect(useLibraryStore.getState().playlists.map((playlist) => playlist.id)).toEqual(kept ? ["p1"] : []);
  });
});
