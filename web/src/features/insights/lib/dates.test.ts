// @vitest-environment node
import { describe, expect, it } from "vitest";
import { datesBetween, groupByDate, isCalendarDate, mondayOffset, onThisDay, readTravelParams, shortDate, shuffled, travelTitle } from "./dates";

describe("travel dates", () => {
  it.each([
    [["week", "2026-05-04"], { granularity: "week", date: "2026-05-04" }],
    [["decade", "2026-05-04"], { granularity: "day", date: "2026-05-04" }],
    [[null, null], { granularity: "day", date: "2026-12-14" }],
    [["day", "2026-02-30"], { granularity: "day", date: "2026-12-14" }],
    [["day", "not-a-date"], { granularity: "day", date: "2026-12-14" }],
    [["month", "2026-13-01"], { granularity: "month", date: "2026-12-14" }],
  ] as const)("reads %j", ([g, date], expected) => {
    const params = readTravelParams(g, date, "2026-12-14");
    expect(params).toEqual(expected);
    // Whatever came in, the picker's formatting must not throw.
    expect(() => shortDate(params.date)).not.toThrow();
  });

  it("knows real calendar dates", () => {
    expect(isCalendarDate("2024-02-29")).toBe(true);
    expect(isCalendarDate("2025-02-29")).toBe(false);
  });

  it.each([
    ["day", "2026-12-14", "Monday, 14 December 2026"],
    ["week", "2026-12-14", "Week of 14 December 2026"],
    ["month", "2026-12-01", "December 2026"],
    ["year", "2026-01-01", "2026"],
  ] as const)("titles a %s", (g, start, title) => expect(travelTitle(g, start)).toBe(title));

  it("offers on-this-day chips from the first date on", () => {
    expect(onThisDay("2026-06-10", "2024-01-15").map((c) => c.date)).toEqual(["2025-06-10", "2024-06-10"]);
    expect(onThisDay("2026-06-10", null)).toEqual([]);
    expect(onThisDay("2028-02-29", "2020-01-01").map((c) => c.year)).toEqual(["2024"]);
  });

  it("lays out calendars Monday first", () => {
    expect(mondayOffset("2026-12-01")).toBe(1); // a Tuesday
    expect(mondayOffset("2026-11-01")).toBe(6); // a Sunday
    expect(datesBetween("2026-02-27", "2026-03-02")).toEqual(["2026-02-27", "2026-02-28", "2026-03-01", "2026-03-02"]);
  });

  it("groups moments by their date, in the order received", () => {
    const groups = groupByDate([{ at: "2026-12-02T10:00Z" }, { at: "2026-12-01T09:00Z" }, { at: "2026-12-02T11:00Z" }]);
    expect(groups.map((g) => [g.date, g.items.length])).toEqual([
      ["2026-12-02", 2],
      ["2026-12-01", 1],
    ]);
  });

  it("shuffles into a permutation", () => {
    const items = [1, 2, 3, 4, 5];
    expect(shuffled(items, () => 0).sort()).toEqual(items);
    expect(shuffled(items, () => 0)).toEqual([2, 3, 4, 5, 1]);
  });
});
