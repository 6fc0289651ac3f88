import { act, fireEvent, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonResponse } from "@/testing/fetch";
import { installFakeService } from "@/testing/service";
import { chipMinutes, dailyScale } from "../components/capsule";
import { useDnaEvolution, useTimeline } from "../hooks/useDnaEvolution";
import { archiveMonth, capsuleMonths, capsulePayload, dnaMonth, dnaTrack, generatingCapsule, readyCapsule, timeMachine } from "@/testing/insightsFixtures";
import { probe, renderInsight } from "@/testing/insights";
import { ArchiveScreen } from "./ArchiveScreen";
import { CapsuleArtistsScreen } from "./CapsuleArtistsScreen";
import { CapsuleScreen } from "./CapsuleScreen";
import { CapsuleTimeListenedScreen } from "./CapsuleTimeListenedScreen";
import { PlaylistDnaScreen } from "./PlaylistDnaScreen";
import { TimeMachineScreen } from "./TimeMachineScreen";

afterEach(() => vi.useRealTimers());

const today = new Date();
const currentMonth = today.toISOString().slice(0, 7);

describe("Sound Capsule", () => {
  it.each([
    [10_400, "10k min"],
    [9_999, `${(9999).toLocaleString()} min`],
  ])("writes %i minutes on a chip as %s", (minutes, text) => expect(chipMinutes(minutes)).toBe(text));

  it("scales the daily chart to at least 10 minutes and twice the average", () => {
    expect(dailyScale([{ minutes: 3 }], 2)).toBe(10);
    expect(dailyScale([{ minutes: 3 }], 7)).toBe(14);
    expect(dailyScale([{ minutes: 30 }], 7)).toBe(30);
  });

  it("shows the current month for a month that does not exist, and links the top artist with an encoded name", async () => {
    installFakeService({
      [`GET /api/v1/capsule/${currentMonth}`]: () => readyCapsule(currentMonth),
      "GET /api/v1/capsule/months": () => capsuleMonths([[currentMonth, 10_400], ["2020-01", 9_999]], currentMonth),
    });
    renderInsight("/capsule", <CapsuleScreen />, "/capsule?period=2026-13");
    const title = new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" }).format(today);
    expect(await screen.findByRole("heading", { level: 1, name: title })).toBeInTheDocument();
    expect(await screen.findByText("10k min")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: /Top Artist/ })).toHaveAttribute("href", `/capsule/${currentMonth}/artists`);
    expect(screen.getByText("Earlier capsules")).toBeInTheDocument();
    // The newest listed month has no newer neighbour.
    expect(screen.getByRole("link", { name: "Next month" })).toHaveAttribute("aria-disabled", "true");
    expect(screen.getByRole("link", { name: "Previous month" })).toHaveAttribute("href", "/capsule?period=2020-01");
  });

  it("says when nothing was played, and reloads a month being prepared until the panel goes", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const answers = [generatingCapsule("2026-11"), readyCapsule("2026-11", capsulePayload({ minutes: 0, topTrack: null }))];
    const { requests } = installFakeService({
      "GET /api/v1/capsule/2026-11": () => answers.shift() ?? readyCapsule("2026-11"),
      "GET /api/v1/capsule/months": () => capsuleMonths([["2026-11", 0]]),
    });
    renderInsight("/capsule", <CapsuleScreen />, "/capsule?period=2026-11");
    expect(await screen.findByText("Cooking your stats...")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(await screen.findByText("Nothing played this month yet")).toBeInTheDocument();
    const reads = requests.filter((r) => r.path === "/api/v1/capsule/2026-11").length;
    await act(() => vi.advanceTimersByTimeAsync(9000));
    expect(requests.filter((r) => r.path === "/api/v1/capsule/2026-11")).toHaveLength(reads);
  });

  it("does not claim to be cooking the stats of someone who has never listened", async () => {
    installFakeService({
      "GET /api/v1/capsule/2026-11": () => generatingCapsule("2026-11"),
      "GET /api/v1/capsule/months": () => capsuleMonths([]),
    });
    renderInsight("/capsule", <CapsuleScreen />, "/capsule?period=2026-11");
    expect(await screen.findByText("Nothing played this month yet")).toBeInTheDocument();
    expect(screen.queryByText("Cooking your stats...")).toBeNull();
  });

  it("compares a baseline of 0 against 600 minutes", async () => {
    installFakeService({ "GET /api/v1/capsule/2026-11": () => readyCapsule("2026-11") });
    renderInsight("/capsule/:periodKey/time-listened", <CapsuleTimeListenedScreen />, "/capsule/2026-11/time-listened");
    expect(await screen.findByText("You listen to 12% less music than the average Tarvello listener.")).toBeInTheDocument();
    expect(screen.getByText("10h 0min")).toBeInTheDocument();
    expect(screen.getAllByTestId("capsule-day")).toHaveLength(30);
  });

  // The service's own figure is whole minutes: 0 for a quiet month.
  it.each([
    ["12 minutes over 30 days", 12, 0, "Daily average: <1min"],
    ["45 minutes over 30 days", 45, 2, "Daily average: 2min"],
    ["321 minutes over 30 days", 321, 11, "Daily average: 11min"],
    ["nothing played", 0, 0, "Daily average: 0min"],
  ])("writes the daily average of %s", async (_, minutes, dailyAverage, text) => {
    installFakeService({ "GET /api/v1/capsule/2026-11": () => readyCapsule("2026-11", capsulePayload({ minutes, dailyAverage })) });
    renderInsight("/capsule/:periodKey/time-listened", <CapsuleTimeListenedScreen />, "/capsule/2026-11/time-listened");
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("sends the artists of a month still being prepared back to /capsule", async () => {
    installFakeService({ "GET /api/v1/capsule/2026-11": () => generatingCapsule("2026-11") });
    renderInsight("/capsule/:periodKey/artists", <CapsuleArtistsScreen />, "/capsule/2026-11/artists");
    await waitFor(() => expect(probe.location).toBe("/capsule"));
  });

  it.each([
    { name: "AC/DC", href: "/artist/AC%2FDC" },
    { name: "A: B", href: "/artist/A%3A%20B" },
  ])("links the ranked artist $name by its whole encoded name", async ({ name, href }) => {
    const topArtists = [{ providerArtistId: "art-1", name, imageUrl: null, msPlayed: 3_000_000 }];
    installFakeService({ "GET /api/v1/capsule/2026-11": () => readyCapsule("2026-11", capsulePayload({ topArtists })) });
    renderInsight("/capsule/:periodKey/artists", <CapsuleArtistsScreen />, "/capsule/2026-11/artists");
    expect(await screen.findByText("You listened to 1 artists this month.")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: new RegExp(name) })).toHaveAttribute("href", href);
  });
});

describe("archive", () => {
  const month = "2026-11";
  const day = (n: number, artworks: number, plays = 1) => ({
    date: `${month}-${String(n).padStart(2, "0")}`,
    minutes: 5,
    plays,
    artworkUrls: Array.from({ length: artworks }, (_, i) => `http://art/${n}-${i}.png`),
    topTrackTitle: null,
  });

  it("counts days listening against the month, draws one artwork or a mosaic, and stops at the first month", async () => {
    const days = [day(1, 3), day(2, 5), ...Array.from({ length: 10 }, (_, i) => day(i + 3, 1))];
    installFakeService({
      "GET /api/v1/archive": () => archiveMonth(month, { days, totals: { minutes: 60, plays: 12, activeDays: 12, likedCount: 1 } }),
    });
    renderInsight("/archive", <ArchiveScreen />, `/archive?month=${month}`);
    expect(await screen.findByText("12/30")).toBeInTheDocument();
    const first = screen.getByRole("button", { name: "2026-11-01: 5 minutes, 1 plays" });
    expect(within(first).getByTestId("day-artwork")).toBeInTheDocument();
    expect(within(first).queryByTestId("day-mosaic")).toBeNull();
    const second = screen.getByRole("button", { name: "2026-11-02: 5 minutes, 1 plays" });
    expect(within(second).getByTestId("day-mosaic").querySelectorAll("img")).toHaveLength(4);
    expect(screen.getByRole("img", { name: "2026-11-30: nothing played" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Previous month" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Next month" })).toBeEnabled();
  });

  it("disables the next month on the current month", async () => {
    installFakeService({ "GET /api/v1/archive": () => archiveMonth(currentMonth, { firstPeriodKey: "2020-01" }) });
    renderInsight("/archive", <ArchiveScreen />, "/archive");
    expect(await screen.findByText("Nothing played this month.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Next month" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Previous month" })).toBeEnabled();
  });

  it("follows a moment's address only inside the page", async () => {
    const event = (title: string, href: string | null) => ({ type: "liked" as const, at: "2026-11-02T10:00:00Z", title, subtitle: null, artworkUrl: null, href });
    installFakeService({
      "GET /api/v1/archive": () =>
        archiveMonth(month, { events: [event("Inside", "/track/trk-01"), event("Outside", "https://elsewhere.example/x"), event("Script", "javascript:alert(1)")] }),
    });
    renderInsight("/archive", <ArchiveScreen />, `/archive?month=${month}`);
    expect(await screen.findByRole("link", { name: /Inside/ })).toHaveAttribute("href", "/track/trk-01");
    expect(screen.queryByRole("link", { name: /Outside/ })).toBeNull();
    expect(screen.queryByRole("link", { name: /Script/ })).toBeNull();
    expect(screen.getByText("Script")).toBeInTheDocument();
  });
});

describe("Music DNA timing", () => {
  it("restarts the timeline from the first month and stops on the last", () => {
    vi.useFakeTimers();
    let selected = 2;
    const select = vi.fn((i: number) => (selected = i));
    const { result, rerender } = renderHook(() => useTimeline(3, selected, select));
    act(() => result.current.toggle());
    rerender();
    expect(selected).toBe(0);
    expect(result.current.playing).toBe(true);
    for (const expected of [1, 2]) {
      act(() => vi.advanceTimersByTime(900));
      rerender();
      expect(selected).toBe(expected);
    }
    rerender();
    expect(result.current.playing).toBe(false);
    act(() => vi.advanceTimersByTime(5000));
    expect(select).toHaveBeenCalledTimes(3);
  });

  it("does not play a single month", () => {
    const { result } = renderHook(() => useTimeline(1, 0, () => {}));
    act(() => result.current.toggle());
    expect(result.current.playing).toBe(false);
  });

  it("fetches again while months are pending and stops on unmount", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { requests } = installFakeService({ "GET /api/v1/dna/evolution": () => ({ months: [dnaMonth("2026-10")], pendingMonths: 1 }) });
    const { result, unmount } = renderHook(() => useDnaEvolution());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(result.current.status).toBe("ready");
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(requests).toHaveLength(2);
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(requests).toHaveLength(2);
  });
});

describe("time machine", () => {
  it("reads a date that is not a calendar date as today, and offers on-this-day chips", async () => {
    const { requests } = installFakeService({ "GET /api/v1/time-machine": () => timeMachine({ firstDate: "2000-01-01" }) });
    renderInsight("/time-machine", <TimeMachineScreen />, "/time-machine?g=decade&date=2026-02-31");
    expect(await screen.findByText("First Light")).toBeInTheDocument();
    const query = new URLSearchParams(requests[0].search);
    expect(query.get("granularity")).toBe("day");
    expect(query.get("date")).toBe(query.get("today"));
    expect(screen.getByRole("button", { name: /^Travel to a date, now / })).toBeInTheDocument();
    const year = Number(query.get("today")!.slice(0, 4));
    for (let k = 1; k <= 5; k += 1) expect(screen.getByRole("button", { name: String(year - k) })).toBeInTheDocument();
  });

  it("drops the answer of an older request", async () => {
    let release: (r: Response) => void = () => {};
    const slow = new Promise<Response>((resolve) => (release = resolve));
    installFakeService((request) => {
      if (request.path !== "/api/v1/time-machine") return undefined;
      const date = new URLSearchParams(request.search).get("date");
      return date === "2026-05-01" ? slow : jsonResponse(timeMachine({ start: "2026-05-02", topTracks: [] , totals: { ...timeMachine().totals, plays: 1 } }));
    });
    renderInsight("/time-machine", <TimeMachineScreen />, "/time-machine?g=day&date=2026-05-01");
    fireEvent.click(await screen.findByRole("button", { name: /^Travel to a date/ }));
    fireEvent.click(screen.getByRole("button", { name: "2 May 2026" }));
    expect(await screen.findByRole("heading", { level: 1, name: "Saturday, 2 May 2026" })).toBeInTheDocument();
    await act(async () => release(jsonResponse(timeMachine({ start: "2026-05-01" }))));
    expect(screen.getByRole("heading", { level: 1, name: "Saturday, 2 May 2026" })).toBeInTheDocument();
    expect(screen.queryByText("First Light")).toBeNull();
  });
});

describe("dates the service sends wrong", () => {
  const bad = "2026-13-45";
  const moment = (title: string, at: string) => ({ type: "liked" as const, at, title, subtitle: null, artworkUrl: null, href: null });
  const play = (title: string, playedAt: string) => ({
    providerTrackId: "trk-09",
    title,
    artistNames: ["Ada"],
    artworkUrl: null,
    durationMs: 1000,
    playedAt,
    msPlayed: 1000,
    skipped: false,
  });

  it("leaves a moment or a day with a bad date out of the archive", async () => {
    const day = (date: string) => ({ date, minutes: 5, plays: 1, artworkUrls: [], topTrackTitle: null });
    installFakeService({
      "GET /api/v1/archive": () =>
        archiveMonth("2026-11", {
          firstPeriodKey: "soon",
          days: [day(bad), day("2026-11-03")],
          events: [moment("Broken", "yesterday"), moment("Odd", `${bad}T10:00:00Z`), moment("Kept", "2026-11-02T10:00:00Z")],
        }),
    });
    renderInsight("/archive", <ArchiveScreen />, "/archive?month=2026-11");
    expect(await screen.findByText("Kept")).toBeInTheDocument();
    expect(screen.queryByText("Broken")).toBeNull();
    expect(screen.queryByText("Odd")).toBeNull();
    expect(screen.getByRole("button", { name: "2026-11-03: 5 minutes, 1 plays" })).toBeInTheDocument();
  });

  it.each([
    { field: "a play's time", answer: timeMachine({ history: [play("Late Night", "tonight")] }), shows: "--:--" },
    { field: "the next date", answer: timeMachine({ nextDate: bad, history: [play("Late Night", "2026-12-14T10:00:00Z")] }), shows: "Late Night" },
    { field: "the start of the period", answer: timeMachine({ start: bad }), shows: "Could not open this moment. Try again in a moment." },
  ])("opens the time machine with a bad date in $field", async ({ answer, shows }) => {
    installFakeService({ "GET /api/v1/time-machine": () => answer });
    renderInsight("/time-machine", <TimeMachineScreen />, "/time-machine?g=day&date=2026-12-14");
    expect(await screen.findByText(shows)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Later" })).toBeDisabled();
  });

  it("leaves a DNA month with a bad key out", async () => {
    installFakeService({ "GET /api/v1/dna/evolution": () => ({ months: [dnaMonth("month 7"), dnaMonth("2026-10")], pendingMonths: 0 }) });
    const { result } = renderHook(() => useDnaEvolution());
    await waitFor(() => expect(result.current.status).toBe("ready"));
    const months = result.current.status === "ready" ? result.current.data.months : [];
    expect(months.map((m) => m.periodKey)).toEqual(["2026-10"]);
  });

  it("leaves capsule months and days with bad dates out", async () => {
    const payload = capsulePayload({ dailyData: [{ date: bad, day: 1, minutes: 3 }, ...capsulePayload().dailyData.slice(1)] });
    installFakeService({
      "GET /api/v1/capsule/2026-11": () => readyCapsule("2026-11", payload),
      "GET /api/v1/capsule/months": () => capsuleMonths([["2026-11", 10], ["later", 5], ["2020-01", 9_999]], "2026-11"),
    });
    renderInsight("/capsule", <CapsuleScreen />, "/capsule?period=2026-11");
    expect(await screen.findByText("Earlier capsules")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Previous month" })).toHaveAttribute("href", "/capsule?period=2020-01");
  });

  it("draws the capsule's daily chart without a day whose date is bad", async () => {
    const payload = capsulePayload({ dailyData: [{ date: bad, day: 1, minutes: 3 }, ...capsulePayload().dailyData.slice(1)] });
    installFakeService({ "GET /api/v1/capsule/2026-11": () => readyCapsule("2026-11", payload) });
    renderInsight("/capsule/:periodKey/time-listened", <CapsuleTimeListenedScreen />, "/capsule/2026-11/time-listened");
    expect(await screen.findByText("10h 0min")).toBeInTheDocument();
    expect(screen.getAllByTestId("capsule-day")).toHaveLength(29);
  });
});

describe("playlist DNA", () => {
  afterEach(() => vi.restoreAllMocks());
  const dna = (listeners: number) => ({
    playlist: { id: "pl-1", title: "Focus", trackCount: 1, artworkUrl: null },
    tracks: [dnaTrack(1, { title: "Picked", listeners, artworkUrl: null })],
    genres: [],
    artists: [],
    moods: [],
    averages: { energy: 0.5, valence: 0.5, popularity: 0.5 },
    diversity: 0.5,
    cohesion: 0.5,
    insights: [],
  });

  // The count follows the user's language, as every other count does, not the engine's default.
  it.each([
    ["German", ["de-DE"], 1_234_567, "1.234.567 listeners"],
    ["a system without a language", ["C"], 455_000, "455,000 listeners"],
    ["one listener", ["en-US"], 1, "1 listener"],
  ])("writes a picked song's listeners in the user's language: %s", async (_name, languages, listeners, text) => {
    vi.spyOn(navigator, "languages", "get").mockReturnValue(languages);
    installFakeService({ "GET /api/v1/playlist-dna/pl-1": () => dna(listeners) });
    renderInsight("/playlist/:id/dna", <PlaylistDnaScreen />, "/playlist/pl-1/dna");
    fireEvent.click(await screen.findByRole("button", { name: /Picked/ }));
    expect(await screen.findByText(new RegExp(`· ${text.replace(/\./g, "\\.")} ·`))).toBeInTheDocument();
  });
});
