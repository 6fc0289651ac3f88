// @vitest-environment node
import { describe, expect, it } from "vitest";
import { adjacentMonths, clampMonthKey, monthLabel, monthRange, shiftMonthKey, toMonthKey } from "./monthKeys";

describe("month keys", () => {
  const now = new Date("2026-12-14T02:00:00Z");

  it.each([
    ["2026-11", "2026-11"],
    [" 2026-11 ", "2026-11"],
    ["2026-12", "2026-12"],
    ["2027-01", "2026-12"], // a future month
    ["2026-13", "2026-12"],
    ["2026-1", "2026-12"],
    ["", "2026-12"],
    [null, "2026-12"],
  ])("clamps %j to %s", (text, key) => expect(clampMonthKey(text, now)).toBe(key));

  it("works in UTC", () => {
    expect(toMonthKey(new Date("2026-03-31T23:30:00-02:00"))).toBe("2026-04");
    expect(monthRange("2024-02")).toEqual({ start: "2024-02-01", end: "2024-02-29" });
    expect(shiftMonthKey("2026-01", -1)).toBe("2025-12");
    expect(shiftMonthKey("2026-11", 14)).toBe("2028-01");
    expect(monthLabel("2026-03")).toEqual({ month: "March", year: "2026" });
    expect(monthLabel("2026-03", "short")).toEqual({ month: "Mar", year: "2026" });
  });

  const list = ["2026-11", "2026-09"];
  it.each([
    ["a listed month in the middle", ["2026-11", "2026-10", "2026-09"], "2026-10", { older: "2026-09", newer: "2026-11" }],
    ["the newest listed", list, "2026-11", { older: "2026-09", newer: null }],
    ["the oldest listed", list, "2026-09", { older: null, newer: "2026-11" }],
    ["an unlisted month between", list, "2026-10", { older: "2026-09", newer: "2026-11" }],
    ["older than every month", list, "2026-01", { older: null, newer: "2026-09" }],
    ["newer than every month", list, "2026-12", { older: "2026-11", newer: null }],
    ["an empty list", [], "2026-12", { older: null, newer: null }],
  ])("neighbours of %s", (_, keys, key, expected) => expect(adjacentMonths(keys, key)).toEqual(expected));
});
