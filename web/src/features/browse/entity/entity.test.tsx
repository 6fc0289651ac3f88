import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiEndpoints, type ApiResult } from "@/api";
import type { AlbumDetail, GenreFeedResponse, Track } from "@/api/contracts";
import { useUIStore } from "@/features/notify";
import { changeArtistFollow, followErrorMessage, followFailedMessage, initialLibraryState, isSameArtist, useLibraryStore } from "@/features/library";
import { getDownloadManager } from "@/features/offline";
import { usePlayerStore } from "@/features/player";
import { createFakeBridge } from "@/testing/bridge";
import { installFakeService } from "@/testing/service";
import { renderBrowse } from "@/testing/browse";
import { trackView } from "@/testing/catalogTracks";
import { albumMeta, AlbumScreen } from "../screens/AlbumScreen";
import { notAvailableOfflineMessage } from "./EntityPage";
import { artistMeta } from "../screens/ArtistScreen";
import { genrePageNumber, loadGenrePage } from "../api/genre";
import { appendNewTracks, GenreScreen } from "../screens/GenreScreen";
import { LyricsText } from "../components/LyricsText";
import { FollowArtistButton } from "./FollowArtistButton";
import { genreCatalog, genreKey, genreSlug } from "./genres";

const asTrack = (n: number) => ({ ...trackView(n), encodedTrack: null, isrc: null }) as unknown as Track;
const ok = <T,>(value: T): Promise<ApiResult<T>> => Promise.resolve({ ok: true, value });
const refused = <T,>(): Promise<ApiResult<T>> => Promise.resolve({ ok: false, failure: { code: "http_error", message: "no" } } as ApiResult<T>);

// The song rows ask whether their songs are liked.
const noLikes = { "POST /api/v1/library/likes/batch": () => ({ liked: {} }) };

let toasts: { message: string; variant?: string }[] = [];
beforeEach(() => {
  toasts = [];
  useUIStore.setState({ showToast: (message: string, variant?: string) => void toasts.push({ message, variant }) } as never);
  useLibraryStore.setState({ ...initialLibraryState });
});
afterEach(() => vi.restoreAllMocks());

describe("genre catalogue", () => {
  it.each([
    ["R&B", "rnb"],
    ["Hip-Hop", "hip-hop"],
    ["Lo-Fi", "lo-fi"],
    ["K-Pop", "k-pop"],
    ["  Drum & Bass!! ", "drum-n-bass"],
  ])("slugs %j as %j", (name, slug) => expect(genreSlug(name)).toBe(slug));

  it("holds twenty genres and keys their context as genre:slug", () => {
    expect(genreCatalog).toHaveLength(20);
    expect(genreCatalog[5]).toEqual({ name: "R&B", slug: "rnb" });
    expect(genreKey("rnb")).toBe("genre:rnb");
  });
});

describe("meta lines", () => {
  const album = (count: number, totalDurationMs: number, releaseYear: number | null = 2020) => ({
    releaseYear,
    totalDurationMs,
    tracks: Array.from({ length: count }, (_, i) => asTrack(i)),
  });
  it.each([
    ["one song", album(1, 200_000), ["2020", "1 song", "3:20"]],
    ["no duration", album(2, 0), ["2020", "2 songs"]],
    ["no year", album(3, 3_600_000, null), ["3 songs", "1:00:00"]],
  ])("album: %s", (_, value, meta) => expect(albumMeta(value as unknown as AlbumDetail)).toEqual(meta));

  it("artist: nothing for 0 listeners", () => {
    expect(artistMeta(0)).toEqual([]);
    expect(artistMeta(1234)).toEqual([`${(1234).toLocaleString()} monthly listeners`]);
  });
});

describe("following an artist", () => {
  const follow = (isFollowing: boolean, artistId = "tarvello:artist:a1", artistName = "Artist 1") =>
    changeArtistFollow({ artistId, artistName, imageUrl: null, isFollowing });

  it("matches by bare id or by trimmed name, case-insensitively", () => {
    expect(isSameArtist({ id: "tarvello:artist:a1", name: "x" }, "a1", "y")).toBe(true);
    expect(isSameArtist({ id: "b", name: " AC/DC " }, "c", "ac/dc")).toBe(true);
    expect(isSameArtist({ id: "b", name: "" }, "c", "  ")).toBe(false);
  });

  it("does not add a second entry for an artist held under a prefixed id", async () => {
    const toggle = vi.spyOn(apiEndpoints, "toggleArtistFollow").mockReturnValue(ok({ isFollowing: true }));
    useLibraryStore.setState({ artists: [{ id: "tarvello:artist:a1", name: "Artist 1", imageUrl: null, isPinned: false }] });
    await follow(false, "a1");
    expect(useLibraryStore.getState().artists).toHaveLength(1);
    expect(toggle).toHaveBeenCalledWith({ artistId: "a1", artistName: "Artist 1", imageUrl: null, isFollowing: false });
  });

  // Only a catalogue prefix comes off: a name given as the id (the capsule's artists) keeps its colons.
  it.each([
    { name: "a prefixed id", artistId: "tarvello:artist:a1", artistName: "Artist 1", stored: "a1" },
    { name: "another catalogue's prefix", artistId: "jiosaavn:artist:a1", artistName: "Artist 1", stored: "a1" },
    { name: "a name with a colon as the id", artistId: "A: B", artistName: "A: B", stored: "A: B" },
    { name: "a prefixed name with colons", artistId: "tarvello:artist:Re:Zero: OST", artistName: "Re:Zero: OST", stored: "Re:Zero: OST" },
  ])("follows $name under the bare id and moves it to the front of the side-bar order", async ({ artistId, artistName, stored }) => {
    vi.spyOn(apiEndpoints, "toggleArtistFollow").mockReturnValue(ok({ isFollowing: true }));
    useLibraryStore.setState({ sidebarOrder: ["playlist:p1", `artist:${stored}`] });
    await expect(follow(false, artistId, artistName)).resolves.toBe(true);
    expect(useLibraryStore.getState().artists).toEqual([{ id: stored, name: artistName, imageUrl: "", isPinned: false }]);
    expect(useLibraryStore.getState().sidebarOrder).toEqual([`artist:${stored}`, "playlist:p1"]);
  });

  it("unfollows every entry that matches by id or by name", async () => {
    vi.spyOn(apiEndpoints, "toggleArtistFollow").mockReturnValue(ok({ isFollowing: false }));
    useLibraryStore.setState({
      artists: [
        { id: "a1", name: "Artist 1", imageUrl: null, isPinned: false },
        { id: "jiosaavn:artist:zz", name: "artist 1", imageUrl: null, isPinned: true },
        { id: "other", name: "Other", imageUrl: null, isPinned: false },
      ],
      sidebarOrder: ["artist:jiosaavn:artist:zz", "artist:other", "artist:tarvello:artist:a1", "artist:a1"],
    });
    await expect(follow(true)).resolves.toBe(false);
    expect(useLibraryStore.getState().artists.map((artist) => artist.id)).toEqual(["other"]);
    expect(useLibraryStore.getState().sidebarOrder).toEqual(["artist:other"]);
  });

  it.each([
    ["refused", () => refused(), followFailedMessage],
    ["thrown", () => Promise.reject(new Error("boom")), followErrorMessage],
  ])("restores the artists and the side-bar order when the change is %s", async (_, answer, message) => {
    vi.spyOn(apiEndpoints, "toggleArtistFollow").mockImplementation(answer as never);
    const artists = [{ id: "a1", name: "Artist 1", imageUrl: null, isPinned: false }];
    const order = ["playlist:p1", "artist:a1"];
    useLibraryStore.setState({ artists, sidebarOrder: order });
    await expect(follow(true)).resolves.toBe(true);
    expect(useLibraryStore.getState().artists).toEqual(artists);
    expect(useLibraryStore.getState().sidebarOrder).toEqual(order);

    useLibraryStore.setState({ artists: [], sidebarOrder: order });
    await follow(false);
    expect(useLibraryStore.getState().artists).toEqual([]);
    expect(useLibraryStore.getState().sidebarOrder).toEqual(order);
    expect(toasts).toEqual([
      { message, variant: "error" },
      { message, variant: "error" },
    ]);
  });

  it("ignores clicks while a change is pending", async () => {
    let answer!: (value: ApiResult<{ isFollowing: boolean }>) => void;
    const toggle = vi.spyOn(apiEndpoints, "toggleArtistFollow").mockReturnValue(new Promise((resolve) => (answer = resolve)));
    renderBrowse(<FollowArtistButton artistId="a1" artistName="Artist 1" imageUrl={null} initialIsFollowing={false} />);
    const button = screen.getByRole("button", { name: "Follow" });
    fireEvent.click(button);
    expect(await screen.findByRole("button", { name: "Following" })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Following" }));
    expect(toggle).toHaveBeenCalledTimes(1);
    await act(async () => answer({ ok: true, value: { isFollowing: true } }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Following" })).toBeEnabled());
  });
});

const genreRoute = (
  <Routes>
    <Route path="genre/:slug" element={<GenreScreen />} />
  </Routes>
);

describe("genre screen", () => {
  const feed = (extra: Partial<GenreFeedResponse> = {}): GenreFeedResponse => ({
    genre: { slug: "rnb", name: "R&B", artworkUrl: null },
    playlists: [{ id: "pl/1", title: "Slow Jams", subtitle: "Playlist", artworkUrl: null }],
    albums: [],
    artists: [{ id: "tarvello:artist:a/b", name: "Singer", imageUrl: null }],
    tracks: [asTrack(1), asTrack(2)],
    page: 1,
    nextPage: 2,
    ...extra,
  });

  it.each([
    [3, 3],
    [0, 1],
    [-2, 1],
    ["x", 1],
    ["4", 4],
  ])("asks for page %j as %j", (page, expected) => expect(genrePageNumber(page)).toBe(expected));

  it("refuses a missing slug without a request", async () => {
    const fetchFeed = vi.spyOn(apiEndpoints, "fetchGenreFeed");
    await expect(loadGenrePage("", 2)).resolves.toEqual({ ok: false, reason: "invalid_input" });
    expect(fetchFeed).not.toHaveBeenCalled();
  });

  it("draws a bounded page of a feed past any real one", async () => {
    // Within the size of a read (a megabyte), yet hundreds of cards and texts of 200 kB.
    const long = "M".repeat(200_000);
    const lists = (texts: boolean) =>
      Array.from({ length: 300 }, (_, i) => ({ id: `pl${i}`, title: texts && i === 0 ? long : `List ${i}`, subtitle: texts && i === 1 ? long : "", artworkUrl: null }));
    const singers = Array.from({ length: 300 }, (_, i) => ({ id: `a${i}`, name: `Singer ${i}`, imageUrl: null }));
    installFakeService({ ...noLikes, "GET /api/v1/genres/rnb": () => feed({ genre: { slug: "rnb", name: long, artworkUrl: null }, playlists: lists(true), albums: lists(false), artists: singers }) });
    renderBrowse(genreRoute, "/genre/rnb");
    expect(await screen.findAllByText("List 1")).toHaveLength(2);
    expect(document.body.textContent!.length).toBeLessThan(100_000);
    expect(document.body.querySelectorAll("*").length).toBeLessThan(5_000);
  });

  it("appends only songs not listed yet", () => {
    const listed = [trackView(1), trackView(2)];
    expect(appendNewTracks(listed, [trackView(2), trackView(3), trackView(3)]).map((t) => t.id)).toEqual([1, 2, 3].map((n) => trackView(n).id));
  });

  it("encodes service ids in links, shows more songs without duplicates, and says when that fails", async () => {
    const pages: unknown[] = [feed(), feed({ tracks: [asTrack(2), asTrack(3)], page: 2, nextPage: 3 }), new Response("{}", { status: 500 })];
    const { requests } = installFakeService({ ...noLikes, "GET /api/v1/genres/rnb": () => pages.shift() });
    renderBrowse(genreRoute, "/genre/rnb");
    expect(await screen.findByRole("heading", { level: 1, name: "R&B" })).toBeInTheDocument();
    expect(screen.getByText("1 playlist")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: /Slow Jams/ })).toHaveAttribute("href", "/playlist/pl%2F1");
    expect(screen.getByRole("link", { name: /Singer/ })).toHaveAttribute("href", "/artist/tarvello%3Aartist%3Aa%2Fb");

    fireEvent.click(screen.getByRole("button", { name: "Show more songs" }));
    await waitFor(() => expect(screen.getAllByText("Song 3")).toHaveLength(1));
    expect(screen.getAllByText("Song 2")).toHaveLength(1);
    const feedRequests = () => requests.filter((request) => request.path === "/api/v1/genres/rnb");
    expect(new URLSearchParams(feedRequests()[1].search).get("page")).toBe("2");

    fireEvent.click(screen.getByRole("button", { name: "Show more songs" }));
    expect(await screen.findByText("Could not load more songs. Try again.")).toBeInTheDocument();
    expect(new URLSearchParams(feedRequests()[2].search).get("page")).toBe("3");
  });

  it("shuffle-plays the genre with shuffle off: shuffle turns normal, the genre starts; again while playing only advances the mode", async () => {
    installFakeService({ ...noLikes, "GET /api/v1/genres/rnb": () => feed() });
    const playTrack = vi.fn();
    const toggleShuffle = vi.fn(() => usePlayerStore.setState({ shuffle: usePlayerStore.getState().shuffle === "off" ? "normal" : "smart" } as never));
    usePlayerStore.setState({ playTrack, toggleShuffle, shuffle: "off", isPlaying: false, jam: null, context: { type: "unknown", id: null, label: null } } as never);
    renderBrowse(genreRoute, "/genre/rnb");
    fireEvent.click(await screen.findByRole("button", { name: "Shuffle play R&B" }));
    expect(toggleShuffle).toHaveBeenCalledTimes(1);
    expect(usePlayerStore.getState().shuffle).toBe("normal");
    expect(playTrack).toHaveBeenCalledWith(expect.anything(), expect.objectContaining({ context: { type: "radio", id: "genre:rnb", label: "R&B" } }));

    act(() => usePlayerStore.setState({ isPlaying: true, context: { type: "radio", id: "genre:rnb", label: "R&B" } } as never));
    fireEvent.click(screen.getByRole("button", { name: "Shuffle play R&B" }));
    expect(toggleShuffle).toHaveBeenCalledTimes(2);
    expect(playTrack).toHaveBeenCalledTimes(1);
  });

  it("draws a playlist the feed gives no cover with the mosaic the library holds for it", async () => {
    const covers = ["https://media.example/a.jpg", "https://media.example/b.jpg", "https://media.example/c.jpg", "https://media.example/d.jpg"];
    useLibraryStore.setState({ playlists: [{ id: "pl/1", name: "Slow Jams", artworkUrl: null, first4Artworks: covers }] as never });
    installFakeService({ ...noLikes, "GET /api/v1/genres/rnb": () => feed() });
    renderBrowse(genreRoute, "/genre/rnb");
    const title = await screen.findByText("Slow Jams");
    const card = title.closest("a")!.parentElement!.parentElement!;
    await vi.waitFor(() => expect(card.querySelectorAll("img").length).toBeGreaterThanOrEqual(covers.length));
  });

  it("shows the error panel with a retry when the feed fails", async () => {
    const answers: unknown[] = [new Response("{}", { status: 500 }), feed()];
    const { requests } = installFakeService({ ...noLikes, "GET /api/v1/genres/rnb": () => answers.shift() });
    renderBrowse(genreRoute, "/genre/rnb");
    fireEvent.click(await screen.findByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("heading", { level: 1, name: "R&B" })).toBeInTheDocument();
    expect(requests.filter((request) => request.path === "/api/v1/genres/rnb")).toHaveLength(2);
  });
});

describe("an album never opened, offline", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    act(() => void window.dispatchEvent(new Event("online")));
  });

  it("says it is not available offline, under the offline note", async () => {
    // Out of reach: every request fails the way a fetch without a network does.
    const unreachable = () => Promise.reject(new TypeError("Failed to fetch"));
    installFakeService({ ...noLikes, "GET /api/v1/albums/never-opened": unreachable, "GET /api/v1/health": unreachable });
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event("offline")));
    renderBrowse(
      <Routes>
        <Route path="release/:id" element={<AlbumScreen />} />
      </Routes>,
      "/release/never-opened",
    );
    expect(await screen.findByText(notAvailableOfflineMessage)).toBeInTheDocument();
    expect(screen.getByText(/You're offline/)).toBeInTheDocument();
  });
});

describe("album screen download", () => {
  const album: AlbumDetail = {
    id: "tarvello:album:al1",
    title: "Night Drive",
    type: "album",
    artworkUrl: "https://art.example/al1.jpg",
    releaseYear: 2020,
    isExplicit: false,
    label: null,
    artists: [{ id: "tarvello:artist:a1", name: "Artist 1", imageUrl: null }],
    tracks: [asTrack(3), asTrack(1), asTrack(2)].map((track) => ({ ...track, artworkUrl: `https://art.example/${track.id}.jpg` })),
    totalDurationMs: 540_000,
    similarAlbums: [],
  };
  // The probes of the browse render own "/album/:id", so the screen is mounted under another path.
  const albumRoute = (
    <Routes>
      <Route path="release/:id" element={<AlbumScreen />} />
    </Routes>
  );
  const manager = getDownloadManager();

  beforeEach(async () => {
    // Offline, so the songs wait in the index instead of downloading.
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    createFakeBridge({ auth_access_token: () => "token", offline_free_bytes: () => null, offline_remove: () => null, offline_cancel: () => null });
    await manager.start("listener");
  });
  afterEach(() => manager.removeAll());

  it("stores the whole album under its own key, in album order, and offers to cancel while it downloads", async () => {
    installFakeService({ ...noLikes, "GET /api/v1/albums/al1": () => album });
    renderBrowse(albumRoute, "/release/al1");
    fireEvent.click(await screen.findByRole("button", { name: "Download Night Drive" }));

    await waitFor(() => expect(manager.store.getState().index.collections["album:tarvello:album:al1"]).toBeDefined());
    const { index } = manager.store.getState();
    expect(index.collections["album:tarvello:album:al1"]).toMatchObject({
      kind: "album",
      title: "Night Drive",
      artworkUrl: `https://art.example/${asTrack(3).id}.jpg`,
      trackIds: [3, 1, 2].map((n) => trackView(n).id),
    });
    expect(Object.keys(index.tracks).sort()).toEqual([1, 2, 3].map((n) => trackView(n).id));
    expect(await screen.findByRole("button", { name: "Downloading Night Drive. Click to cancel." })).toBeInTheDocument();
    expect(toasts).toContainEqual({ message: "Downloading Night Drive" });
  });
});

describe("a song's plain lyrics", () => {
  it("of 6,000 lines draw only the lines near the view, in order", () => {
    const text = Array.from({ length: 6000 }, (_, i) => (i % 4 === 3 ? "" : `Verse ${i}`)).join("\n");
    const { container } = render(
      <main className="overflow-y-auto">
        <LyricsText text={text} />
      </main>,
    );
    const drawn = Array.from(container.querySelectorAll("p"), (line) => line.textContent);
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn.length).toBeLessThan(100);
    expect(drawn.slice(0, 5)).toEqual(["Verse 0", "Verse 1", "Verse 2", "", "Verse 4"]);
  });
});
