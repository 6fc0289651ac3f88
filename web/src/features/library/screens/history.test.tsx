import { act, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { failure, fakeApi, type FakeApi } from "@/testing/fakeApi";
import { jsonResponse } from "@/testing/fetch";
import { renderLibrary } from "@/testing/library";
import { LikedScreen, RecentsScreen, dayHeaderLabel } from "./LikedScreen";

const at = (y: number, m: number, d: number, h = 12) => new Date(y, m - 1, d, h);

describe("dayHeaderLabel", () => {
  const now = at(2026, 3, 29, 10);
  it.each([
    ["the same day", at(2026, 3, 29, 0), "Today"],
    ["the day before", at(2026, 3, 28, 23), "Yesterday"],
    ["two days before", at(2026, 3, 27), "Mar 27"],
    ["last year", at(2025, 12, 31), "Dec 31, 2025"],
  ])("%s", (_case, date, label) => {
    expect(dayHeaderLabel(date, now)).toBe(label);
  });

  it("still says Yesterday across a 23-hour day when the clocks change", () => {
    vi.stubEnv("TZ", "Europe/Berlin");
    // The clocks went forward on 29 March 2026 in Berlin, a day of 23 hours: its first
    // minute lies 23.5 hours before half past midnight of the next day.
    const now = new Date(2026, 2, 30, 0, 30);
    const startOfChangeDay = new Date(now.getTime() - 23.5 * 3600_000);
    expect(startOfChangeDay.getDate()).toBe(29);
    expect(dayHeaderLabel(startOfChangeDay, now)).toBe("Yesterday");
    expect(dayHeaderLabel(new Date(startOfChangeDay.getTime() - 60_000), now)).toBe("Mar 28");
    vi.unstubAllEnvs();
  });
});

const play = (eventId: string, trackId: string, startedAt: Date) => ({
  eventId,
  providerTrackId: trackId,
  startedAt: startedAt.toISOString(),
  msPlayed: 1000,
  contextType: "playlist",
  title: `Song ${trackId}`,
  artistNames: ["Ana"],
  artworkUrl: null,
  durationMs: 1000,
});

let api: FakeApi | undefined;
let observe: (() => void) | null = null;

beforeEach(() => {
  observe = null;
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(private callback: IntersectionObserverCallback) {}
      observe() {
        observe = () => this.callback([{ isIntersecting: true } as IntersectionObserverEntry], this as never);
      }
      disconnect() {}
    },
  );
});

afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  vi.unstubAllGlobals();
});

describe("RecentsScreen", () => {
  const today = new Date();
  today.setHours(12, 0, 0, 0);
  const twoDaysAgo = new Date(today.getTime() - 2 * 86_400_000);

  function serveHistory(pages: Record<string, () => Response>) {
    api = fakeApi({
      "GET /api/v1/library/recents": (request) => {
        const offset = new URLSearchParams(request.search).get("offset") ?? "0";
        return pages[offset]!();
      },
      "POST /api/v1/library/likes/batch": () => jsonResponse({ liked: {} }),
    });
  }

  it("shows every play of the first page, and a song repeated on one day of a later page once", async () => {
    serveHistory({
      "0": () => jsonResponse({ items: [play("e1", "t1", today), play("e2", "t1", today)], nextOffset: 2 }),
      "2": () => jsonResponse({ items: [play("e3", "t1", today), play("e4", "t2", twoDaysAgo), play("e5", "t2", twoDaysAgo), play("e6", "t1", twoDaysAgo)], nextOffset: null }),
    });
    renderLibrary(<RecentsScreen />, "/recents");
    expect(await screen.findByRole("heading", { name: "Today" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /2 songs played/ })).toBeInTheDocument();
    await act(async () => observe?.());
    expect(await screen.findByText("You have reached the beginning of your history.")).toBeInTheDocument();
    // The later page's third play of t1 today is left out; on the older day t2 shows once, t1 once.
    expect(within(screen.getByRole("region", { name: "Today" })).getByRole("button", { name: /2 songs played/ })).toBeInTheDocument();
    const older = screen.getAllByRole("region").at(-1)!;
    expect(older).not.toBe(screen.getByRole("region", { name: "Today" }));
    expect(within(older).getByRole("button", { name: /2 songs played/ })).toBeInTheDocument();
  });

  it("a failed later page keeps its offset and no end text, and the next approach tries again", async () => {
    let fail = true;
    serveHistory({
      "0": () => jsonResponse({ items: [play("e1", "t1", today)], nextOffset: 1 }),
      "1": () => (fail ? failure("internal_error", 500) : jsonResponse({ items: [play("e2", "t2", today)], nextOffset: null })),
    });
    renderLibrary(<RecentsScreen />, "/recents");
    await screen.findByRole("heading", { name: "Today" });
    await act(async () => observe?.());
    await waitFor(() => expect(screen.queryByRole("status")).toBeNull());
    expect(screen.queryByText("You have reached the beginning of your history.")).toBeNull();
    fail = false;
    await act(async () => observe?.());
    expect(await screen.findByText("You have reached the beginning of your history.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /2 songs played/ })).toBeInTheDocument();
  });

  it.each([
    { name: "an empty history says that nothing was played yet", reply: () => jsonResponse({ items: [], nextOffset: null }), text: "Nothing played yet" },
    { name: "a failed first page says so and offers to try again", reply: () => jsonResponse({}, 500), text: "Your listening history could not be loaded." },
  ])("$name", async ({ reply, text }) => {
    serveHistory({ "0": reply });
    renderLibrary(<RecentsScreen />, "/recents");
    expect(await screen.findByRole("heading", { name: "Recently Played" })).toBeInTheDocument();
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByText("You have reached the beginning of your history.")).toBeNull();
  });
});

describe("LikedScreen", () => {
  const entry = (id: string, title: string, likedAt: string) => ({
    track: { id, title, artists: [{ id: "a1", name: "Ana" }], albumId: null, albumTitle: "LP", artworkUrl: null, durationMs: 60_000, isExplicit: false },
    likedAt,
  });

  it("with no songs shows the empty state and no action row", async () => {
    api = fakeApi({ "GET /api/v1/library/liked": () => jsonResponse({ entries: [], totalDurationMs: 0 }) });
    renderLibrary(<LikedScreen />, "/liked");
    expect(await screen.findByText("Songs you like will appear here")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Play/ })).toBeNull();
  });

  it("with one song has no sort menu", async () => {
    api = fakeApi({
      "GET /api/v1/library/liked": () => jsonResponse({ entries: [entry("t1", "One", "2026-01-01T00:00:00Z")], totalDurationMs: 60_000 }),
      "POST /api/v1/library/likes/batch": () => jsonResponse({ liked: { t1: true } }),
    });
    renderLibrary(<LikedScreen />, "/liked");
    expect(await screen.findByRole("heading", { name: "Liked Songs" })).toBeInTheDocument();
    expect(document.body.textContent).toContain("1 song");
    expect(screen.queryByRole("button", { name: /Recently added|Sort/ })).toBeNull();
  });
});
