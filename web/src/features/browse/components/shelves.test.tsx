import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiEndpoints, type ApiResult, toTrackViews } from "@/api";
import type { AlbumDetail, DiscoverResponse, HomeResponse, Track, TrackDetail } from "@/api/contracts";
import { usePlayerStore } from "@/features/player";
import { HomeScreen } from "../screens/HomeScreen";
import { discoverQuery } from "../api/discover";
import { homeQuery } from "../api/home";
import { createFakeBridge } from "@/testing/bridge";
import { clearAccessTokenCache } from "@/testing/session";
import { probe, renderBrowse, testQueryClient } from "@/testing/browse";
import { catalogItem, trackView } from "@/testing/catalogTracks";
import { CatalogShelf } from "./CatalogShelf";
import { EntityShelf } from "./EntityShelf";


const playTrack = vi.fn();
const enqueueTracks = vi.fn();
const addToQueue = vi.fn();

const asTrack = (n: number) => trackView(n) as unknown as Track;
const ok = <T,>(value: T): Promise<ApiResult<T>> => Promise.resolve({ ok: true, value });

beforeEach(() => {
  for (const spy of [playTrack, enqueueTracks, addToQueue]) spy.mockReset();
  usePlayerStore.setState({ playTrack, enqueueTracks, addToQueue, jam: null, nowPlaying: null, isPlaying: false } as never);
});

describe("CatalogShelf", () => {
  it("resolves an album card by its bare id and plays it under the album", async () => {
    const tracks = Array.from({ length: 12 }, (_, i) => asTrack(i + 1));
    const fetchAlbum = vi.spyOn(apiEndpoints, "fetchAlbumDetail").mockImplementation(() => ok({ title: "Back in Black", tracks } as AlbumDetail));
    const album = catalogItem({ entityType: "album", providerTrackId: "tarvello:album:bib", title: "Back in Black" });
    // As the player does: a start sets the context, so the rest of the album may follow.
    playTrack.mockImplementation((_track: unknown, options?: { context?: unknown }) => usePlayerStore.setState({ context: options?.context ?? null } as never));
    renderBrowse(<CatalogShelf title="Rock" items={[album]} />);
    fireEvent.click(screen.getByRole("button", { name: "Play Back in Black" }));
    await waitFor(() => expect(playTrack).toHaveBeenCalled());
    expect(fetchAlbum).toHaveBeenCalledWith("bib");
    const views = toTrackViews(tracks);
    expect(playTrack).toHaveBeenCalledWith(views[0], {
      contextTracks: views.slice(0, 10),
      context: { type: "album", id: "bib", label: "Back in Black" },
    });
    await waitFor(() => expect(enqueueTracks).toHaveBeenCalledWith(views.slice(10), "context"));
  });

  it("plays a track card alone, without a new context", async () => {
    vi.spyOn(apiEndpoints, "fetchTrackDetail").mockImplementation(() => ok({ track: asTrack(1) } as TrackDetail));
    renderBrowse(<CatalogShelf title="Rock" items={[catalogItem()]} />);
    fireEvent.click(screen.getByRole("button", { name: "Play Thunderstruck" }));
    await waitFor(() => expect(playTrack).toHaveBeenCalledTimes(1));
    const [view, options] = playTrack.mock.calls[0] ?? [];
    expect(view).toEqual(toTrackViews([asTrack(1)])[0]);
    expect(options).toBeUndefined();
  });

  it("shows a failed play under the shelf", async () => {
    vi.spyOn(apiEndpoints, "fetchTrackDetail").mockImplementation(() =>
      Promise.resolve({ ok: false, failure: { code: "not_found", message: "gone" } } as never),
    );
    renderBrowse(<CatalogShelf title="Rock" items={[catalogItem()]} />);
    fireEvent.click(screen.getByRole("button", { name: "Play Thunderstruck" }));
    expect(await screen.findByText("That track is no longer available from the provider.")).toBeInTheDocument();
    expect(playTrack).not.toHaveBeenCalled();
  });

  it.each([
    { fault: "a slash", name: "AC/DC" },
    { fault: "a colon", name: "A: B" },
  ])("opens the artist of a name with $fault as one whole route segment", ({ name }) => {
    renderBrowse(<CatalogShelf title="Rock" items={[catalogItem({ artistNames: [name] })]} />);
    fireEvent.contextMenu(screen.getByRole("link", { name: "Thunderstruck" }));
    // The first menu is the card's own; "Add to playlist" may show its sub-menu beside it.
    fireEvent.click(within(screen.getAllByRole("menu")[0]!).getByRole("menuitem", { name: "Go to artist" }));
    expect(screen.getByRole("heading", { name: "Artist page" })).toBeInTheDocument();
    expect(probe.params.id).toBe(name);
  });

  it("queues a track card under its own key and its artists by name", () => {
    renderBrowse(<CatalogShelf title="Rock" items={[catalogItem({ artistNames: ["AC/DC", "Brian Johnson"] })]} />);
    fireEvent.contextMenu(screen.getByRole("link", { name: "Thunderstruck" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Add to queue" }));
    expect(addToQueue).toHaveBeenCalledWith(
      expect.objectContaining({
        id: "tarvello:track:t1",
        durationMs: 292_000,
        albumId: null,
        artists: [
          { id: "tarvello:artist:AC/DC", name: "AC/DC" },
          { id: "tarvello:artist:Brian Johnson", name: "Brian Johnson" },
        ],
      }),
      "user",
    );
  });

  it.each([
    { entityType: "track" as const, disabled: false },
    { entityType: "album" as const, disabled: true },
    { entityType: "playlist" as const, disabled: true },
  ])("offers Add to playlist and Add to queue only for songs ($entityType)", ({ entityType, disabled }) => {
    renderBrowse(<CatalogShelf title="Rock" items={[catalogItem({ entityType })]} />);
    fireEvent.contextMenu(screen.getByRole("link", { name: "Thunderstruck" }));
    const menu = screen.getAllByRole("menu")[0]!;
    for (const name of ["Add to playlist", "Add to queue"]) {
      const item = within(menu).getByRole("menuitem", { name });
      if (disabled) expect(item).toHaveAttribute("aria-disabled", "true");
      else expect(item).not.toHaveAttribute("aria-disabled");
    }
  });

  it("shows every card's play as busy while one plays, so no second press starts", async () => {
    let answer!: (value: ApiResult<TrackDetail>) => void;
    vi.spyOn(apiEndpoints, "fetchTrackDetail").mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    renderBrowse(<CatalogShelf title="Rock" items={[catalogItem(), catalogItem({ providerTrackId: "t2", title: "Hells Bells" })]} />);
    fireEvent.click(screen.getByRole("button", { name: "Play Thunderstruck" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Play Hells Bells" })).toBeDisabled());
    answer({ ok: true, value: { track: asTrack(1) } as TrackDetail });
    await waitFor(() => expect(screen.getByRole("button", { name: "Play Hells Bells" })).toBeEnabled());
    expect(playTrack).toHaveBeenCalledTimes(1);
  });
});

describe("EntityShelf", () => {
  it("follows in-app paths in the app and sends anything else outside", () => {
    renderBrowse(
      <EntityShelf
        title="Made for you"
        entities={[
          { id: "m1", title: "Daily Mix", subtitle: "", artworkUrl: null, href: "/playlist/m1" },
          { id: "m2", title: "Elsewhere", subtitle: "", artworkUrl: null, href: "https://example.com/m2" },
          { id: "m3", title: "Sneaky", subtitle: "", artworkUrl: null, href: "javascript:alert(1)" },
        ]}
      />,
    );
    expect(screen.getByRole("link", { name: "Daily Mix" })).toHaveAttribute("href", "/playlist/m1");
    const outside = screen.getByRole("link", { name: "Elsewhere" });
    expect(outside).toHaveAttribute("target", "_blank");
    expect(screen.getByText("Sneaky").closest("a")).not.toHaveAttribute("href");
    // Only albums and playlists play from here.
    expect(screen.getByRole("button", { name: "Play Daily Mix" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Play Elsewhere" })).toBeNull();
  });
});

describe("HomeScreen", () => {
  const home = (extra: Partial<HomeResponse> = {}) => ({ recentlyPlayed: [], madeForYou: [], shelves: [], suggested: [], ...extra });

  function renderHome(answer: ReturnType<typeof home>, topArtists: DiscoverResponse["topArtists"] = []) {
    const client = testQueryClient();
    client.setQueryData(homeQuery.queryKey, answer);
    client.setQueryData(discoverQuery.queryKey, { topArtists, trending: [], charts: [], newReleases: [], featuredPlaylists: [] });
    return renderBrowse(<HomeScreen />, "/home", client);
  }

  it("shows only the greeting, the line and the empty state when everything is empty", async () => {
    renderHome(home());
    expect(await screen.findByRole("heading", { name: "Your home fills up as you listen" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent(/^Good /);
    expect(screen.getByText("Play something and it will show up here.")).toBeInTheDocument();
    expect(screen.queryAllByRole("region").map((region) => region.getAttribute("aria-label"))).toEqual(["Home", "Recently played"]);
  });

  it("shows the shelves in order, with the top artists linked by their whole id", async () => {
    renderHome(
      home({
        recentlyPlayed: [trackView(1)],
        suggested: [trackView(2)],
        madeForYou: [{ id: "m1", title: "Daily Mix", subtitle: "", artworkUrl: null, href: "/playlist/m1" }],
        shelves: [
          { title: "Rock", genreSlug: "rock", items: [catalogItem()] },
          { title: "Jazz", items: [] },
        ],
      }),
      [{ provider: "tarvello", providerArtistId: "AC/DC", name: "AC/DC", imageUrl: null, subtitle: "" }],
    );
    expect(screen.getAllByRole("heading", { level: 2 }).map((heading) => heading.textContent)).toEqual([
      "Made for you",
      "Suggested for you",
      "Rock",
      "Jazz",
      "Top Artists",
    ]);
    expect(screen.getByRole("link", { name: "Rock" })).toHaveAttribute("href", "/genre/rock");
    expect(screen.getByText("Jazz unavailable.")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Your home fills up as you listen" })).toBeNull();
    fireEvent.click(screen.getByRole("link", { name: "AC/DC" }));
    expect(probe.params.id).toBe("AC/DC");
  });

  describe("an answer past any real home", () => {
    // Whatever the service sends, the screen draws a bounded page, and what it bounds still shows.
    const mega = "M".repeat(1_000_000);
    const cards = (count: number) => Array.from({ length: count }, (_, i) => catalogItem({ providerTrackId: `t${i}`, title: `Card ${i}` }));
    const shelves = (count: number, each: number) => Array.from({ length: count }, (_, i) => ({ title: `Shelf ${i}`, items: cards(each) }));
    const mixes = (count: number, subtitle = "") =>
      Array.from({ length: count }, (_, i) => ({ id: `m${i}`, title: `Mix ${i}`, subtitle, artworkUrl: null, href: `/playlist/m${i}` }));
    const songs = (count: number, title?: string) => Array.from({ length: count }, (_, i) => ({ ...asTrack(i + 1), ...(title ? { title } : {}) }));
    const noDiscover = { topArtists: [], trending: [], charts: [], newReleases: [], featuredPlaylists: [] };

    it.each([
      ["a shelf titled with a megabyte", home({ shelves: [{ eyebrow: mega, title: mega, items: cards(20) }] }), "Card 19"],
      ["200 shelves", home({ shelves: shelves(200, 2) }), "Shelf 0"],
      ["a shelf of 3,000 cards", home({ shelves: shelves(1, 3000) }), "Card 0"],
      ["a card of a megabyte's title and subtitle and 5,000 artists", home({ shelves: [{ title: "Shelf 0", items: [catalogItem({ title: mega, subtitle: mega, artistNames: Array.from({ length: 5000 }, (_, i) => `Artist ${i}`) })] }] }), "Shelf 0"],
      ["3,000 mixes made for you, each with a megabyte's subtitle", home({ madeForYou: mixes(3000, mega) }), "Mix 0"],
      ["a song played recently titled with a megabyte", home({ recentlyPlayed: songs(1, mega) }), "Artist 1"],
      ["3,000 suggested songs", home({ suggested: songs(3000) }), "Suggested for you"],
    ])("%s", async (_, answer, shown) => {
      vi.spyOn(apiEndpoints, "fetchHome").mockResolvedValue({ ok: true, value: answer as HomeResponse });
      vi.spyOn(apiEndpoints, "fetchDiscover").mockResolvedValue({ ok: true, value: noDiscover });
      renderBrowse(<HomeScreen />, "/home", testQueryClient());
      expect((await screen.findAllByText(shown)).length).toBeGreaterThan(0);
      expect(document.body.textContent!.length).toBeLessThan(100_000);
      expect(document.body.querySelectorAll("*").length).toBeLessThan(5_000);
    });
  });

  it("shows the failure with a retry", async () => {
    clearAccessTokenCache();
    createFakeBridge({ auth_access_token: () => "tok" });
    vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new TypeError("Failed to fetch"))));
    renderBrowse(<HomeScreen />);
    expect(await screen.findByRole("button", { name: "Try again" })).toBeInTheDocument();
    vi.unstubAllGlobals();
  });

  it("offline with no home read before, says so instead of loading for ever; a kept home stays", async () => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event("offline")));
    try {
      clearAccessTokenCache();
      createFakeBridge({ auth_access_token: () => "tok" });
      vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new TypeError("Failed to fetch"))));
      const { unmount } = renderBrowse(<HomeScreen />);
      expect(await screen.findByText(/Home is not available offline/)).toBeInTheDocument();
      expect(screen.getByText(/You're offline/)).toBeInTheDocument();
      expect(screen.queryByLabelText("Loading")).toBeNull();
      unmount();

      renderHome(home({ madeForYou: [{ id: "m1", title: "Daily Mix", subtitle: "", artworkUrl: null, href: "/playlist/m1" }] }));
      expect(await screen.findByRole("heading", { name: "Made for you" })).toBeInTheDocument();
      expect(screen.queryByText(/Home is not available offline/)).toBeNull();
    } finally {
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
      act(() => void window.dispatchEvent(new Event("online")));
    }
  });
});
