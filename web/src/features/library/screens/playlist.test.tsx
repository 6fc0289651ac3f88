import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads } from "@/api";
import { failure, fakeApi, type FakeApi, type Route as ApiRoute } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { initialLibraryState, useLibraryStore } from "../libraryStore";
import { playlistChangeWindowMs, publishPlaylistChange, resetPlaylistChanges } from "../playlistChanges";
import { renderLibrary, resetToasts, shownToast } from "@/testing/library";
import { PlaylistScreen } from "./PlaylistScreen";

const id = "2b1f7c1e-3c1d-4c1e-9d2a-1a2b3c4d5e6f";
const access = { canView: true, canEdit: true, canReorder: true, canManageVisibility: true, canSave: false, isOwner: true, role: "owner", visibility: "public", denialReason: null };
const track = (n: number) => ({ id: `t${n}`, title: `Song ${n}`, artists: [{ id: "a1", name: "Ana" }], albumId: null, albumTitle: null, artworkUrl: null, durationMs: 60_000, isExplicit: false });
const detail = (change: object = {}) => ({
  access,
  isSaved: false,
  detail: {
    id,
    publicId: id,
    name: "Road Trip",
    description: "Old words",
    artworkUrl: null,
    visibility: "public",
    isCollaborative: false,
    version: 1,
    trackCount: 1,
    totalDurationMs: 60_000,
    followerCount: 0,
    ownerHandle: "me",
    ownerDisplayName: "Me",
    entries: [{ playlistTrackId: "pt1", position: 0, addedAt: "2026-01-02T00:00:00Z", track: track(1), albumTitle: null, albumId: null }],
    access,
  },
  suggestions: [],
  ...change,
});
const suggestion = (n: number) => ({
  provider: "tarvello",
  providerTrackId: `s${n}`,
  entityType: "track",
  title: `Hit ${n}`,
  subtitle: "Bo",
  artistNames: ["Bo"],
  albumTitle: null,
  artworkUrl: null,
  durationMs: 1000,
  releaseYear: null,
  language: null,
  permaUrl: null,
});

let api: FakeApi | undefined;
const serve = (routes: Record<string, ApiRoute> = {}, answer: object = detail()) => {
  api = fakeApi({
    [`GET /api/v1/playlists/${id}`]: () => jsonResponse(answer),
    "POST /api/v1/library/likes/batch": () => jsonResponse({ liked: {} }),
    "GET /api/v1/library": () => jsonResponse({ ...initialLibraryState, playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 0, sidebarOrder: null }),
    ...routes,
  });
};

beforeEach(() => {
  resetPlaylistChanges();
  clearDedupedReads();
  resetToasts();
  useLibraryStore.setState(initialLibraryState);
});

afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

async function showPlaylist(title = "Road Trip") {
  renderLibrary(
    <Routes>
      <Route path="/playlist/:id" element={<PlaylistScreen />} />
    </Routes>,
    `/playlist/${id}`,
  );
  await screen.findByRole("heading", { name: title });
}

const menuLabels = () => {
  fireEvent.click(screen.getByRole("button", { name: "More options for Road Trip" }));
  const labels = within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent);
  fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
  return labels;
};

describe("PlaylistScreen", () => {
  it("a blend offers no owner features and labels who added each song", async () => {
    const participants = [
      { userId: "u1", displayName: "cleo", handle: "cleo", avatarUrl: null },
      { userId: "u2", displayName: "bo lee", handle: "bo/lee", avatarUrl: "https://img.example/bo.png" },
    ];
    serve({}, detail({ blend: { blendId: "b1", participants, tasteMatchPercent: 80, description: "Ours", viewerIsParticipant: true, isStale: false, addedByLabels: {} } }));
    useLibraryStore.setState({ playlists: [{ id, name: "Road Trip", description: null, artworkUrl: null, trackCount: 1, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" }] });
    await showPlaylist();
    expect(screen.getByText("80% Taste Match")).toBeInTheDocument();
    expect(screen.getByText("cleo, bo lee")).toBeInTheDocument();
    // Each participant's avatar (or initial) opens their profile.
    // (This test's route table lacks the profile route, so the links carry the service's origin.)
    expect(screen.getByRole("link", { name: "cleo" }).getAttribute("href")).toMatch(/\/user\/cleo$/);
    expect(screen.getByRole("link", { name: "cleo" })).toHaveTextContent("C");
    expect(screen.getByRole("link", { name: "bo lee" }).getAttribute("href")).toMatch(/\/user\/bo%2Flee$/);
    expect(screen.getByRole("link", { name: "bo lee" }).querySelector("img")).not.toBeNull();
    expect(menuLabels()).not.toEqual(expect.arrayContaining(["Edit details", "Delete", "Make private"]));
    expect(screen.queryByRole("region", { name: "Suggestions" })).toBeNull();
    expect(screen.getByText("Someone")).toBeInTheDocument();
  });

  it.each([
    { name: "from the user", actorId: "me", operation: "tracks_added", trackTitle: "Nieve", toast: null },
    { name: "with no actor", actorId: null, operation: "tracks_added", trackTitle: "Nieve", toast: null },
    { name: "adding a song", actorId: "u2", operation: "tracks_added", trackTitle: "Nieve", toast: "Bo added \u201cNieve\u201d" },
    { name: "removing songs", actorId: "u2", operation: "tracks_removed", trackTitle: null, toast: "Bo removed songs" },
    { name: "restoring a version", actorId: "u2", operation: "restored", trackTitle: null, toast: "Bo restored an earlier version" },
  ])("a change notice $name reloads the playlist; only another's is told in a sentence", async ({ actorId, operation, trackTitle, toast }) => {
    serve();
    await showPlaylist();
    const reads = () => api!.calls(`GET /api/v1/playlists/${id}`).length;
    const before = reads();
    act(() => publishPlaylistChange({ playlistId: id, actorId, actorName: "Bo", operation, trackTitle }, "me"));
    await waitFor(() => expect(reads()).toBe(before + 1));
    expect(shownToast()).toEqual(toast === null ? null : { message: toast, variant: "success" });
    act(() => publishPlaylistChange({ playlistId: "other", actorId: "u2", actorName: "Bo", operation, trackTitle }, "me"));
    expect(reads()).toBe(before + 1);
  });

  it("a burst of change notices reads the playlist again once at first and once for the rest, with one toast for the rest", async () => {
    serve();
    await showPlaylist();
    const reads = () => api!.calls(`GET /api/v1/playlists/${id}`).length;
    const before = reads();
    vi.useFakeTimers({ shouldAdvanceTime: true });
    act(() => {
      for (let n = 1; n <= 20; n++) publishPlaylistChange({ playlistId: id, actorId: "u2", actorName: "Bo", operation: "tracks_added", trackTitle: `Song ${n}` }, "me");
    });
    await waitFor(() => expect(reads()).toBe(before + 1));
    expect(shownToast()).toEqual({ message: "Bo added \u201cSong 1\u201d", variant: "success" });
    await act(async () => void (await vi.advanceTimersByTimeAsync(playlistChangeWindowMs)));
    await waitFor(() => expect(reads()).toBe(before + 2));
    expect(shownToast()).toEqual({ message: "Bo made 19 changes to the playlist", variant: "success" });
  });

  it("keeps the playlist on screen when reading it again fails, and says so", async () => {
    let fail = false;
    serve({ [`GET /api/v1/playlists/${id}`]: () => (fail ? failure("internal_error", 500) : jsonResponse(detail())) });
    await showPlaylist();
    fail = true;
    act(() => publishPlaylistChange({ playlistId: id, actorId: null, actorName: null, operation: "tracks_added", trackTitle: null }, "me"));
    expect(await screen.findByText("Couldn't refresh. Showing what was loaded before.")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Road Trip" })).toBeInTheDocument();
    expect(screen.getAllByRole("row", { name: "Song 1" }).length).toBeGreaterThan(0);
  });

  it.each([
    { name: "the live notice that it was deleted", operation: "deleted", toast: { message: "This playlist is no longer available.", variant: "error" } },
    { name: "a 404 on the next read", operation: "tracks_added", toast: null },
  ])("a playlist deleted on another device leaves the screen and the side bar on $name", async ({ operation, toast }) => {
    let gone = false;
    serve({ [`GET /api/v1/playlists/${id}`]: () => (gone ? failure("not_found", 404) : jsonResponse(detail())) });
    useLibraryStore.setState({ playlists: [{ id, name: "Road Trip", description: null, artworkUrl: null, trackCount: 1, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" }] });
    await showPlaylist();
    gone = true;
    act(() => publishPlaylistChange({ playlistId: id, actorId: null, actorName: null, operation, trackTitle: null }, "me"));
    expect(await screen.findByText("This playlist is no longer available.", { selector: "p" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Road Trip" })).toBeNull();
    expect(screen.getByRole("link", { name: "Go to Home" })).toBeInTheDocument();
    expect(useLibraryStore.getState().playlists).toEqual([]);
    expect(shownToast()).toEqual(toast);
  });

  it.each([
    { name: "a 500", reply: () => failure("internal_error", 500), message: "Failed to save changes. Please try again." },
    { name: "a 429 that names its wait", reply: () => jsonResponse({}, 429, { "retry-after": "7" }), message: "Too many changes at once. Try again in 7 s." },
  ])("a header save refused with $name puts the held text back, says so and opens the dialog again with what was typed", async ({ reply, message }) => {
    let answer!: (response: Response) => void;
    serve({ [`PATCH /api/v1/playlists/${id}`]: () => new Promise<Response>((resolve) => (answer = resolve)) });
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "Road Trip" }));
    let dialog = within(await screen.findByRole("dialog"));
    fireEvent.change(dialog.getByRole("textbox", { name: "Name" }), { target: { value: "New Name" } });
    fireEvent.change(dialog.getByRole("textbox", { name: "Description" }), { target: { value: "  New words " } });
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    expect(await screen.findByRole("heading", { name: "New Name" })).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(api!.calls(`PATCH /api/v1/playlists/${id}`)[0]?.json).toEqual({ name: "New Name", description: "New words" });
    await act(async () => answer(reply()));
    expect(await screen.findByRole("heading", { name: "Road Trip" })).toBeInTheDocument();
    expect(screen.getByText("Old words")).toBeInTheDocument();
    expect(shownToast()).toEqual({ message, variant: "error" });
    dialog = within(await screen.findByRole("dialog"));
    expect(dialog.getByRole("textbox", { name: "Name" })).toHaveValue("New Name");
    expect(dialog.getByRole("textbox", { name: "Description" })).toHaveValue("New words");
    // The toast stands behind the dialog's backdrop: the dialog says why itself.
    expect(dialog.getByRole("alert")).toHaveTextContent(message);
    // Dismissed, the typed text goes: the dialog opens next with what the playlist holds.
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Road Trip" }));
    dialog = within(await screen.findByRole("dialog"));
    expect(dialog.getByRole("textbox", { name: "Name" })).toHaveValue("Road Trip");
    expect(dialog.getByRole("textbox", { name: "Description" })).toHaveValue("Old words");
    expect(dialog.queryByRole("alert")).toBeNull();
  });

  it("a header save answered 404 leaves the playlist deleted elsewhere, as a live notice of the delete does", async () => {
    serve({ [`PATCH /api/v1/playlists/${id}`]: () => failure("not_found", 404) });
    useLibraryStore.setState({ playlists: [{ id, name: "Road Trip", description: null, artworkUrl: null, trackCount: 1, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" }] });
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "Road Trip" }));
    const dialog = within(await screen.findByRole("dialog"));
    fireEvent.change(dialog.getByRole("textbox", { name: "Name" }), { target: { value: "New Name" } });
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("This playlist is no longer available.", { selector: "p" })).toBeInTheDocument();
    expect(shownToast()).toEqual({ message: "This playlist is no longer available.", variant: "error" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByRole("heading", { name: /New Name|Road Trip/ })).toBeNull();
    expect(useLibraryStore.getState().playlists).toEqual([]);
  });

  it.each([
    ["blanks", "   "],
    ["zero-width characters", "\u200b\u200c"],
  ])("names a playlist whose name is %s Untitled in its buttons' labels too", async (_, name) => {
    const answer = detail();
    answer.detail.name = name;
    serve({}, answer);
    await showPlaylist("Untitled");
    for (const label of ["Play Untitled", "Shuffle play Untitled", "Download Untitled", "More options for Untitled"]) {
      expect(screen.getByRole("button", { name: label })).toBeInTheDocument();
    }
  });

  it("keeps what is being typed when the name changes on another device while the dialog is open", async () => {
    let held = detail();
    serve({ [`GET /api/v1/playlists/${id}`]: () => jsonResponse(held) });
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "Road Trip" }));
    const dialog = within(await screen.findByRole("dialog"));
    fireEvent.change(dialog.getByRole("textbox", { name: "Name" }), { target: { value: "Mine" } });
    held = detail();
    held.detail.name = "Theirs";
    act(() => publishPlaylistChange({ playlistId: id, actorId: "u2", actorName: "Bo", operation: "renamed", trackTitle: null }, "me"));
    await screen.findByRole("heading", { name: "Theirs" });
    expect(dialog.getByRole("textbox", { name: "Name" })).toHaveValue("Mine");
  });

  it("a failed header save keeps a newer name that arrived from another device meanwhile", async () => {
    let answer!: (response: Response) => void;
    let held = detail();
    serve({
      [`GET /api/v1/playlists/${id}`]: () => jsonResponse(held),
      [`PATCH /api/v1/playlists/${id}`]: () => new Promise<Response>((resolve) => (answer = resolve)),
    });
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "Road Trip" }));
    const dialog = within(await screen.findByRole("dialog"));
    fireEvent.change(dialog.getByRole("textbox", { name: "Name" }), { target: { value: "Mine" } });
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    await screen.findByRole("heading", { name: "Mine" });
    held = detail();
    held.detail.name = "Theirs";
    act(() => publishPlaylistChange({ playlistId: id, actorId: "u2", actorName: "Bo", operation: "renamed", trackTitle: null }, "me"));
    await screen.findByRole("heading", { name: "Theirs" });
    await act(async () => answer(failure("internal_error", 500)));
    await waitFor(() => expect(shownToast()?.variant).toBe("error"));
    expect(screen.getByRole("heading", { name: "Theirs" })).toBeInTheDocument();
  });

  it("runs one details save at a time: while one is on its way the dialog reads Saving... and sends nothing", async () => {
    let answer!: (response: Response) => void;
    serve({ [`PATCH /api/v1/playlists/${id}`]: () => new Promise<Response>((resolve) => (answer = resolve)) });
    await showPlaylist();
    const saveAs = async (title: string, name: string) => {
      fireEvent.click(screen.getByRole("button", { name: title }));
      const dialog = within(await screen.findByRole("dialog"));
      fireEvent.change(dialog.getByRole("textbox", { name: "Name" }), { target: { value: name } });
      fireEvent.submit(dialog.getByRole("textbox", { name: "Name" }).closest("form")!);
      return dialog;
    };
    await saveAs("Road Trip", "First");
    const dialog = await saveAs("First", "Second");
    expect(dialog.getByRole("button", { name: "Saving..." })).toBeDisabled();
    expect(api!.calls(`PATCH /api/v1/playlists/${id}`)).toHaveLength(1);
    await act(async () => answer(failure("internal_error", 500)));
    expect(shownToast()).toEqual({ message: "Failed to save changes. Please try again.", variant: "error" });
    expect(dialog.getByRole("button", { name: "Save" })).toBeEnabled();
  });

  it("a failed suggestion add takes its row back out with an error toast", async () => {
    serve({ [`POST /api/v1/playlists/${id}/tracks`]: () => failure("internal_error", 500) }, detail({ suggestions: [suggestion(1)] }));
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "Add Hit 1" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Couldn't add Hit 1. Try again.", variant: "error" }));
    expect(screen.queryByRole("row", { name: /Hit 1/ })).toBeNull();
    expect(screen.getByRole("button", { name: "Add Hit 1" })).toBeEnabled();
  });

  it.each([
    { name: "a removal refused", route: `DELETE /api/v1/playlists/${id}/tracks`, reply: () => failure("internal_error", 500), act: () => fireEvent.click(screen.getByRole("button", { name: "Remove from playlist" })), message: "Couldn't remove the song. Try again." },
    { name: "a removal refused for too many changes", route: `DELETE /api/v1/playlists/${id}/tracks`, reply: () => jsonResponse({}, 429, { "retry-after": "9" }), act: () => fireEvent.click(screen.getByRole("button", { name: "Remove from playlist" })), message: "Too many changes at once. Try again in 9 s." },
    { name: "an add refused for too many changes", route: `POST /api/v1/playlists/${id}/tracks`, reply: () => failure("rate_limited", 429), act: () => fireEvent.click(screen.getByRole("button", { name: "Add Hit 1" })), message: "Too many changes at once. Try again in a moment." },
  ])("says so when $name", async ({ route, reply, act: press, message }) => {
    serve({ [route]: reply }, detail({ suggestions: [suggestion(1)] }));
    await showPlaylist();
    press();
    await waitFor(() => expect(shownToast()).toEqual({ message, variant: "error" }));
  });

  it("a late search answer for an older query does not replace the newer one's", async () => {
    const answers = new Map<string, (response: Response) => void>();
    serve({ "GET /api/v1/search": (request) => new Promise<Response>((resolve) => answers.set(new URLSearchParams(request.search).get("q")!, resolve)) });
    const hit = (n: number) => ({
      entityType: "track", id: `h${n}`, providerId: `p${n}`, provider: "tarvello", title: `Found ${n}`, subtitle: "Bo", artworkUrl: null, durationMs: 1000, isExplicit: false, isPlayable: true, href: "/x", dedupeKey: `k${n}`, score: 1, artists: [{ id: "b", name: "Bo" }], albumId: null, albumTitle: null,
    });
    const results = (n: number) => jsonResponse({ query: "q", topResult: null, tracks: [hit(n)], artists: [], albums: [], playlists: [], degradedProviders: [], cached: false });
    await showPlaylist();
    const field = screen.getByRole("searchbox", { name: "Search for songs" });
    fireEvent.change(field, { target: { value: "old" } });
    await waitFor(() => expect(answers.has("old")).toBe(true), { timeout: 3000 });
    fireEvent.change(field, { target: { value: "new" } });
    await waitFor(() => expect(answers.has("new")).toBe(true), { timeout: 3000 });
    await act(async () => answers.get("new")!(results(2)));
    expect(await screen.findByText("Found 2")).toBeInTheDocument();
    await act(async () => answers.get("old")!(results(1)));
    expect(screen.queryByText("Found 1")).toBeNull();
    expect(screen.getByText("Found 2")).toBeInTheDocument();
  });

  it("offers insights only for a playlist whose id is a UUID", async () => {
    serve();
    await showPlaylist();
    expect(menuLabels()).toContain("Health, versions & activity");
    const outside = "sp:37i9dQZF1";
    api = fakeApi({
      [`GET /api/v1/playlists/${encodeURIComponent(outside)}`]: () => jsonResponse(detail()),
      [`GET /api/v1/playlists/${outside}`]: () => jsonResponse(detail()),
      "POST /api/v1/library/likes/batch": () => jsonResponse({ liked: {} }),
    });
    cleanup();
    renderLibrary(
      <Routes>
        <Route path="/playlist/:id" element={<PlaylistScreen />} />
      </Routes>,
      `/playlist/${outside}`,
    );
    await screen.findByRole("heading", { name: "Road Trip" });
    expect(menuLabels()).not.toContain("Health, versions & activity");
  });

  async function openInsights(tab: string) {
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "More options for Road Trip" }));
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Health, versions & activity" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Playlist insights" }));
    fireEvent.click(dialog.getByRole("button", { name: tab }));
    return dialog;
  }

  it("a clean-up that removes nothing says so", async () => {
    const health = {
      playlistId: id,
      trackCount: 2,
      checkedAt: "2026-01-03T00:00:00Z",
      score: 60,
      duplicates: [{ key: "k", tracks: [1, 2].map((n) => ({ playlistTrackId: `d${n}`, providerTrackId: "x", title: "Dup", artistNames: "Ana", artworkUrl: null, addedAt: "2026-01-01T00:00:00Z" })) }],
      unavailable: [],
      freshness: { lastAddedAt: "2026-01-02T00:00:00Z", daysSinceLastAdd: 1, addedLast30Days: 2, playedRecentlyRatio: 0.5, label: "steady" },
      canFix: true,
    };
    serve({
      [`GET /api/v1/playlists/${id}/health`]: () => jsonResponse(health),
      [`POST /api/v1/playlists/${id}/health`]: () => jsonResponse({ removed: 0, trackCount: 1, version: 2 }),
    });
    const dialog = await openInsights("Health");
    expect(await dialog.findByText("Last song added 1 day ago, 2 in the last 30 days. You played 50% of it in the last 90 days.")).toBeInTheDocument();
    fireEvent.click(dialog.getByRole("button", { name: "Clean up 1 track" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Nothing to remove", variant: "success" }));
    expect(api!.calls(`POST /api/v1/playlists/${id}/health`)[0]?.json).toEqual({ removeDuplicates: true, removeUnavailable: false });
  });

  it("shows the songs a clean-up would remove before it runs: extra copies and unavailable songs", async () => {
    const healthTrack = (playlistTrackId: string, title: string) => ({ playlistTrackId, providerTrackId: title, title, artistNames: "Ana", artworkUrl: null, addedAt: "2026-01-01T00:00:00Z" });
    const health = {
      playlistId: id,
      trackCount: 5,
      checkedAt: "2026-01-03T00:00:00Z",
      score: 42,
      duplicates: [{ key: "k", tracks: [healthTrack("d1", "Twice"), healthTrack("d2", "Twice")] }],
      unavailable: [healthTrack("u1", "Gone Song"), healthTrack("u2", "Lost Song")],
      freshness: { lastAddedAt: null, daysSinceLastAdd: null, addedLast30Days: 0, playedRecentlyRatio: 0, label: "stale" },
      canFix: true,
    };
    serve({ [`GET /api/v1/playlists/${id}/health`]: () => jsonResponse(health) });
    const dialog = await openInsights("Health");
    expect(await dialog.findByRole("img", { name: "Health 42 of 100" })).toHaveClass("text-negative");
    const twice = within(dialog.getByRole("region", { name: "Same song more than once" }));
    expect(twice.getAllByRole("listitem").map((row) => row.textContent)).toEqual(["TwiceAnakept", "TwiceAnaextra"]);
    const gone = within(dialog.getByRole("region", { name: "No longer available" }));
    expect(gone.getAllByRole("listitem").map((row) => row.textContent)).toEqual(["Gone SongAna", "Lost SongAna"]);
    expect(dialog.getByRole("button", { name: "Clean up 3 tracks" })).toBeEnabled();
    expect(dialog.getByRole("button", { name: "Duplicates only" })).toBeEnabled();
  });

  it("cuts a version name to 60 characters", async () => {
    serve({
      // The dialog opens on the health tab first.
      [`GET /api/v1/playlists/${id}/health`]: () => failure("forbidden", 403),
      [`GET /api/v1/playlists/${id}/snapshots`]: () => jsonResponse({ snapshots: [], canRestore: true }),
      [`POST /api/v1/playlists/${id}/snapshots`]: () => jsonResponse({ snapshots: [], canRestore: true }),
    });
    const dialog = await openInsights("Versions");
    const field = await dialog.findByRole("textbox", { name: "Version name" });
    fireEvent.change(field, { target: { value: "x".repeat(75) } });
    expect((field as HTMLInputElement).value).toHaveLength(60);
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Version saved", variant: "success" }));
    expect(api!.calls(`POST /api/v1/playlists/${id}/snapshots`)[0]?.json).toEqual({ label: "x".repeat(60) });
  });

  it("shows a spinner in the version save or restore that runs, and holds the other buttons", async () => {
    const snapshot = (n: number) => ({ id: `v${n}`, reason: "manual", label: `Take ${n}`, trackCount: 1, totalDurationMs: 60_000, createdAt: "2026-01-01T00:00:00Z", createdByName: null, addedSince: 0, removedSince: 0 });
    const list = { snapshots: [snapshot(1), snapshot(2)], canRestore: true };
    const held: ((response: Response) => void)[] = [];
    const wait = () => new Promise<Response>((resolve) => held.push(resolve));
    serve({
      [`GET /api/v1/playlists/${id}/health`]: () => failure("forbidden", 403),
      [`GET /api/v1/playlists/${id}/snapshots`]: () => jsonResponse(list),
      [`POST /api/v1/playlists/${id}/snapshots`]: wait,
      [`POST /api/v1/playlists/${id}/snapshots/v2/restore`]: wait,
    });
    const dialog = await openInsights("Versions");
    await dialog.findByText("Take 2");
    const spinning = () => dialog.getAllByRole("button").filter((button) => button.querySelector("[data-running]") !== null && button.getAttribute("aria-busy") === "true");
    const restoreButtons = () => dialog.getAllByRole("button", { name: "Restore" });
    const saveButton = () => dialog.getByRole("button", { name: "Save" });
    expect(spinning()).toEqual([]);

    fireEvent.click(restoreButtons()[1]!);
    await waitFor(() => expect(spinning()).toEqual([restoreButtons()[1]]));
    expect([saveButton(), ...restoreButtons()].every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    await act(async () => held.shift()!(jsonResponse({ trackCount: 1, version: 2 })));
    await waitFor(() => expect(spinning()).toEqual([]));

    fireEvent.click(saveButton());
    await waitFor(() => expect(spinning()).toEqual([saveButton()]));
    expect(restoreButtons().every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    await act(async () => held.shift()!(jsonResponse(list)));
    await waitFor(() => expect(spinning()).toEqual([]));
    expect(saveButton()).toBeEnabled();
  });

  it("Show older puts the older page under the first page as shown now, read again by a live change meanwhile", async () => {
    const entry = (n: number) => ({ id: `e${n}`, operation: "renamed", actorName: `Actor ${n}`, actorHandle: null, actorAvatarUrl: null, trackTitle: null, trackArtistNames: null, detail: null, trackCountAfter: 1, createdAt: "2026-01-01T00:00:00Z" });
    let first = { entries: [entry(1)], nextCursor: "c1" };
    let older!: (response: Response) => void;
    serve({
      [`GET /api/v1/playlists/${id}/health`]: () => failure("forbidden", 403),
      [`GET /api/v1/playlists/${id}/activity`]: (request) =>
        request.search === "" ? jsonResponse(first) : new Promise<Response>((resolve) => (older = resolve)),
    });
    const dialog = await openInsights("Activity");
    fireEvent.click(await dialog.findByRole("button", { name: "Show older" }));
    await dialog.findByRole("button", { name: "Loading…" });
    first = { entries: [entry(0), entry(1)], nextCursor: "c1" };
    act(() => publishPlaylistChange({ playlistId: id, actorId: "u2", actorName: "Actor 0", operation: "renamed", trackTitle: null }, "me"));
    await dialog.findByText("Actor 0");
    // The page asked for before the change is asked for again from where the new first page ends.
    const stale = older;
    await act(async () => stale(jsonResponse({ entries: [entry(2)], nextCursor: null })));
    await waitFor(() => expect(older).not.toBe(stale));
    await act(async () => older(jsonResponse({ entries: [entry(2)], nextCursor: null })));
    await waitFor(() => expect(dialog.getAllByRole("listitem").map((row) => row.querySelector("b")?.textContent)).toEqual(["Actor 0", "Actor 1", "Actor 2"]));
    expect(dialog.queryByRole("button", { name: "Show older" })).toBeNull();
  });

  it("Show older loses no entry when a live change pushes one off a full first page while the older page loads", async () => {
    // The service's pages: ten entries, newest first, and the offset of the next as the cursor.
    const entry = (n: number) => ({ id: `e${n}`, operation: "renamed", actorName: `Actor ${n}`, actorHandle: null, actorAvatarUrl: null, trackTitle: null, trackArtistNames: null, detail: null, trackCountAfter: 1, createdAt: "2026-01-01T00:00:00Z" });
    const log = Array.from({ length: 25 }, (_, i) => entry(i + 1));
    const pageAt = (offset: number) => ({ entries: log.slice(offset, offset + 10), nextCursor: offset + 10 < log.length ? String(offset + 10) : null });
    const held: (() => void)[] = [];
    let holding = true;
    serve({
      [`GET /api/v1/playlists/${id}/health`]: () => failure("forbidden", 403),
      [`GET /api/v1/playlists/${id}/activity`]: (request) => {
        const cursor = new URLSearchParams(request.search).get("cursor");
        if (cursor === null || !holding) return jsonResponse(pageAt(Number(cursor ?? 0)));
        // Read now, answered when the test lets it go.
        const answer = pageAt(Number(cursor));
        return new Promise<Response>((resolve) => held.push(() => resolve(jsonResponse(answer))));
      },
    });
    const dialog = await openInsights("Activity");
    fireEvent.click(await dialog.findByRole("button", { name: "Show older" }));
    await waitFor(() => expect(held).toHaveLength(1));
    log.unshift(entry(0));
    act(() => publishPlaylistChange({ playlistId: id, actorId: "u2", actorName: "Actor 0", operation: "renamed", trackTitle: null }, "me"));
    await dialog.findByText("Actor 0");
    holding = false;
    await act(async () => held.shift()!());
    const shown = () => dialog.getAllByRole("listitem").map((row) => row.querySelector("b")?.textContent);
    await waitFor(() => expect(shown()).toEqual(log.slice(0, 20).map((e) => e.actorName)));
    expect(dialog.getByRole("button", { name: "Show older" })).toBeEnabled();
  });

  it("Make private waits for the service and is undone on a refusal", async () => {
    serve({ [`PATCH /api/v1/playlists/${id}`]: () => failure("internal_error", 500) });
    useLibraryStore.setState({ playlists: [{ id, name: "Road Trip", description: null, artworkUrl: null, trackCount: 1, isCollaborative: false, isOwned: true, isPinned: false, excludeFromTaste: false, visibility: "public" }] });
    await showPlaylist();
    fireEvent.click(screen.getByRole("button", { name: "More options for Road Trip" }));
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Make private" }));
    await waitFor(() => expect(shownToast()?.variant).toBe("error"));
    expect(useLibraryStore.getState().playlists[0]?.visibility).toBe("public");
  });
});

