import { act, fireEvent, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TrackView } from "@/api";
import type { ContextMenuItem } from "@/design";
import { usePlayerStore } from "@/features/player";
import { failure, fakeApi } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { trackView } from "@/testing/tracks";
import { addToPlaylistFailedMessage, addTrackToNewPlaylist, createPlaylistFailedMessage, duplicatePlaylistNameMessage, useLibraryStore } from "@/features/library";
import { renderLibrary, shownToast } from "@/testing/library";
import { EntityTrackList } from "./EntityTrackList";
import { TrackRow } from "./TrackRow";
import { TrackSortMenu } from "./TrackSortMenu";
import { trackMenuItems } from "./trackMenu";
import { setTrackRowServices, type TrackDownloadState } from "./trackServices";
import { sortedTrackOrder, useStoredSort, type TrackSortKey } from "./trackSort";

const batchKey = "POST /api/v1/library/likes/batch";

// The download manager as the rows see it: a state per track id and the offline-mode flag.
const downloads = { states: new Map<string, TrackDownloadState>(), offline: false, listeners: new Set<() => void>() };
const fakeDownloads = {
  subscribe: (listener: () => void) => {
    downloads.listeners.add(listener);
    return () => downloads.listeners.delete(listener);
  },
  trackState: (id: string) => downloads.states.get(id) ?? null,
  offlineMode: () => downloads.offline,
  downloadTracks: vi.fn(),
  removeTracks: vi.fn(),
};

const player = {
  playTrack: vi.fn(),
  pause: vi.fn(),
  resume: vi.fn(),
  playNow: vi.fn(),
  addToQueue: vi.fn(),
};

beforeEach(() => {
  fakeApi({ [batchKey]: () => jsonResponse({ liked: {} }) });
  downloads.states = new Map();
  downloads.offline = false;
  setTrackRowServices({ downloads: fakeDownloads, startRadio: vi.fn() });
  for (const spy of Object.values(player)) spy.mockReset();
  usePlayerStore.setState({ ...player, nowPlaying: null, isPlaying: false, jam: null } as never);
});

afterEach(() => {
  setTrackRowServices({ downloads: null });
  vi.unstubAllGlobals();
});

const twoArtists = trackView("t2", { artists: [{ id: "tarvello:artist:a1", name: "Ana" }, { id: "a2", name: "Bo" }] });
const labels = (items: ContextMenuItem[]) => items.map((item) => [item.id, item.label, !item.disabled]);
const rowOf = (title: string) => screen.getByRole("row", { name: title });

function renderRow(track: TrackView, props: Partial<Parameters<typeof TrackRow>[0]> = {}) {
  const requested: ContextMenuItem[][] = [];
  renderLibrary(
    <div role="grid">
      <TrackRow index={4} track={track} onRequestMenu={(_, items) => requested.push(items)} {...props} />
    </div>,
  );
  return requested;
}

describe("sorting songs", () => {
  const list = [
    trackView("a", { title: "Song 10", artists: [{ id: "x", name: "zed" }], albumTitle: "B", durationMs: 3 }),
    trackView("b", { title: "song 2", artists: [{ id: "y", name: "Émile" }], albumTitle: null, durationMs: 1 }),
    trackView("c", { title: "Song 2", artists: [{ id: "z", name: "emile" }], albumTitle: "a", durationMs: 2 }),
  ];
  const added = [200, undefined, 100];
  it.each<[TrackSortKey, number[]]>([
    ["custom", [0, 1, 2]],
    // Digit runs by value; "song 2" and "Song 2" compare equal and keep the list's order.
    ["title", [1, 2, 0]],
    // Accents and case ignored: the two Émiles tie.
    ["artist", [1, 2, 0]],
    // No album counts as the empty text.
    ["album", [1, 2, 0]],
    ["duration", [1, 2, 0]],
    // A missing added time is the oldest.
    ["added", [0, 2, 1]],
    ["oldest", [1, 2, 0]],
  ])("%s", (key, order) => {
    expect(sortedTrackOrder(list, added, key)).toEqual(order);
  });

  it("keeps each list's own stored sort and falls back to the default for a list without one", async () => {
    window.localStorage.setItem("sort:one", "title");
    window.localStorage.setItem("sort:bad", "sideways");
    const { result, rerender } = renderHook(({ key }) => useStoredSort(key, "custom"), { initialProps: { key: "sort:one" } });
    await waitFor(() => expect(result.current[0]).toBe("title"));
    act(() => result.current[1]("duration"));
    expect(window.localStorage.getItem("sort:one")).toBe("duration");

    rerender({ key: "sort:two" });
    expect(result.current[0]).toBe("custom");
    rerender({ key: "sort:bad" });
    await waitFor(() => expect(result.current[0]).toBe("custom"));
    rerender({ key: "sort:one" });
    await waitFor(() => expect(result.current[0]).toBe("duration"));
  });

  it("offers no custom order in the liked list's menu and reports the chosen key", async () => {
    const onChange = vi.fn();
    renderLibrary(<TrackSortMenu sort="added" onChange={onChange} withCustom={false} />);
    const button = screen.getByRole("button", { name: "Sort songs: Recently added" });
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    const items = (await screen.findAllByRole("menuitem")).map((item) => item.textContent);
    expect(items).toEqual(["Recently added", "Oldest added", "Title", "Artist", "Album", "Duration"]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Title" }));
    expect(onChange).toHaveBeenCalledWith("title");
  });
});

describe("track row", () => {
  it("in offline mode, a song not downloaded is faded, plays nothing and offers only what needs no stream", () => {
    downloads.offline = true;
    const requested = renderRow(trackView("t1"));
    const row = rowOf("Song t1");
    expect(within(row).getByText("Not downloaded")).toBeInTheDocument();
    expect(row).toHaveAttribute("aria-disabled", "true");
    expect(within(row).getByRole("button", { name: "Song t1 is unavailable" })).toBeDisabled();
    fireEvent.doubleClick(row);
    fireEvent.keyDown(row, { key: "Enter" });
    expect(player.playTrack).not.toHaveBeenCalled();

    fireEvent.contextMenu(row);
    expect(labels(requested[0])).toEqual([
      ["playnow", "Play now", false],
      ["playlist", "Add to playlist", false],
      ["queue", "Add to queue", false],
      ["download", "Download", true],
      ["radio", "Go to song radio", true],
      ["artist", "Go to artist", true],
      ["album", "Go to album", false],
      ["copy", "Copy link to song", true],
    ]);
    requested[0].find((item) => item.id === "download")?.onSelect?.();
    expect(fakeDownloads.downloadTracks).toHaveBeenCalledWith([expect.objectContaining({ id: "t1" })]);
  });

  it("a downloaded song plays in offline mode and offers to remove its download", () => {
    downloads.offline = true;
    downloads.states.set("t1", "done");
    const requested = renderRow(trackView("t1"), { contextTracks: [trackView("t1")] });
    fireEvent.doubleClick(rowOf("Song t1"));
    expect(player.playTrack).toHaveBeenCalledTimes(1);
    fireEvent.contextMenu(rowOf("Song t1"));
    const item = requested[0].find((entry) => entry.id === "download");
    expect(item?.label).toBe("Remove download");
    item?.onSelect?.();
    expect(fakeDownloads.removeTracks).toHaveBeenCalledWith(["t1"]);
  });

  it("offers one artist page per artist, and none with no artist", () => {
    const navigate = vi.fn();
    const [artist] = trackMenuItems(twoArtists, { navigate }).filter((item) => item.id === "artist");
    expect(artist.subItems?.map((item) => [item.id, item.label])).toEqual([
      ["artist-0", "Ana"],
      ["artist-1", "Bo"],
    ]);
    artist.subItems?.[0].onSelect?.();
    expect(navigate).toHaveBeenCalledWith("/artist/a1");

    const requested = renderRow(trackView("t3", { artists: [] }));
    expect(within(rowOf("Song t3")).getByText("Unknown artist")).toBeInTheDocument();
    fireEvent.contextMenu(rowOf("Song t3"));
    expect(requested[0].find((item) => item.id === "artist")?.disabled).toBe(true);
  });

  it("shows the playing bars for the current song; its button pauses, then resumes", () => {
    usePlayerStore.setState({ nowPlaying: trackView("t1"), isPlaying: true } as never);
    renderRow(trackView("t1"));
    const row = rowOf("Song t1");
    expect(within(row).getByRole("img", { name: "Now playing" })).toBeInTheDocument();
    fireEvent.click(within(row).getByRole("button", { name: "Pause Song t1" }));
    expect(player.pause).toHaveBeenCalledTimes(1);
    act(() => usePlayerStore.setState({ isPlaying: false } as never));
    expect(within(row).getByRole("img", { name: "Paused" })).toBeInTheDocument();
    fireEvent.click(within(row).getByRole("button", { name: "Play Song t1" }));
    expect(player.resume).toHaveBeenCalledTimes(1);
    expect(player.playTrack).not.toHaveBeenCalled();
  });

  it("is inert while a jam does not let this user control playback", () => {
    usePlayerStore.setState({ jam: { canControlPlayback: false } } as never);
    renderRow(trackView("t1"));
    const row = rowOf("Song t1");
    fireEvent.doubleClick(row);
    fireEvent.keyDown(row, { key: "Enter" });
    expect(within(row).getByRole("button", { name: "Play Song t1" })).toBeDisabled();
    expect(player.playTrack).not.toHaveBeenCalled();
  });

  it("plays on Enter only when the row itself has focus, not from its links or buttons", () => {
    const onRemoveTrack = vi.fn();
    renderRow(trackView("t1"), { onRemoveTrack });
    const row = rowOf("Song t1");
    for (const control of [
      within(row).getByRole("link", { name: "Song t1" }),
      within(row).getByRole("link", { name: "Artist t1" }),
      within(row).getByRole("button", { name: "Save to Liked Songs" }),
      within(row).getByRole("button", { name: "Remove from playlist" }),
    ]) {
      fireEvent.keyDown(control, { key: "Enter" });
      fireEvent.doubleClick(control);
    }
    expect(player.playTrack).not.toHaveBeenCalled();
    fireEvent.keyDown(row, { key: "Enter" });
    expect(player.playTrack).toHaveBeenCalledWith(expect.objectContaining({ id: "t1" }), {
      contextTracks: undefined,
      context: { type: "playlist", id: null, label: null },
    });
  });
});

describe("entity track list", () => {
  const list = [trackView("1"), trackView("2", { artists: [{ id: "q", name: "quiet river" }] }), trackView("3")];

  it("finds in a playlist ignoring case, keeping the numbers of the full list", () => {
    renderLibrary(<EntityTrackList tracks={list} contextLabel="Mix" variant="playlist" contextId="p1" />);
    fireEvent.change(screen.getByRole("searchbox", { name: "Search in playlist" }), { target: { value: "QUIET" } });
    const rows = screen.getAllByRole("row").slice(1);
    expect(rows).toHaveLength(1);
    expect(rows[0]).toHaveAccessibleName("Song 2");
    expect(within(rows[0]).getByText("2")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(screen.getAllByRole("row")).toHaveLength(4);
  });

  it.each([
    ["genre", "radio"],
    ["track", "album"],
    ["artist", "artist"],
  ] as const)("a %s list plays under the %s context", (variant, type) => {
    renderLibrary(<EntityTrackList tracks={list} contextLabel="Label" variant={variant} contextId="ctx" />);
    fireEvent.doubleClick(rowOf("Song 3"));
    expect(player.playTrack).toHaveBeenCalledWith(list[2], { contextTracks: list, context: { type, id: "ctx", label: "Label" } });
  });

  it("puts removal first in a playlist row's menu and removes by the playlist track id", async () => {
    const onRemoveTrack = vi.fn();
    renderLibrary(
      <EntityTrackList tracks={list} contextLabel="Mix" variant="playlist" playlistTrackIds={["pt1", "pt2", "pt3"]} onRemoveTrack={onRemoveTrack} />,
    );
    fireEvent.contextMenu(rowOf("Song 2"), { clientX: 10, clientY: 10 });
    const items = await screen.findAllByRole("menuitem");
    expect(items[0]).toHaveTextContent("Remove from this playlist");
    fireEvent.click(items[0]);
    expect(onRemoveTrack).toHaveBeenCalledWith("pt2");
  });

  it("says so when there are no songs", () => {
    renderLibrary(<EntityTrackList tracks={[]} contextLabel="Mix" variant="album" />);
    expect(screen.getByRole("heading", { name: "No songs here yet" })).toBeInTheDocument();
  });
});

describe("+ New playlist", () => {
  const created: string[] = [];
  beforeEach(() => {
    created.length = 0;
    useLibraryStore.setState({ playlists: [{ id: "p1", name: "Road" }, { id: "p2", name: "My Playlist #3" }] } as never);
  });

  it.each([
    ["the name is taken", () => failure("conflict", 409), null, { message: duplicatePlaylistNameMessage, variant: "error" }],
    ["the service refuses", () => failure("internal_error", 500), null, { message: createPlaylistFailedMessage, variant: "error" }],
    ["the song is refused", () => jsonResponse({ id: "new" }), () => failure("internal_error", 500), { message: addToPlaylistFailedMessage, variant: "error" }],
    ["all goes well", () => jsonResponse({ id: "new" }), () => jsonResponse({ version: 1, trackCount: 1 }), { message: "Added to playlist", variant: "success" }],
  ])("takes the next free name and says when %s", async (_, create, add, toast) => {
    fakeApi({
      "POST /api/v1/playlists": (request) => {
        created.push((request.json as { name: string }).name);
        return create();
      },
      "POST /api/v1/playlists/new/tracks": add ?? (() => jsonResponse({}, 500)),
      "GET /api/v1/library": () => failure("internal_error", 500),
    });
    await addTrackToNewPlaylist(trackView("t1"));
    expect(created).toEqual(["My Playlist #4"]);
    expect(shownToast()).toEqual(toast);
  });
});
