import { describe, expect, it } from "vitest";
import { addedAtLabel, addedAtLabels } from "./playlistRows";

const at = (iso: string) => Date.parse(iso);

describe("added-at labels of many rows", () => {
  it.each<{ name: string; addedMs: number[] }>([
    { name: "one batch", addedMs: [at("2026-03-04T10:00:00"), at("2026-03-04T10:00:00"), at("2026-03-04T10:00:01")] },
    { name: "the two ends of one day", addedMs: [at("2026-03-04T00:00:00"), at("2026-03-04T23:59:59")] },
    { name: "days on either side of midnight", addedMs: [at("2026-03-04T23:59:59"), at("2026-03-05T00:00:00"), at("2026-03-04T12:00:00")] },
    { name: "the same day of two months", addedMs: [at("2026-01-10T09:00:00"), at("2026-02-10T09:00:00"), at("2027-01-10T09:00:00")] },
    { name: "dates the service left unreadable", addedMs: [NaN, at("2026-03-04T10:00:00"), NaN] },
    { name: "no rows", addedMs: [] },
  ])("read as each row's own label: $name", ({ addedMs }) => {
    expect(addedAtLabels(addedMs)).toEqual(addedMs.map(addedAtLabel));
  });
});
