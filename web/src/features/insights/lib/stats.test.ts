// Local dates are read in a zone whose clocks change: London moved to summer time on
// 2026-03-29. Each test file runs in its own process, so this zone stays with this file.
process.env.TZ = "Europe/London";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  formatListeningTime,
  formatSessionLength,
  heatLevel,
  heatmapCells,
  hourLabel,
  hourSummary,
  parseStatsPeriod,
  personaOf,
  personaSentence,
  shiftBadge,
  streaks,
} from "./stats";

const hours = (parts: Partial<Record<"night" | "morning" | "afternoon" | "evening", number>>) =>
  Array.from({ length: 24 }, (_, h) => {
    const part = h < 6 ? "night" : h < 12 ? "morning" : h < 18 ? "afternoon" : "evening";
    return h % 6 === 0 ? (parts[part] ?? 0) : 0;
  });

describe("listening statistics", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-04-10T15:00:00+01:00"));
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    [0, "< 1 min"],
    [59_999, "< 1 min"],
    [60_000, "1 min"],
    [59 * 60_000, "59 min"],
    [60 * 60_000, "1 hr"],
    [61 * 60_000, "1 hr 1 min"],
    [125 * 60_000 + 5_000, "2 hr 5 min"],
  ])("formats %i ms as %s", (ms, text) => expect(formatListeningTime(ms)).toBe(text));

  it.each([
    [30_000, "< 1m"],
    [45 * 60_000, "45m"],
    [90 * 60_000, "1h 30m"],
  ])("formats a session of %i ms as %s", (ms, text) => expect(formatSessionLength(ms)).toBe(text));

  it.each([
    [0, "12 AM"],
    [1, "1 AM"],
    [12, "12 PM"],
    [23, "11 PM"],
  ])("names hour %i %s", (h, text) => expect(hourLabel(h)).toBe(text));

  it.each([
    ["morning and evening tied", hours({ morning: 5, evening: 5 }), "a morning listener", 50],
    ["evening ahead", hours({ morning: 4, evening: 6 }), "an evening listener", 60],
    ["night and evening tied", hours({ night: 3, evening: 3, morning: 1 }), "a night owl", 43],
    ["nothing played", hours({}), "a morning listener", 0],
  ])("time of day: %s", (_, counts, listener, share) => {
    expect(hourSummary(counts)).toMatchObject({ listener, share });
  });

  it("reads an unknown period as 30 days", () => {
    expect(parseStatsPeriod("5y")).toBe("30d");
    expect(parseStatsPeriod(null)).toBe("30d");
    expect(parseStatsPeriod("1y")).toBe("1y");
  });

  it("steps the heatmap by calendar day across the change to summer time", () => {
    const cells = heatmapCells([{ date: "2026-03-29", msPlayed: 60_000, plays: 1 }], new Date());
    const keys = cells.map((c) => c.key);
    expect(new Set(keys).size).toBe(keys.length);
    expect(keys.at(-1)).toBe("2026-04-10");
    expect(keys[0]).toBe("2025-04-06"); // 364 days back is Friday 2025-04-11; its week starts on Sunday
    expect(cells[0].date.getDay()).toBe(0);
    const at = keys.indexOf("2026-03-29");
    expect(keys.slice(at - 1, at + 2)).toEqual(["2026-03-28", "2026-03-29", "2026-03-30"]);
    expect(cells[at]).toMatchObject({ msPlayed: 60_000, plays: 1 });
    // Columns of seven: every seventh cell is a Sunday.
    expect(cells.filter((_, i) => i % 7 === 0).every((c) => c.date.getDay() === 0)).toBe(true);
  });

  it.each([
    ["today only", [0, 0, 5], { longest: 1, current: 1 }],
    ["today empty, yesterday's run counts", [5, 5, 0, 5, 5, 0], { longest: 2, current: 2 }],
    ["a gap before yesterday ends it", [5, 0, 5, 0], { longest: 1, current: 1 }],
    ["nothing", [0, 0, 0], { longest: 0, current: 0 }],
  ])("streaks: %s", (_, ms, expected) => {
    expect(streaks(ms.map((msPlayed) => ({ msPlayed })))).toEqual(expected);
  });

  it.each([
    [0, 0],
    [1, 1],
    [24, 1],
    [25, 2],
    [50, 3],
    [75, 4],
    [100, 4],
  ])("heat level of %i of 100 is %i", (ms, level) => expect(heatLevel(ms, 100)).toBe(level));

  it.each([
    [{ isNew: true, shiftPercent: 40 }, "NEW"],
    [{ isNew: false, shiftPercent: 12.4 }, "+12%"],
    [{ isNew: false, shiftPercent: -7.6 }, "-8%"],
    [{ isNew: false, shiftPercent: null }, "0%"],
  ])("badge of %o is %s", (artist, text) => expect(shiftBadge(artist)).toBe(text));

  it("shows an unknown persona as Eclectic, and the sentences by persona", () => {
    expect(personaOf("wanderer")).toMatchObject({ key: "eclectic", label: "Eclectic" });
    const rates = { completion: 91, skip: 9, discovery: 40, repeat: 22 };
    expect(personaSentence("completionist", rates)).toBe("You finished 91% of the tracks you started and skipped only 9%.");
    expect(personaSentence("replayer", rates)).toContain("repeat listening rate is 22%");
    expect(personaSentence("eclectic", rates)).toBe(personaOf("eclectic").description);
  });
});
