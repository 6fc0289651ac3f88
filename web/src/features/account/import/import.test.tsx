import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ImportJob, ImportOverview, SpotifyPlaylist } from "@/api/contracts";
import { useLibraryStore } from "@/features/library";
import { useUIStore } from "@/features/notify";
import { renderAccount, requestsTo, serveAccount, type Handler } from "@/testing/account";
import type { FakeBridge } from "@/testing/bridge";
import { jsonResponse, type RecordedRequest } from "@/testing/fetch";
import { connectCallbackEvent } from "../connect/connections";
import { ImportScreen } from "../screens/ImportScreen";
import { importJobProgress, importPollFailureLimit, importPollMs, toImportReason } from "./importActions";
import { importDate } from "./importParts";

let requests: RecordedRequest[];

const job = (change: Partial<ImportJob> = {}): ImportJob => ({
  id: "job-1",
  spotifyPlaylistId: "sp-1",
  spotifyPlaylistName: "Road Trip",
  spotifyPlaylistImageUrl: null,
  targetPlaylistId: null,
  status: "completed",
  totalTracks: 5,
  processedTracks: 5,
  matchedTracks: 5,
  unmatchedTracks: 0,
  failedTracks: 0,
  errorCode: null,
  createdAtIso: "2026-03-04T10:00:00Z",
  completedAtIso: null,
  ...change,
});

const overview = (change: Partial<ImportOverview> = {}): ImportOverview => ({
  configured: true,
  connected: false,
  connectedAccountLabel: null,
  connectionKind: null,
  history: [],
  ...change,
});

const playlist = (index: number): SpotifyPlaylist => ({
  id: `sp-${index}`,
  name: `Mix ${index}`,
  ownerName: null,
  trackCount: 10,
  imageUrl: null,
  isCollaborative: false,
});

const library = { playlists: [], folders: [], albums: [], artists: [], likedTracksCount: 7, sidebarOrder: null };

function serve(table: Record<string, Handler | unknown>) {
  requests = serveAccount({ "GET /api/v1/import": overview(), "GET /api/v1/library": library, ...table });
}

async function openImport() {
  renderAccount(<ImportScreen />, "/import");
  await screen.findByRole("heading", { name: /Import your music|Your Spotify/ });
}

const toast = () => useUIStore.getState().toast;
const jobReads = () => requests.filter((request) => new URL(request.url).pathname.startsWith("/api/v1/import/jobs/")).length;
const overviewReads = () => requestsTo(requests, "GET", "/api/v1/import").length;

async function importLink(link = "https://open.spotify.com/playlist/abc") {
  fireEvent.change(screen.getByLabelText("Spotify link"), { target: { value: `  ${link} ` } });
  fireEvent.click(screen.getByRole("button", { name: "Import" }));
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("import job states", () => {
  it.each([
    ["queued", 0, 0, 0],
    ["running", 0, 0, 100],
    ["completed", 0, 0, 100],
    ["running", 3, 4, 75],
    ["running", 9, 4, 100],
  ])("%s with %i of %i tracks shows %i %%", (status, processedTracks, totalTracks, percent) => {
    expect(importJobProgress({ status, processedTracks, totalTracks })).toBe(percent);
  });

  it.each([
    ["invalid_input", { reason: "short_link" }, "short_link"],
    ["invalid_input", { reason: "made_up" }, "invalid_input"],
    ["teapot", undefined, "internal_error"],
    ["rate_limited", { reason: 5 }, "rate_limited"],
  ])("reads %s with %o as %s", (code, details, reason) => {
    expect(toImportReason(code, details)).toBe(reason);
  });

  it.each([
    ["2026-03-04T23:30:00-02:00", "Mar 5, 2026"],
    ["not a date", ""],
  ])("dates %s as %s", (iso, text) => {
    expect(importDate(iso)).toBe(text);
  });
});

describe("importing by link", () => {
  it("reports an answer that is already final at once, without polling, and refreshes the library", async () => {
    serve({ "POST /api/v1/import/start": { job: job({ targetPlaylistId: "pl-9" }) } });
    await openImport();
    const before = overviewReads();
    await importLink();
    await waitFor(() => expect(toast()?.message).toBe('Imported "Road Trip" — 5 tracks.'));
    await waitFor(() => expect(useLibraryStore.getState().likedTracksCount).toBe(7));
    expect(overviewReads()).toBeGreaterThan(before);
    expect(JSON.parse(String(requestsTo(requests, "POST", "/api/v1/import/start")[0].body))).toEqual({ spotifyUrl: "https://open.spotify.com/playlist/abc" });
    expect(screen.getByRole("link", { name: "Open playlist" })).toBeInTheDocument();
    expect(screen.getByLabelText("Spotify link")).toHaveValue("");
    expect(jobReads()).toBe(0);
  });

  // Polling runs on fake timers from before the start; the requests answer on microtasks.
  const settle = async () => {
    for (let i = 0; i < 5; i += 1) await act(() => vi.advanceTimersByTimeAsync(0));
  };

  it("polls a job of unknown status without a headline and reports its end once", async () => {
    let status = "matching";
    serve({
      "POST /api/v1/import/start": { job: job({ status, totalTracks: 0, processedTracks: 0 }) },
      "GET /api/v1/import/jobs/job-1": () => jsonResponse({ job: job({ status, totalTracks: 0, processedTracks: 0 }) }),
    });
    await openImport();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await importLink();
    await settle();
    const card = screen.getByRole("region", { name: "Import of Road Trip" });
    expect(toast()?.message).toBe('Importing "Road Trip"…');
    expect(within(card).getByRole("progressbar")).toHaveAttribute("aria-valuenow", "100");
    expect(within(card).queryByText(/Import|Queued/)).toBeNull();
    expect(within(card).getByText("You can leave this page — the import continues in the background.")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(importPollMs - 1));
    expect(jobReads()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await settle();
    expect(jobReads()).toBe(1);
    status = "completed_with_errors";
    const shown: string[] = [];
    const stop = useUIStore.subscribe((state) => void (state.toast && shown.push(state.toast.message)));
    await act(() => vi.advanceTimersByTimeAsync(importPollMs));
    await settle();
    expect(within(card).getByText("Import finished with issues")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(importPollMs * 3));
    await settle();
    stop();
    expect(jobReads()).toBe(2);
    expect(shown.filter((message) => message.startsWith("Imported"))).toEqual(['Imported "Road Trip" — 5 matched, 0 unavailable.']);
  });

  it("stops polling after five failures in a row", async () => {
    serve({
      "POST /api/v1/import/start": { job: job({ status: "queued" }) },
      "GET /api/v1/import/jobs/job-1": () => jsonResponse({ error: { code: "internal", message: "m" } }, 500),
    });
    await openImport();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await importLink();
    await settle();
    expect(screen.getByText("Queued")).toBeInTheDocument();
    for (let i = 0; i < importPollFailureLimit + 2; i += 1) {
      await act(() => vi.advanceTimersByTimeAsync(importPollMs));
      await settle();
    }
    expect(jobReads()).toBe(importPollFailureLimit);
  });

  it.each<[string, Response, string]>([
    ["a reason in the details before the code", jsonResponse({ error: { code: "invalid_input", message: "m", details: { reason: "short_link" } } }, 400), "Short Spotify links can't be opened here. Open it in Spotify and copy the open.spotify.com link instead."],
    ["a general reason", jsonResponse({ error: { code: "rate_limited", message: "m" } }, 429), "You are importing too quickly. Try again shortly."],
    ["an unknown reason", jsonResponse({ error: { code: "teapot", message: "m" } }, 418), "Something went wrong. Try again."],
  ])("shows %s and keeps the link", async (_, answer, message) => {
    serve({ "POST /api/v1/import/start": () => answer.clone() });
    await openImport();
    await importLink("https://spotify.link/x");
    await waitFor(() => expect(toast()).toMatchObject({ message, variant: "error" }));
    expect(screen.getByLabelText("Spotify link")).toHaveValue("  https://spotify.link/x ");
  });
});

describe("playlists of a connected account", () => {
  function servePlaylists(total: number) {
    const items = Array.from({ length: total }, (_, index) => playlist(index + 1));
    serve({
      "GET /api/v1/import": overview({ connected: true, connectionKind: "account", connectedAccountLabel: "ada" }),
      "GET /api/v1/import/playlists": (request: RecordedRequest) => {
        const offset = Number(new URL(request.url).searchParams.get("offset"));
        return jsonResponse({ items: items.slice(offset, offset + 20), total, offset, limit: 20 });
      },
    });
  }

  it("shows no pager for exactly 20", async () => {
    servePlaylists(20);
    await openImport();
    expect(await screen.findByRole("button", { name: "Import Mix 20" })).toBeInTheDocument();
    expect(screen.queryByRole("navigation", { name: "Playlist pages" })).toBeNull();
    expect(screen.getByText("Connected as")).toBeInTheDocument();
  });

  it("pages through 21", async () => {
    servePlaylists(21);
    await openImport();
    const pager = await screen.findByRole("navigation", { name: "Playlist pages" });
    expect(pager).toHaveTextContent("1–20 of 21");
    expect(within(pager).getByRole("button", { name: "Previous" })).toBeDisabled();
    fireEvent.click(within(pager).getByRole("button", { name: "Next" }));
    await waitFor(() => expect(screen.getByRole("navigation", { name: "Playlist pages" })).toHaveTextContent("21–21 of 21"));
    expect(screen.getByRole("button", { name: "Next" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Import Mix 21" })).toBeInTheDocument();
  });

  it("marks a playlist imported from the history", async () => {
    servePlaylists(2);
    serve({
      "GET /api/v1/import": overview({ connected: true, connectionKind: "profile", history: [job({ spotifyPlaylistId: "sp-2", status: "completed_with_errors", failedTracks: 2 })] }),
      "GET /api/v1/import/playlists": { items: [playlist(1), playlist(2)], total: 2, offset: 0, limit: 20 },
    });
    await openImport();
    expect(await screen.findByRole("button", { name: "Imported Mix 2" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Change profile" })).toBeInTheDocument();
    expect(screen.getByText(/Mar 4, 2026 · 5 matched · 0 unavailable · 2 failed/)).toBeInTheDocument();
  });
});

describe("Spotify callbacks on the import screen", () => {
  const bridge = () => window.__TARVELLO_TEST_BRIDGE__ as FakeBridge;
  const emit = (query: [string, string][], provider = "spotify") => act(() => bridge().emit(connectCallbackEvent, { provider, query }));

  async function openListening(connected: () => boolean) {
    serve({ "GET /api/v1/import": () => jsonResponse(overview({ connected: connected() })) });
    await openImport();
    await waitFor(() => expect(bridge().listenerCount(connectCallbackEvent)).toBe(1));
  }

  it("leaves callbacks with a state and of Discord to others", async () => {
    await openListening(() => false);
    const before = overviewReads();
    emit([["state", "s"], ["spotify_error", "denied"]]);
    emit([], "discord");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(overviewReads()).toBe(before);
    expect(toast()).toBeNull();
  });

  it("says connected only when the reloaded overview does", async () => {
    let connected = false;
    await openListening(() => connected);
    const before = overviewReads();
    emit([]);
    await waitFor(() => expect(overviewReads()).toBe(before + 1));
    expect(toast()).toBeNull();
    connected = true;
    emit([["spotify_connected", "1"]]);
    await waitFor(() => expect(toast()?.message).toBe("Spotify connected."));
  });

  it("reports the callback's error", async () => {
    await openListening(() => false);
    emit([["spotify_error", "denied"]]);
    await waitFor(() => expect(toast()).toMatchObject({ message: "Spotify authorization was cancelled.", variant: "error" }));
  });
});
