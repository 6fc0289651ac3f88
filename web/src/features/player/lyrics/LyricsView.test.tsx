import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads } from "@/api/dedupedRead";
import { jsonResponse } from "@/testing/fetch";
import { playingQueue } from "@/testing/player";
import { installFakeService, type FakeService } from "@/testing/service";
import { usePlayerStore } from "../playerStore";
import { findActiveLyricLine, lyricLeadMs, LyricsView } from "./LyricsView";

const line = (timeMs: number | null, text: string) => ({ timeMs, text });
const timed = [line(0, "Line 0"), line(5000, "Line 1"), line(9000, "Line 2")];
const lyricsPath = "GET /api/v1/tracks/a/lyrics/lines";

let service: FakeService;
let scrolls: { top: number; behavior: string }[];
/** Where the region stands after every write, the line list's own included. */
let scrollTop: number;

function serve(answer: () => unknown) {
  service = installFakeService({ [lyricsPath]: answer });
}

function at(progress: number) {
  act(() => usePlayerStore.setState({ progress }));
}

beforeEach(() => {
  clearDedupedReads();
  playingQueue(["a"], 0);
  scrolls = [];
  scrollTop = 0;
  // jsdom lays nothing out: "Line n" sits at n × 100 px in a region 300 px high.
  vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(function (this: HTMLElement) {
    return Number(/Line (\d+)/.exec(this.textContent ?? "")?.[1] ?? 0) * 100;
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
  vi.spyOn(HTMLElement.prototype, "scrollTop", "get").mockImplementation(() => scrollTop);
  HTMLElement.prototype.scrollTo = function (options?: ScrollToOptions | number) {
    const { top = 0, behavior } = options as ScrollToOptions;
    scrollTop = top;
    // The line list writes back the place it holds, asking no behaviour: not a scroll of the view.
    if (behavior === undefined) return;
    scrolls.push({ top, behavior });
  } as typeof HTMLElement.prototype.scrollTo;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete (HTMLElement.prototype as Partial<HTMLElement>).scrollTo;
});

const current = () => screen.queryAllByText(/^Line/).find((element) => element.getAttribute("aria-current") === "true")?.textContent ?? null;

describe("findActiveLyricLine", () => {
  it.each([
    [5000, 1],
    [4999, 0],
    [9000, 2],
    [-1, -1],
  ])("at %i ms the active line is %i", (time, index) => {
    expect(findActiveLyricLine(timed, time)).toBe(index);
  });

  it("a line without a time counts as not yet started", () => {
    expect(findActiveLyricLine([line(0, "a"), line(null, "b"), line(4000, "c")], 3000)).toBe(0);
    expect(findActiveLyricLine([], 3000)).toBe(-1);
  });
});

describe("synced lyrics", () => {
  it("highlight the line 250 ms ahead and keep it a third of the way down", async () => {
    serve(() => ({ synced: true, lines: timed }));
    usePlayerStore.setState({ progress: 4750 });
    render(<LyricsView trackId="a" />);
    await screen.findByRole("region", { name: "Lyrics" });
    expect(current()).toBe("Line 1");
    expect(scrolls).toEqual([{ top: 0, behavior: "auto" }]);
    at(4749);
    expect(current()).toBe("Line 0");
    at(9000);
    expect(current()).toBe("Line 2");
    expect(scrolls.at(-1)).toEqual({ top: 100, behavior: "smooth" });
  });

  it("before the first line nothing is active and the first line waits where the sung line will stand", async () => {
    serve(() => ({ synced: true, lines: [line(2000, "Line 3"), line(4000, "Line 4")] }));
    usePlayerStore.setState({ progress: 1000 });
    render(<LyricsView trackId="a" />);
    await screen.findByRole("region", { name: "Lyrics" });
    expect(current()).toBeNull();
    expect(scrolls).toEqual([{ top: 200, behavior: "auto" }]);
  });

  // The lines start 30 % of the window down, below a region as small as the full-screen view's
  // card: the view had to be scrolled to them as it was first drawn, not at the next line only.
  it.each([
    ["a paused song on its first line", 0, "Line 4"],
    ["a song past its last line", 60_000, "Line 7"],
    ["a song before its first line", 0, "Line 4", [line(3000, "Line 4"), line(6000, "Line 5")]],
  ])("%s shows its line as the view first draws", async (_, progress, shown, lines = [line(0, "Line 4"), line(5000, "Line 5"), line(6000, "Line 6"), line(7000, "Line 7")]) => {
    serve(() => ({ synced: true, lines }));
    usePlayerStore.setState({ progress, isPlaying: false });
    render(<LyricsView trackId="a" />);
    await screen.findByRole("region", { name: "Lyrics" });
    const top = Number(/Line (\d+)/.exec(shown)![1]) * 100;
    expect(scrollTop).toBeLessThanOrEqual(top);
    expect(scrollTop + 300).toBeGreaterThan(top + 33);
  });

  it("the user's scrolling holds the view for 3 s after the last movement, then it catches up", async () => {
    serve(() => ({ synced: true, lines: timed }));
    render(<LyricsView trackId="a" />);
    const region = await screen.findByRole("region", { name: "Lyrics" });
    vi.useFakeTimers();
    fireEvent.wheel(region);
    at(9000);
    act(() => vi.advanceTimersByTime(2000));
    fireEvent.wheel(region);
    act(() => vi.advanceTimersByTime(2999));
    expect(scrolls).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    expect(scrolls.at(-1)).toEqual({ top: 100, behavior: "smooth" });
  });

  it("a click on a line during the pause seeks there and the view follows at once", async () => {
    serve(() => ({ synced: true, lines: timed }));
    render(<LyricsView trackId="a" />);
    const region = await screen.findByRole("region", { name: "Lyrics" });
    fireEvent.wheel(region);
    fireEvent.click(screen.getByRole("button", { name: "Line 2" }));
    expect(usePlayerStore.getState().pendingSeekMs).toBe(9000);
    expect(current()).toBe("Line 2");
    expect(scrolls.at(-1)).toEqual({ top: 100, behavior: "smooth" });
  });

  it("a guest of a jam without control sees plain lines", async () => {
    serve(() => ({ synced: true, lines: timed }));
    usePlayerStore.setState({ jam: { canControlPlayback: false } as never });
    render(<LyricsView trackId="a" />);
    await screen.findByRole("region", { name: "Lyrics" });
    expect(screen.queryAllByRole("button")).toEqual([]);
    expect(screen.getByText("Line 1").tagName).toBe("P");
  });
});

describe("long lyrics", () => {
  // Up to the limit a song may hold thousands of lines; drawing them all (again with every tick
  // of the progress) stalls the page, so only those near the view exist.
  // A line every 60 ms: all of them within the song's 200 s.
  const many = (count: number, synced: boolean) =>
    Array.from({ length: count }, (_, i) => line(synced ? i * 60 : null, `Line ${i}`));
  const drawn = () => screen.queryAllByText(/^Line \d+$/).length;

  it.each([
    ["2,900 synced lines", true],
    ["3,000 unsynced lines", false],
  ])("%s draw only those near the view", async (_, synced) => {
    serve(() => ({ synced, lines: many(synced ? 2900 : 3000, synced) }));
    render(<LyricsView trackId="a" />);
    await screen.findByRole("region", { name: "Lyrics" });
    expect(drawn()).toBeGreaterThan(5);
    expect(drawn()).toBeLessThan(100);
  });

  it("the active line far down is drawn, current and followed; a click on it seeks", async () => {
    serve(() => ({ synced: true, lines: many(2900, true) }));
    usePlayerStore.setState({ progress: 2000 * 60 - lyricLeadMs });
    render(<LyricsView trackId="a" />);
    await screen.findByRole("region", { name: "Lyrics" });
    expect(current()).toBe("Line 2000");
    expect(drawn()).toBeLessThan(100);
    expect(scrolls).toEqual([{ top: 2000 * 100 - 100, behavior: "auto" }]);
    at(2001 * 60 - lyricLeadMs);
    expect(current()).toBe("Line 2001");
    fireEvent.click(screen.getByRole("button", { name: "Line 2001" }));
    expect(usePlayerStore.getState().pendingSeekMs).toBe(2001 * 60);
  });
});

describe("unsynced lyrics", () => {
  it("are plain lines of one brightness that never scroll by themselves", async () => {
    serve(() => ({ synced: false, lines: [line(null, "Line 1"), line(null, "Line 2")] }));
    usePlayerStore.setState({ progress: 60_000 });
    render(<LyricsView trackId="a" />);
    const region = await screen.findByRole("region", { name: "Lyrics" });
    expect(screen.queryAllByRole("button")).toEqual([]);
    expect(region).toHaveAttribute("tabindex", "0");
    expect(new Set(screen.getAllByText(/^Line/).map((element) => element.className))).toHaveProperty("size", 1);
    expect(scrolls).toEqual([]);
  });
});

describe("availability", () => {
  it.each([
    ["lines", () => ({ synced: true, lines: timed }), true, null],
    ["an empty list", () => ({ synced: true, lines: [] }), false, null],
    ["no lyrics", () => jsonResponse({ error: { code: "not_found", message: "No lyrics." } }, 404), false, "Lyrics unavailable"],
    ["a server failure", () => jsonResponse({ error: { code: "internal", message: "Oops." } }, 500), false, "Lyrics unavailable"],
    ["a body without lines", () => ({ message: "none" }), false, "Lyrics unavailable"],
    // Past any real song: refused unparsed (over 512 KiB) or undrawn (over 3,000 lines).
    ["lyrics of 1.2 MB", () => ({ synced: true, lines: Array.from({ length: 2000 }, (_, i) => line(i * 1000, "la ".repeat(200))) }), false, "Lyrics unavailable"],
    ["3,001 lines", () => ({ synced: true, lines: Array.from({ length: 3001 }, (_, i) => line(i * 1000, "la")) }), false, "Lyrics unavailable"],
  ])("%s reports %s once", async (_, answer, available, text) => {
    serve(answer);
    const onAvailability = vi.fn();
    render(<LyricsView trackId="a" onAvailability={onAvailability} />);
    expect(screen.getByRole("status")).toHaveTextContent("Loading lyrics…");
    await vi.waitFor(() => expect(onAvailability).toHaveBeenCalledWith(available));
    expect(onAvailability).toHaveBeenCalledTimes(1);
    // The view is told as the answer is taken; it shows it at its next render.
    if (text) await vi.waitFor(() => expect(screen.getByRole("status")).toHaveTextContent(text));
    else await screen.findByRole("region", { name: "Lyrics" });
    expect(service.requests).toHaveLength(1);
  });

  it("an answer for a track the view has left is dropped", async () => {
    let answer: (value: unknown) => void = () => undefined;
    service = installFakeService({
      [lyricsPath]: () => new Promise((resolve) => (answer = resolve)),
      "GET /api/v1/tracks/b/lyrics/lines": () => jsonResponse({ error: { code: "not_found", message: "none" } }, 404),
    });
    const onAvailability = vi.fn();
    const view = render(<LyricsView trackId="a" onAvailability={onAvailability} />);
    await vi.waitFor(() => expect(service.requests).toHaveLength(1));
    view.rerender(<LyricsView trackId="b" onAvailability={onAvailability} />);
    await screen.findByText("Lyrics unavailable");
    answer(jsonResponse({ synced: true, lines: timed }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(onAvailability.mock.calls).toEqual([[false]]);
    expect(screen.getByText("Lyrics unavailable")).toBeInTheDocument();
  });
});
