import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { jsonResponse, recordingFetch, type FetchAnswer, type RecordedRequest } from "@/testing/fetch";
import { clearAccessTokenCache } from "@/testing/session";
import { usePlayerStore } from "@/features/player";
import { mainContentId } from "@/design";
import { createFakeBridge } from "@/testing/bridge";
import { clearSearchCache } from "../api/search";
import { searchDebounceMs, searchRecoveryDelaysMs } from "../hooks/useSearch";
import { SearchScreen } from "../screens/SearchScreen";
import { searchHistoryStore } from "../searchHistoryStore";
import { answer, hit } from "@/testing/searchFixtures";
import { probe, renderBrowse } from "@/testing/browse";
import { nextActiveIndex, SearchBox } from "./SearchBox";


let requests: RecordedRequest[];

function serve(reply: FetchAnswer) {
  const recorder = recordingFetch(reply);
  requests = recorder.requests;
  vi.stubGlobal("fetch", recorder.fetchImpl);
}

/** A search answer past what the page reads of one (1 MiB). */
const oversized = () => jsonResponse(answer("big", { tracks: [hit("track", "s1", { title: "x".repeat(1_100_000) })] }));
const queryOf = (request: RecordedRequest) => new URL(request.url).searchParams.get("q");
const songs = (q: string) =>
  answer(q, {
    tracks: [
      hit("track", "s1", { title: "Blue Monday", artists: [{ id: "a1", name: "New Order" }], href: "/track/s1" }),
      hit("track", "s2", { title: "Blue Velvet", href: "/track/s2" }),
    ],
    artists: [hit("artist", "r1", { title: "Blue Oyster", href: "/artist/r1" })],
  });

beforeEach(() => {
  clearSearchCache();
  clearAccessTokenCache();
  localStorage.clear();
  searchHistoryStore.getState().clearRecent();
  createFakeBridge({ auth_access_token: () => "tok" });
  serve((request) => jsonResponse(songs(queryOf(request) ?? "")));
  usePlayerStore.setState({ playTrack: vi.fn(), jam: null, nowPlaying: null } as never);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("nextActiveIndex", () => {
  it.each([
    ["ArrowDown", -1, 0],
    ["ArrowDown", 1, 2],
    ["ArrowDown", 2, 0],
    ["ArrowUp", -1, 2],
    ["ArrowUp", 1, 0],
    ["ArrowUp", 0, -1],
    ["Home", 2, 0],
    ["End", 0, 2],
    ["Home", -1, undefined],
    ["End", -1, undefined],
    ["Enter", 1, undefined],
  ])("%s from %i of three goes to %s", (key, active, expected) => expect(nextActiveIndex(key, active, 3)).toBe(expected));

  it("does not move in an empty list", () => expect(nextActiveIndex("ArrowDown", -1, 0)).toBeUndefined());
});

describe("SearchBox", () => {
  const box = () => screen.getByRole("combobox", { name: "Search" });
  const options = () => within(screen.getByRole("listbox")).queryAllByRole("option");
  const activeText = () => {
    const id = box().getAttribute("aria-activedescendant");
    return id ? document.getElementById(id)?.textContent : null;
  };
  const key = (name: string) => fireEvent.keyDown(box(), { key: name });
  const settle = async (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

  async function typeAndWait(text: string) {
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: text } });
    await settle(searchDebounceMs);
    await settle(0);
  }

  it("is a search input with a listbox", () => {
    renderBrowse(<SearchBox />);
    expect(box()).toHaveAttribute("type", "search");
    expect(box()).toHaveAttribute("placeholder", "What do you want to listen to?");
  });

  it("sends nothing for one letter and one request 250 ms after the last key for two", async () => {
    vi.useFakeTimers();
    renderBrowse(<SearchBox />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "b" } });
    await settle(1000);
    expect(requests).toHaveLength(0);
    fireEvent.change(box(), { target: { value: "bl" } });
    await settle(searchDebounceMs - 1);
    fireEvent.change(box(), { target: { value: "blu" } });
    await settle(searchDebounceMs - 1);
    expect(requests).toHaveLength(0);
    await settle(1);
    expect(requests.map(queryOf)).toEqual(["blu"]);
    await settle(0);
    expect(screen.getByRole("listbox", { name: "Search suggestions" })).toBeInTheDocument();
    expect(options().length).toBeGreaterThan(1);
  });

  it("leaving the box during the pause sends nothing, and coming back asks again", async () => {
    vi.useFakeTimers();
    renderBrowse(<SearchBox />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "blue" } });
    await settle(searchDebounceMs - 1);
    fireEvent.blur(box(), { relatedTarget: document.body });
    await settle(1000);
    expect(requests).toHaveLength(0);
    expect(screen.queryByRole("status", { name: "Searching" })).toBeNull();
    fireEvent.focus(box());
    await settle(searchDebounceMs);
    await settle(0);
    expect(requests.map(queryOf)).toEqual(["blue"]);
    expect(options().length).toBeGreaterThan(1);
  });

  it("moves through the options by keyboard and leaves in two Escapes, for the main area rather than the document", async () => {
    vi.useFakeTimers();
    renderBrowse(
      <>
        <SearchBox />
        <main id={mainContentId} tabIndex={-1} />
      </>,
    );
    box().focus();
    await typeAndWait("blue");
    const count = options().length;
    const texts = options().map((option) => option.textContent);
    key("ArrowUp");
    expect(activeText()).toBe(texts[count - 1]);
    key("ArrowDown");
    expect(activeText()).toBe(texts[0]);
    key("End");
    expect(activeText()).toBe(texts[count - 1]);
    key("Home");
    expect(activeText()).toBe(texts[0]);
    key("ArrowUp");
    expect(activeText()).toBeNull();
    key("ArrowDown");
    key("Escape");
    expect(activeText()).toBeNull();
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    key("Escape");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("main")).toHaveFocus();
    key("ArrowDown");
    expect(screen.getByRole("listbox")).toBeInTheDocument();
  });

  it("searches the typed text on Enter: history, a warm cache and the search page", async () => {
    vi.useFakeTimers();
    renderBrowse(<SearchBox />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "  new order " } });
    key("Enter");
    await settle(0);
    expect(probe.location).toBe("/search?q=new%20order");
    expect(searchHistoryStore.getState().recent).toEqual(["new order"]);
    expect(requests.map(queryOf)).toEqual(["new order"]);
  });

  describe("a long text", () => {
    const long = "la ".repeat(33_334).slice(0, 100_000);
    it.each([
      // typed or pasted, what the box keeps, whether it says so
      ["of 100,000 characters", long, long.slice(0, 200), true],
      ["of 201 characters", "x".repeat(201), "x".repeat(200), true],
      ["of 200 characters", "x".repeat(200), "x".repeat(200), false],
      ["whose 200th character is half of an emoji", "x".repeat(199) + "🎵🎵", "x".repeat(199), true],
    ])("%s is cut to what a search takes, and that is searched and remembered", async (_, typed, kept, said) => {
      vi.useFakeTimers();
      renderBrowse(<SearchBox />);
      fireEvent.focus(box());
      fireEvent.change(box(), { target: { value: typed } });
      expect(box()).toHaveValue(kept);
      const note = screen.queryByText("Searches are limited to 200 characters.");
      expect(note !== null).toBe(said);
      if (note) expect(box()).toHaveAccessibleDescription("Searches are limited to 200 characters.");
      key("Enter");
      await settle(0);
      expect(requests.map(queryOf)).toEqual([kept.trim()]);
      expect(searchHistoryStore.getState().recent).toEqual([kept.trim()]);
      expect(probe.location).toBe(`/search?q=${encodeURIComponent(kept.trim())}`);
    });

    it("is said no more once the text is within the limit again", () => {
      renderBrowse(<SearchBox />);
      fireEvent.focus(box());
      fireEvent.change(box(), { target: { value: "x".repeat(300) } });
      expect(screen.getByText("Searches are limited to 200 characters.")).toBeInTheDocument();
      fireEvent.change(box(), { target: { value: "x".repeat(199) } });
      expect(screen.queryByText("Searches are limited to 200 characters.")).toBeNull();
    });
  });

  describe("after Enter", () => {
    async function searchFrom(path: string) {
      vi.useFakeTimers();
      renderBrowse(<SearchBox />, path);
      await typeAndWait("blue");
      expect(screen.getByRole("listbox", { name: "Search suggestions" })).toBeInTheDocument();
      key("Enter");
      await settle(0);
      expect(probe.location).toBe("/search?q=blue");
      expect(screen.queryByRole("listbox")).toBeNull();
      expect(box()).toHaveAttribute("aria-expanded", "false");
    }

    it.each(["/home", "/search?q=old"])("closes the list from %s and a new focus of the box does not reopen it", async (path) => {
      await searchFrom(path);
      // WebKitGTK focuses the box again when the window becomes active; nothing blurred it in the page.
      fireEvent.focus(box());
      await settle(searchDebounceMs);
      expect(screen.queryByRole("listbox")).toBeNull();
      key("ArrowDown");
      expect(screen.getByRole("listbox", { name: "Search suggestions" })).toBeInTheDocument();
    });

    it("keeps it closed across the window losing and regaining focus, and opens it on typing", async () => {
      await searchFrom("/home");
      fireEvent.blur(box(), { relatedTarget: null });
      fireEvent.focus(box());
      expect(screen.queryByRole("listbox")).toBeNull();
      fireEvent.change(box(), { target: { value: "blue m" } });
      expect(screen.getByRole("listbox", { name: "Search suggestions" })).toBeInTheDocument();
    });

    it.each([
      { how: "focus moved to another element", leave: () => fireEvent.blur(box(), { relatedTarget: document.body }), back: () => fireEvent.focus(box()) },
      { how: "a press on the box", leave: () => undefined, back: () => fireEvent.mouseDown(box()) },
    ])("opens it again when the user comes back to the box ($how)", async ({ leave, back }) => {
      await searchFrom("/home");
      leave();
      back();
      expect(screen.getByRole("listbox", { name: "Search suggestions" })).toBeInTheDocument();
    });
  });

  it("shows recent searches for short text and searches one on Enter", async () => {
    ["daft punk", "abba"].forEach(searchHistoryStore.getState().addRecent);
    renderBrowse(<SearchBox />);
    fireEvent.focus(box());
    expect(screen.getByRole("listbox", { name: "Recent searches" })).toBeInTheDocument();
    expect(options().map((option) => option.textContent)).toEqual(["abba", "daft punk"]);
    fireEvent.click(screen.getByRole("button", { name: 'Remove "abba" from recent searches' }));
    expect(options().map((option) => option.textContent)).toEqual(["daft punk"]);
    key("ArrowDown");
    key("Enter");
    expect(probe.location).toBe("/search?q=daft%20punk");
  });

  it("plays a playable song from the list under the search, and its Go to link opens it", async () => {
    vi.useFakeTimers();
    const song = { id: "s1", title: "Blue Monday", artists: [], albumId: null, albumTitle: null, artworkUrl: null, durationMs: 1, isExplicit: false };
    serve((request) =>
      request.url.includes("/api/v1/tracks/")
        ? jsonResponse({ track: song, artists: [], album: null, siblings: [], downloadUrl: null })
        : jsonResponse(songs(queryOf(request) ?? "")),
    );
    renderBrowse(<SearchBox />);
    await typeAndWait("blue");
    expect(screen.getByRole("button", { name: "Open Blue Oyster" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Play Blue Monday" }));
    await settle(0);
    await settle(0);
    const playTrack = (usePlayerStore.getState() as unknown as { playTrack: ReturnType<typeof vi.fn> }).playTrack;
    expect(playTrack).toHaveBeenCalledWith(expect.objectContaining({ id: "s1" }), { context: { type: "search", id: null, label: "Blue Monday" } });
    expect(requests.some((request) => new URL(request.url).pathname === "/api/v1/tracks/tarvello%3Atrack%3As1")).toBe(true);
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.mouseDown(box());
    fireEvent.focus(box());
    fireEvent.click(screen.getByText("Go to Blue Monday"));
    expect(probe.location).toBe("/track/s1");
  });

  it("opens a result only at an in-app path, and remembers its title", async () => {
    vi.useFakeTimers();
    serve((request) =>
      jsonResponse(
        answer(queryOf(request) ?? "", {
          albums: [hit("album", "x1", { title: "Outside", href: "https://example.com/x1" }), hit("album", "x2", { title: "Inside", href: "/album/x2" })],
        }),
      ),
    );
    renderBrowse(<SearchBox />);
    await typeAndWait("side");
    fireEvent.click(screen.getByRole("button", { name: "Open Outside" }));
    expect(probe.location).toBe("/home");
    fireEvent.mouseDown(box());
    fireEvent.focus(box());
    fireEvent.click(screen.getByRole("button", { name: "Open Inside" }));
    expect(probe.location).toBe("/album/x2");
    expect(searchHistoryStore.getState().recent).toEqual(["Inside", "Outside"]);
  });

  it("says when the service has nothing, and when it fails", async () => {
    vi.useFakeTimers();
    serve((request) => (queryOf(request) === "zzz" ? jsonResponse(answer("zzz")) : queryOf(request) === "big" ? oversized() : jsonResponse({}, 500)));
    renderBrowse(<SearchBox />);
    await typeAndWait("zzz");
    expect(screen.getByText("No results for “zzz”")).toBeInTheDocument();
    await typeAndWait("yyy");
    expect(screen.getByText("Search is temporarily unavailable.")).toBeInTheDocument();
    await typeAndWait("big");
    expect(screen.getByText("The answer is too large.")).toBeInTheDocument();
  });
});

describe("SearchScreen", () => {
  it("searches no more than 200 characters of a longer address", async () => {
    renderBrowse(<SearchScreen />, `/search?q=${"b".repeat(100_000)}`);
    await screen.findByRole("heading", { name: `Search results for ${"b".repeat(200)}` });
    expect(requests.map(queryOf)).toEqual(["b".repeat(200)]);
  });

  it("says an answer refused for its size is too large, as the home does", async () => {
    serve(oversized);
    renderBrowse(<SearchScreen />, "/search?q=blue");
    expect(await screen.findByRole("alert")).toHaveTextContent("The answer is too large.");
  });

  it("shows the throttling message with the retry delay", async () => {
    serve(() => jsonResponse({ error: { code: "rate_limited" } }, 429, { "retry-after": "7" }));
    renderBrowse(<SearchScreen />, "/search?q=blue");
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("You are searching a little too fast. Try again shortly.");
    expect(alert).toHaveTextContent("7s");
  });

  // Each way a search can fail, as the service or the connection produces it.
  const faults: { fault: string; reply: FetchAnswer; waitMs: number }[] = [
    { fault: "a server error", reply: () => jsonResponse({ error: { code: "internal_error" } }, 500), waitMs: searchRecoveryDelaysMs[0]! },
    { fault: "an answer that is not JSON", reply: () => new Response("<html>busy</html>", { status: 200, headers: { "content-type": "text/html" } }), waitMs: searchRecoveryDelaysMs[0]! },
    { fault: "an answer of the wrong shape", reply: () => jsonResponse({ results: "none" }), waitMs: searchRecoveryDelaysMs[0]! },
    { fault: "an answer past the proxy's deadline", reply: () => jsonResponse({ error: { code: "timeout" } }, 504), waitMs: searchRecoveryDelaysMs[0]! },
    { fault: "a cut connection", reply: () => Promise.reject(new TypeError("Load failed")), waitMs: searchRecoveryDelaysMs[0]! },
    { fault: "a rate limit of 3 s", reply: () => jsonResponse({ error: { code: "rate_limited" } }, 429, { "retry-after": "3" }), waitMs: 3000 },
  ];

  /** Serves `reply` until `recover()`, then the songs of the asked query. */
  function serveFailing(reply: FetchAnswer) {
    let failing = true;
    serve((request) => (failing ? reply(request) : jsonResponse(songs(queryOf(request) ?? ""))));
    return () => void (failing = false);
  }

  it.each(faults)("offers Try again after $fault and shows the results it brings", async ({ reply }) => {
    const recover = serveFailing(reply);
    renderBrowse(<SearchScreen />, "/search?q=blue");
    const alert = await screen.findByRole("alert");
    recover();
    fireEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("heading", { name: "Songs" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each(faults)("asks again by itself after $fault, once its wait is over", async ({ reply, waitMs }) => {
    vi.useFakeTimers();
    const settle = async (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
    const recover = serveFailing(reply);
    renderBrowse(<SearchScreen />, "/search?q=blue");
    await settle(0);
    await settle(0);
    expect(screen.getByRole("alert")).toBeInTheDocument();
    const asked = requests.length;
    recover();
    await settle(waitMs - 100);
    expect(requests).toHaveLength(asked);
    await settle(100);
    await settle(0);
    expect(screen.getByRole("heading", { name: "Songs" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the sections with filters, and one section under a filter", async () => {
    renderBrowse(<SearchScreen />, "/search?q=blue");
    expect(await screen.findByRole("heading", { name: "Songs" })).toBeInTheDocument();
    const filters = screen.getByRole("group", { name: "Filter results" });
    expect(within(filters).getAllByRole("button").map((button) => button.textContent)).toEqual(["All", "Songs", "Artists"]);
    fireEvent.click(within(filters).getByRole("button", { name: "Artists" }));
    expect(screen.queryByRole("heading", { name: "Songs" })).toBeNull();
    expect(screen.getByRole("heading", { name: "Artists" })).toBeInTheDocument();
  });

  it.each([
    { kind: "artist", list: "artists", menu: ["Play", "Copy link to artist"] },
    { kind: "album", list: "albums", menu: ["Play", "Add to Your Library", "Copy link to album"] },
    { kind: "playlist", list: "playlists", menu: ["Play", "Copy link to playlist"] },
  ] as const)("gives each $kind card a play button and the $kind menu", async ({ kind, list, menu }) => {
    serve(() => jsonResponse(answer("deep", { [list]: [hit(kind, "e1", { title: "Deep Blue" })] })));
    renderBrowse(<SearchScreen />, "/search?q=deep");
    const play = await screen.findByRole("button", { name: "Play Deep Blue" });
    fireEvent.contextMenu(play);
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(menu);
  });

  it("says so when nothing is found", async () => {
    serve(() => jsonResponse(answer("qqq")));
    renderBrowse(<SearchScreen />, "/search?q=qqq");
    expect(await screen.findByText("No results found for “qqq”")).toBeInTheDocument();
  });

  it("shows the genres to browse without a query", async () => {
    serve(() => jsonResponse({ genres: [{ slug: "rock", name: "Rock", artworkUrl: null }] }));
    renderBrowse(<SearchScreen />, "/search");
    expect(await screen.findByRole("heading", { name: "Browse all" })).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Rock" })).toHaveAttribute("href", "/genre/rock");
  });
});
