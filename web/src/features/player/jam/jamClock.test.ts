// @vitest-environment node
import { describe, expect, it } from "vitest";
import { driftCorrection, estimateClockOffset, extrapolatePosition, type ClockSample } from "./jamClock";

const sample = (sent: number, server: number, received: number): ClockSample => ({
  requestSentAtMs: sent,
  serverTimeMs: server,
  responseReceivedAtMs: received,
});

describe("estimateClockOffset", () => {
  it.each<[string, ClockSample[], number]>([
    ["no samples", [], 0],
    ["one sample: server minus the midpoint", [sample(1000, 1600, 1200)], 500],
    ["two samples: the faster one", [sample(0, 1000, 400), sample(0, 2050, 100)], 2000],
    [
      "four samples: mean of the two fastest offsets",
      [sample(0, 5000, 1000), sample(0, 1010, 20), sample(0, 1030, 20), sample(0, 9000, 800)],
      1010,
    ],
    [
      "equal round trips keep their order",
      [sample(0, 300, 100), sample(0, 150, 100), sample(0, 9000, 500)],
      175,
    ],
    ["a negative round trip counts as 0", [sample(100, 500, 50), sample(0, 9000, 500)], 425],
  ])("%s", (_name, samples, offset) => {
    expect(estimateClockOffset(samples)).toBe(offset);
  });
});

describe("extrapolatePosition", () => {
  it.each([
    ["playing moves on from the anchor", 10_000, 1_000, true, 4_000, 200_000, 13_000],
    ["paused stays at the anchor", 10_000, 1_000, false, 4_000, 200_000, 10_000],
    ["a service time before the anchor does not go back", 10_000, 5_000, true, 4_000, 200_000, 10_000],
    ["capped by the duration", 199_000, 0, true, 5_000, 200_000, 200_000],
    ["a duration of 0 does not cap", 199_000, 0, true, 5_000, 0, 204_000],
    ["a negative position gives 0", -500, 0, false, 0, 200_000, 0],
  ])("%s", (_name, position, anchor, playing, now, duration, expected) => {
    expect(extrapolatePosition(position, anchor, playing, now, duration)).toBe(expected);
  });
});

describe("driftCorrection", () => {
  it.each([
    ["paused within 120 ms holds", 1000, 1120, false, { kind: "hold" }],
    ["paused beyond 120 ms seeks", 1000, 1121, false, { kind: "seek", positionMs: 1121 }],
    ["playing at 249 ms holds", 1000, 1249, true, { kind: "hold" }],
    ["playing behind by 250 ms holds", 1000, 1250, true, { kind: "hold" }],
    ["playing ahead by 250 ms holds", 1250, 1000, true, { kind: "hold" }],
    ["playing 1499 ms behind holds", 0, 1499, true, { kind: "hold" }],
    ["playing 1500 ms away seeks", 0, 1500, true, { kind: "seek", positionMs: 1500 }],
    ["playing 1500 ms ahead seeks back", 3000, 1500, true, { kind: "seek", positionMs: 1500 }],
  ] as const)("%s", (_name, local, target, playing, correction) => {
    expect(driftCorrection(local, target, playing)).toEqual(correction);
  });
});
