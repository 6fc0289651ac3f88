import { describe, expect, it } from "vitest";
import { clockRecoveredMs, clockRecoveriesPerSong, clockStallMs, createClockWatch, type ClockVerdict } from "./clockWatch";

// One reading a second, as the session reads: [the element's clock ms, the audio clock ("runs" on
// by a second, "stands", runs on by so many seconds, or null: no graph), running, song, whether
// the element stands at its end while the store plays, and whether it seeks while it plays].
type Graph = "runs" | "stands" | number | null;
type Step = [elementMs: number, graph: Graph, running?: boolean, song?: string, atEnd?: boolean, seeking?: boolean];

/** "." fine, "element" / "graph" a recovery, "give-up:<cause>", "end" a missed end. */
function verdicts(steps: Step[]): string[] {
  let now = 0;
  let graphSeconds = 10;
  const watch = createClockWatch(() => now);
  return steps.map(([elementMs, graph, running = true, song = "a", atEnd = false, seeking = false], i) => {
    now = i * 1000;
    if (graph === "runs") graphSeconds += 1;
    else if (typeof graph === "number") graphSeconds += graph;
    const verdict: ClockVerdict = watch.read({ song, running, seeking, atEnd, elementMs, graphSeconds: graph === null ? null : graphSeconds });
    if (verdict.kind === "fine" || verdict.kind === "end") return verdict.kind === "fine" ? "." : "end";
    return verdict.kind === "recover" ? verdict.cause : `give-up:${verdict.cause}`;
  });
}

/** `n` readings a second apart of a song moving on from `fromMs`, the graph running alongside. */
const playing = (n: number, fromMs = 0): Step[] => Array.from({ length: n }, (_, i) => [fromMs + i * 1000, "runs"]);
/** `n` readings of a song standing at `atMs`. */
const standing = (n: number, atMs: number, graph: Graph = "runs"): Step[] => Array.from({ length: n }, () => [atMs, graph]);

/** `n` readings of a song whose element seeks, standing at `atMs`, while the store plays it. */
const seekingAt = (n: number, atMs: number): Step[] => Array.from({ length: n }, () => [atMs, "runs", false, "a", false, true]);

/** `n` readings of a song whose element stands ended at `atMs` while the store plays it. */
const atItsEnd = (n: number, atMs: number): Step[] => Array.from({ length: n }, () => [atMs, "runs", false, "a", true]);

const stallReadings = clockStallMs / 1000 + 1;
const quiet = (n: number) => Array<string>(n).fill(".");

describe("the clock watch", () => {
  const cases: { name: string; steps: Step[]; expected: string[] }[] = [
    { name: "a song heard moving on is fine", steps: playing(12), expected: quiet(12) },
    {
      name: "an element standing still while the graph runs is recovered by the element, once the stall has lasted",
      steps: [...playing(3), ...standing(stallReadings, 2500)],
      expected: [...quiet(3 + stallReadings - 1), "element"],
    },
    {
      name: "a graph whose clock stood still with the song is the graph's stall",
      steps: [...playing(3), ...standing(stallReadings, 2500, "stands")],
      // Counted from the last reading at which both ran.
      expected: [...quiet(2 + stallReadings - 1), "graph", "."],
    },
    {
      name: "a graph that stopped pulling while the element's clock runs on is the graph's stall",
      steps: [...playing(3), ...playing(stallReadings, 3000).map(([elementMs]): Step => [elementMs, "stands"])],
      expected: [...quiet(2 + stallReadings - 1), "graph", "."],
    },
    {
      name: "a graph clock that crawled (under half the time) stood still too",
      steps: [...playing(2), ...standing(stallReadings, 1500, 0.3)],
      expected: [...quiet(1 + stallReadings - 1), "graph", "."],
    },
    {
      name: "without a graph a stall is the element's",
      steps: [...standing(stallReadings, 0, null)],
      expected: [...quiet(stallReadings - 1), "element"],
    },
    {
      name: "a song stalled from its first instant is caught too",
      steps: standing(stallReadings, 0),
      expected: [...quiet(stallReadings - 1), "element"],
    },
    {
      name: "a stall shorter than the limit is let be",
      steps: [...standing(stallReadings - 1, 3000), ...playing(6, 3100)],
      expected: quiet(stallReadings - 1 + 6),
    },
    {
      name: "a clock read twice a little apart has not moved on",
      steps: [[5000, "runs"], [5010, "runs"], [4995, "runs"], [5005, "runs"], [5000, "runs"]],
      expected: [...quiet(4), "element"],
    },
    {
      name: "an element that stays seeking while the song plays is stalled, as one standing is",
      steps: [...playing(3), ...seekingAt(stallReadings, 20_000)],
      expected: [...quiet(3 + stallReadings - 1), "element"],
    },
    {
      name: "a seek done within the limit is let be, however long the song then plays",
      steps: [...playing(3), ...seekingAt(stallReadings - 2, 20_000), ...playing(8, 20_100)],
      expected: quiet(3 + stallReadings - 2 + 8),
    },
    {
      name: "a paused or loading song may stand: the watch starts afresh once it runs",
      steps: [[1000, "runs"], [1000, "runs"], [1000, "runs", false], [1000, "runs", false], [1000, "runs"], [1000, "runs"], [1000, "runs"], [1000, "runs"], [1000, "runs"]],
      expected: [...quiet(8), "element"],
    },
    {
      name: "after its recoveries the same song stalling again is given up, once",
      steps: [
        ...standing(stallReadings, 1000),
        ...standing(stallReadings, 1200),
        ...standing(stallReadings, 1400),
        ...standing(stallReadings, 1600),
      ],
      expected: [
        ...quiet(stallReadings - 1), "element",
        ...quiet(stallReadings - 1), "element",
        ...quiet(stallReadings - 1), "give-up:element",
        // A later play of the song starts its recoveries again.
        ...quiet(stallReadings - 1), "element",
      ],
    },
    {
      name: "a recovered song heard well past where it stood is well again, and gets its recoveries again",
      steps: [
        ...standing(stallReadings, 1000),
        ...playing(clockRecoveredMs / 1000 + 1, 1100),
        ...standing(stallReadings, 1000 + clockRecoveredMs + 1000),
        ...standing(stallReadings, 1000 + clockRecoveredMs + 1200),
      ],
      expected: [...quiet(stallReadings - 1), "element", ...quiet(clockRecoveredMs / 1000 + 1), ...quiet(stallReadings - 1), "element", ...quiet(stallReadings - 1), "element"],
    },
    {
      name: "a recovered song that plays a little and stands again counts on",
      steps: [...standing(stallReadings, 1000), ...playing(2, 1100), ...standing(stallReadings, 2500), ...standing(stallReadings, 2500)],
      expected: [...quiet(stallReadings - 1), "element", ...quiet(2), ...quiet(stallReadings - 1), "element", ...quiet(stallReadings - 1), "give-up:element"],
    },
    {
      name: "an element left at its end while the store plays gets its end once the stall has lasted, and again if it stays",
      steps: [...playing(3, 9000), ...atItsEnd(2 * stallReadings, 12000)],
      expected: [...quiet(3 + stallReadings - 1), "end", ...quiet(stallReadings - 1), "end"],
    },
    {
      name: "an end the player moves on from within the stall's length is let be",
      steps: [...playing(3, 9000), ...atItsEnd(stallReadings - 1, 12000), ...playing(6, 0)],
      expected: quiet(3 + stallReadings - 1 + 6),
    },
    {
      name: "another song starts with its own recoveries",
      steps: [
        ...standing(stallReadings, 1000),
        ...standing(stallReadings, 1000),
        ...standing(stallReadings, 0).map(([elementMs, graph]): Step => [elementMs, graph, true, "b"]),
      ],
      expected: [...quiet(stallReadings - 1), "element", ...quiet(stallReadings - 1), "element", ...quiet(stallReadings - 1), "element"],
    },
  ];
  it.each(cases)("$name", ({ steps, expected }) => {
    expect(verdicts(steps)).toEqual(expected);
  });

  it("recovers a song as often as the limit allows before it gives up", () => {
    const steps = Array.from({ length: clockRecoveriesPerSong + 1 }, (_, n) => standing(stallReadings, 1000 + n * 100)).flat();
    const given = verdicts(steps).filter((v) => v !== ".");
    expect(given).toEqual([...Array<string>(clockRecoveriesPerSong).fill("element"), "give-up:element"]);
  });
});
