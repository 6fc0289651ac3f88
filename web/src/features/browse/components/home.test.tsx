import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiEndpoints, type ApiResult } from "@/api";
import type { RecentlyPlayedResponse, Track } from "@/api/contracts";
import { usePlayerStore, usePlayLoggedStore } from "@/features/player";
import { useLibraryStore } from "@/features/library";
import { useUIStore } from "@/features/notify";
import { probe, renderBrowse } from "@/testing/browse";
import { trackView, trackViews } from "@/testing/catalogTracks";
import { Greeting, greetingRefreshMs } from "./Greeting";
import { recentRefreshDelayMs, RecentlyPlayedSection } from "./RecentlyPlayedSection";
import { Shelf } from "./Shelf";


const playTrack = vi.fn();

beforeEach(() => {
  playTrack.mockReset();
  usePlayerStore.setState({ playTrack, nowPlaying: null, isPlaying: false } as never);
  usePlayLoggedStore.setState({ version: 0 });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("Greeting", () => {
  const at = (hours: number, minutes: number) => new Date(2026, 11, 13, hours, minutes);

  it.each([
    [4, 59, "Good night"],
    [5, 0, "Good morning"],
    [11, 59, "Good morning"],
    [12, 0, "Good afternoon"],
    [16, 59, "Good afternoon"],
    [17, 0, "Good evening"],
    [21, 0, "Good night"],
  ])("reads at %i:%i %j", (hours, minutes, greeting) => {
    vi.useFakeTimers({ now: at(hours, minutes) });
    renderBrowse(<Greeting />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent(greeting);
  });

  it("shows today's date above the heading", () => {
    vi.useFakeTimers({ now: at(9, 0) });
    renderBrowse(<Greeting />);
    expect(screen.getByText(at(9, 0).toLocaleDateString(undefined, { weekday: "long", day: "numeric", month: "long" }))).toBeInTheDocument();
  });

  it("follows the clock each minute and when the window comes back into view", () => {
    vi.useFakeTimers({ now: at(16, 59), toFake: ["Date", "setInterval", "clearInterval"] });
    renderBrowse(<Greeting />);
    vi.setSystemTime(at(17, 0));
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(screen.getByRole("heading")).toHaveTextContent("Good evening");
    vi.setSystemTime(at(21, 0));
    act(() => vi.advanceTimersByTime(greetingRefreshMs));
    expect(screen.getByRole("heading")).toHaveTextContent("Good night");
  });
});

describe("RecentlyPlayedSection", () => {
  const answer = (tracks: Track[]): ApiResult<RecentlyPlayedResponse> => ({ ok: true, value: { recentlyPlayed: tracks } });
  const asTrack = (n: number) => ({ ...trackView(n), encodedTrack: null, isrc: null }) as unknown as Track;

  function serveRecents(...answers: (ApiResult<RecentlyPlayedResponse> | Promise<ApiResult<RecentlyPlayedResponse>>)[]) {
    const spy = vi.spyOn(apiEndpoints, "fetchRecentlyPlayed");
    for (const next of answers) spy.mockImplementationOnce(() => Promise.resolve(next));
    return spy;
  }

  const tileTitles = () => screen.getAllByRole("link").map((link) => link.textContent);
  const logPlay = () => act(() => usePlayLoggedStore.getState().markPlayLogged());
  const settle = async (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  it("shows a line instead of the grid while nothing was played", () => {
    renderBrowse(<RecentlyPlayedSection initialItems={[]} />);
    expect(screen.getByText("Play something and it will show up here.")).toBeInTheDocument();
  });

  it("asks again 750 ms after a logged play, once for two logs in that time", async () => {
    vi.useFakeTimers();
    const fetch = serveRecents(answer([asTrack(9)]));
    renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
    logPlay();
    await settle(recentRefreshDelayMs - 100);
    logPlay();
    await settle(recentRefreshDelayMs - 1);
    expect(fetch).not.toHaveBeenCalled();
    await settle(1);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(tileTitles()).toEqual(["Song 9"]);
  });

  it("keeps the grid for an empty or failed answer", async () => {
    vi.useFakeTimers();
    serveRecents(answer([]), { ok: false, failure: { code: "network", message: "offline" } } as never);
    renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
    for (let i = 0; i < 2; i += 1) {
      logPlay();
      await settle(recentRefreshDelayMs);
      expect(tileTitles()).toEqual(["Song 1"]);
    }
  });

  it("drops an answer asked for before a newer play was logged", async () => {
    vi.useFakeTimers();
    let releaseOld!: (value: ApiResult<RecentlyPlayedResponse>) => void;
    const old = new Promise<ApiResult<RecentlyPlayedResponse>>((resolve) => (releaseOld = resolve));
    const spy = vi.spyOn(apiEndpoints, "fetchRecentlyPlayed").mockImplementationOnce(() => old);
    renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
    logPlay();
    await settle(recentRefreshDelayMs);
    logPlay();
    spy.mockImplementationOnce(() => Promise.resolve(answer([asTrack(3)])));
    releaseOld(answer([asTrack(2)]));
    await settle(0);
    expect(tileTitles()).toEqual(["Song 1"]);
    await settle(recentRefreshDelayMs);
    expect(tileTitles()).toEqual(["Song 3"]);
  });

  it("shows seven of ten tracks and plays any of them with all ten under Recently played", () => {
    const tracks = trackViews(10);
    renderBrowse(<RecentlyPlayedSection initialItems={tracks} />);
    expect(tileTitles()).toEqual(tracks.slice(0, 7).map((track) => track.title));
    fireEvent.click(screen.getByRole("button", { name: "Play Song 4" }));
    expect(playTrack).toHaveBeenCalledWith(tracks[3], {
      contextTracks: tracks,
      context: { type: "album", id: null, label: "Recently played" },
    });
  });

  it("pauses the tile of the track that plays, and says so", () => {
    const pause = vi.fn();
    usePlayerStore.setState({ nowPlaying: { ...trackView(2), id: "t2" }, isPlaying: true, pause } as never);
    renderBrowse(<RecentlyPlayedSection initialItems={trackViews(3)} />);
    fireEvent.click(screen.getByRole("button", { name: "Pause Song 2" }));
    expect(pause).toHaveBeenCalled();
    expect(playTrack).not.toHaveBeenCalled();
  });

  it("opens a tile's artist with the bare id from its menu", () => {
    renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
    fireEvent.contextMenu(screen.getByRole("link", { name: "Song 1" }));
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Go to artist" }));
    expect(probe.location).toBe("/artist/a1");
  });

  it("draws the hero on the fall-back colour while its artwork gives none", () => {
    const { container } = renderBrowse(<RecentlyPlayedSection initialItems={[{ ...trackView(1), artworkUrl: null }]} />);
    expect(container.querySelector("[data-hero-color]")).toHaveAttribute("data-hero-color", "#2a2a31");
  });

  describe("a tile's menu", () => {
    const openMenu = () => {
      fireEvent.contextMenu(screen.getByRole("link", { name: "Song 1" }));
      return screen.getAllByRole("menu")[0]!;
    };
    const sent = { providerTrackId: "t1", title: "Song 1", artistNames: "Artist 1", durationMs: trackView(1).durationMs, artworkUrl: trackView(1).artworkUrl };

    beforeEach(() => {
      useLibraryStore.setState({ playlists: [{ id: "p7", name: "Road Trip" }, { id: "p8", name: "Gym" }] as never });
    });

    it.each([
      { choice: "+ New playlist", created: true, playlistId: "new-1" },
      { choice: "Gym", created: false, playlistId: "p8" },
    ])("adds the song to a playlist through $choice", async ({ choice, created, playlistId }) => {
      const create = vi.spyOn(apiEndpoints, "createPlaylist").mockResolvedValue({ ok: true, value: { id: "new-1" } } as never);
      const add = vi.spyOn(apiEndpoints, "addPlaylistTrack").mockResolvedValue({ ok: true, value: { version: 2, trackCount: 3 } } as never);
      renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
      fireEvent.mouseEnter(within(openMenu()).getByRole("menuitem", { name: "Add to playlist" }));
      fireEvent.click(screen.getByRole("menuitem", { name: choice }));
      await waitFor(() => expect(add).toHaveBeenCalledWith(playlistId, expect.objectContaining(sent)));
      if (created) expect(create).toHaveBeenCalledWith("My Playlist #3");
      else expect(create).not.toHaveBeenCalled();
    });

    it.each([
      {
        name: "skips a name already taken",
        playlists: ["Road Trip", "My Playlist #3"],
        answer: { ok: true, value: { id: "new-1" } },
        created: "My Playlist #4",
        error: null,
      },
      {
        name: "says so when the service refuses the name",
        playlists: ["Road Trip", "Gym"],
        answer: { ok: false, failure: { code: "conflict", message: "taken", httpStatus: 409 } },
        created: "My Playlist #3",
        error: "Playlist with this name already exists",
      },
    ])("+ New playlist $name", async ({ playlists, answer, created, error }) => {
      useLibraryStore.setState({ playlists: playlists.map((name, index) => ({ id: `p${index}`, name })) as never });
      const showError = vi.fn();
      useUIStore.setState({ showError } as never);
      const create = vi.spyOn(apiEndpoints, "createPlaylist").mockResolvedValue(answer as never);
      const add = vi.spyOn(apiEndpoints, "addPlaylistTrack").mockResolvedValue({ ok: true, value: { version: 2, trackCount: 3 } } as never);
      vi.spyOn(apiEndpoints, "fetchLibrary").mockResolvedValue({ ok: false, failure: { code: "internal_error", message: "x", httpStatus: 500 } } as never);
      renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
      fireEvent.mouseEnter(within(openMenu()).getByRole("menuitem", { name: "Add to playlist" }));
      fireEvent.click(screen.getByRole("menuitem", { name: "+ New playlist" }));
      await waitFor(() => expect(create).toHaveBeenCalledWith(created));
      if (error === null) await waitFor(() => expect(add).toHaveBeenCalledWith("new-1", expect.objectContaining(sent)));
      else await waitFor(() => expect(showError).toHaveBeenCalledWith(error));
    });

    it("copies the song's address and says so; a refused copy says it failed", async () => {
      const showToast = vi.fn();
      useUIStore.setState({ showToast } as never);
      const writeText = vi.fn().mockResolvedValue(undefined);
      vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
      renderBrowse(<RecentlyPlayedSection initialItems={[trackView(1)]} />);
      fireEvent.click(within(openMenu()).getByRole("menuitem", { name: "Copy link to song" }));
      await waitFor(() => expect(showToast).toHaveBeenCalledWith("Link copied to clipboard", "success"));
      expect(writeText.mock.calls[0]?.[0]).toMatch(/\/track\/t1$/);

      showToast.mockReset();
      writeText.mockRejectedValue(new Error("denied"));
      document.execCommand = vi.fn(() => false);
      vi.spyOn(console, "warn").mockImplementation(() => undefined);
      fireEvent.click(within(openMenu()).getByRole("menuitem", { name: "Copy link to song" }));
      await waitFor(() => expect(document.execCommand).toHaveBeenCalledWith("copy"));
      await waitFor(() => expect(showToast).toHaveBeenCalledWith("Couldn't copy the link.", "error"));
      expect(showToast).not.toHaveBeenCalledWith("Link copied to clipboard", "success");
      vi.unstubAllGlobals();
    });
  });
});

describe("Shelf", () => {
  let observed: IntersectionObserverCallback[] = [];

  beforeEach(() => {
    observed = [];
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(callback: IntersectionObserverCallback) {
          observed.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    return () => vi.unstubAllGlobals();
  });

  function sized(scroller: HTMLElement, { client, scroll }: { client: number; scroll: number }) {
    Object.defineProperty(scroller, "clientWidth", { configurable: true, value: client });
    Object.defineProperty(scroller, "scrollWidth", { configurable: true, value: scroll });
  }

  const buttons = () => [screen.getByRole("button", { name: "Scroll Hits backwards" }), screen.getByRole("button", { name: "Scroll Hits forwards" })];
  const becomeVisible = () => act(() => observed.forEach((callback) => callback([{ isIntersecting: true } as IntersectionObserverEntry], {} as IntersectionObserver)));

  function renderShelf() {
    renderBrowse(
      <Shelf title="Hits">
        <div>card</div>
      </Shelf>,
    );
    return screen.getByText("card").parentElement as HTMLElement;
  }

  it("disables both buttons when the content fits", () => {
    sized(renderShelf(), { client: 800, scroll: 800 });
    becomeVisible();
    expect(buttons().map((button) => (button as HTMLButtonElement).disabled)).toEqual([true, true]);
  });

  it("enables the buttons by the scroll position, with 8 px of slack at each end", () => {
    const scroller = renderShelf();
    sized(scroller, { client: 400, scroll: 1200 });
    becomeVisible();
    expect(buttons().map((button) => (button as HTMLButtonElement).disabled)).toEqual([true, false]);
    scroller.scrollLeft = 9;
    fireEvent.scroll(scroller);
    expect(buttons().map((button) => (button as HTMLButtonElement).disabled)).toEqual([false, false]);
    scroller.scrollLeft = 792;
    fireEvent.scroll(scroller);
    expect(buttons().map((button) => (button as HTMLButtonElement).disabled)).toEqual([false, true]);
  });

  it("looks again on resize only while the shelf is on screen", () => {
    const scroller = renderShelf();
    sized(scroller, { client: 400, scroll: 400 });
    act(() => void window.dispatchEvent(new Event("resize")));
    sized(scroller, { client: 400, scroll: 1200 });
    act(() => void window.dispatchEvent(new Event("resize")));
    expect((buttons()[1] as HTMLButtonElement).disabled).toBe(true);
    becomeVisible();
    sized(scroller, { client: 400, scroll: 2000 });
    act(() => void window.dispatchEvent(new Event("resize")));
    expect((buttons()[1] as HTMLButtonElement).disabled).toBe(false);
  });

  it("shows the empty message instead of the scroller", () => {
    renderBrowse(<Shelf title="Hits" isEmpty emptyMessage="Hits unavailable." children={null} />);
    expect(screen.getByText("Hits unavailable.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Scroll Hits/ })).toBeNull();
  });
});
