import { describe, expect, it } from "vitest";
import { collectionLengthText, totalDurationText } from "./collectionLength";

describe("a collection's length", () => {
  it.each([
    { name: "nothing", ms: 0, text: "0 sec" },
    { name: "under a minute", ms: 44_000, text: "44 sec" },
    { name: "a half second rounds up", ms: 59_500, text: "1 min" },
    { name: "exactly one minute", ms: 60_000, text: "1 min" },
    { name: "minutes and seconds", ms: (23 * 60 + 41) * 1000, text: "23 min 41 sec" },
    { name: "exactly one hour", ms: 3_600_000, text: "1 hr" },
    { name: "hours and minutes, seconds left out", ms: (61 * 60 + 59) * 1000, text: "1 hr 1 min" },
    { name: "not a time", ms: Number.NaN, text: "0 sec" },
    { name: "negative", ms: -5_000, text: "0 sec" },
  ])("reads $name as $text", ({ ms, text }) => {
    expect(totalDurationText(ms)).toBe(text);
  });

  it.each([
    { count: 0, ms: 0, text: "0 songs" },
    { count: 1, ms: 44_000, text: "1 song, 44 sec" },
    { count: 8, ms: 100_000, text: "8 songs, 1 min 40 sec" },
    { count: 1200, ms: 3_600_000 * 80, text: "1,200 songs, 80 hr" },
  ])("joins $count songs and their time without a stray comma", ({ count, ms, text }) => {
    expect(collectionLengthText(count, ms)).toBe(text);
  });
});
