// The recording analysis of the sound cases, on made-up signals (no client): what it reports
// for joins with a known gap, overlap or loss, and for a missed stretch of the recording.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { joinsOf, levelsDb, strayMs, type Recording, type Song } from "./harness/signal.ts";

const rate = 48_000;
const songs: Song[] = [
  { id: "a", hz: 500, durationMs: 1000 },
  { id: "b", hz: 600, durationMs: 1000 },
  { id: "c", hz: 700, durationMs: 1000 },
];

/**
 * The songs in turn, each starting `offsetsMs[i]` after the previous one's start, 10 ms edges, amplitude 0.15;
 * `dropouts` are silent and marked as missed by the recorder, `holes` silent only (the web view's pipeline ran dry).
 */
function recorded(offsetsMs: number[], playedMs = songs.map((s) => s.durationMs), dropouts: [number, number][] = [], holes: [number, number][] = []): Recording {
  const samples = new Float32Array(rate * 5);
  let start = 200;
  songs.forEach((song, i) => {
    if (i > 0) start += offsetsMs[i - 1];
    const first = Math.round((start * rate) / 1000);
    const length = Math.round((playedMs[i] * rate) / 1000);
    const edge = rate / 100;
    for (let n = 0; n < length; n++) {
      const envelope = Math.min(1, n / edge, (length - 1 - n) / edge);
      samples[first + n] += 0.15 * envelope * Math.sin((2 * Math.PI * song.hz * n) / rate);
    }
  });
  for (const [from, to] of [...dropouts, ...holes]) samples.fill(0, Math.round((from * rate) / 1000), Math.round((to * rate) / 1000));
  return { sampleRate: rate, samples, dropouts };
}

describe("recording analysis", () => {
  // [case, start offsets, played lengths, dropouts, expected second join {gap, overlap, lost, measured}, holes]
  const cases: [string, number[], number[] | undefined, [number, number][], { gapMs: number; overlapMs: number; lostMs: number | null; measured: boolean }, [number, number][]?][] = [
    ["back to back", [1000, 1000], undefined, [], { gapMs: 0, overlapMs: 0, lostMs: 0, measured: true }],
    ["40 ms of silence", [1000, 1040], undefined, [], { gapMs: 40, overlapMs: 0, lostMs: 0, measured: true }],
    ["60 ms of overlap", [1000, 940], undefined, [], { gapMs: 0, overlapMs: 60, lostMs: 0, measured: true }],
    ["the middle song's last 100 ms lost", [1000, 900], [1000, 900, 1000], [], { gapMs: 0, overlapMs: 0, lostMs: 100, measured: true }],
    ["a stretch the recorder missed at the join", [1000, 1000], undefined, [[2190, 2210]], { gapMs: 0, overlapMs: 0, lostMs: null, measured: false }],
    // A hiccup inside a song is no join: the song's turn runs on over it.
    ["a 20 ms hole early in the middle song", [1000, 1000], undefined, [], { gapMs: 0, overlapMs: 0, lostMs: 0, measured: true }, [[1400, 1420]]],
  ];
  for (const [name, offsets, played, dropouts, expected, holes] of cases) {
    it(name, () => {
      const { joins } = joinsOf(recorded(offsets, played, dropouts, holes), songs, 0.15);
      const join = joins[1];
      assert.ok(join, name);
      assert.equal(join.measured, expected.measured, `${name}: ${JSON.stringify(join)}`);
      if (expected.measured) for (const key of ["gapMs", "overlapMs"] as const) assert.ok(Math.abs(join[key] - expected[key]) <= 3, `${name} ${key}: ${JSON.stringify(join)}`);
      if (expected.lostMs === null) assert.equal(join.lostMs, null, name);
      else assert.ok(join.lostMs !== null && Math.abs(join.lostMs - expected.lostMs) <= 3, `${name} lost: ${JSON.stringify(join)}`);
    });
  }

  it("bridges a song's gap only where the recorder missed it", () => {
    // [case, dropouts, holes, the middle song's spans]
    const cases: [string, [number, number][], [number, number][], [number, number][]][] = [
      ["a stretch missed inside the song", [[1500, 1520]], [], [[1200, 2200]]],
      ["a silence of 500 ms with a stretch missed inside it", [[1500, 1520]], [[1300, 1800]], [[1200, 1300], [1800, 2200]]],
    ];
    for (const [name, dropouts, holes, expected] of cases) {
      const spans = joinsOf(recorded([1000, 1000], undefined, dropouts, holes), songs, 0.15).spans[1];
      assert.equal(spans.length, expected.length, `${name}: ${JSON.stringify(spans)}`);
      spans.forEach((span, i) => {
        assert.ok(Math.abs(span.startMs - expected[i][0]) <= 30 && Math.abs(span.endMs - expected[i][1]) <= 30, `${name}: ${JSON.stringify(spans)}`);
      });
    }
  });

  it("finds a song that sounds outside its turn, and reads the level of a steady tone", () => {
    const recording = recorded([1000, 1000]);
    const { spans } = joinsOf(recording, songs, 0.15);
    assert.equal(strayMs(recording, 700, 0.15, spans[2]), 0);
    // 30 ms of the third song leak in during the first.
    const leaked = recording.samples;
    for (let n = 0; n < rate * 0.03; n++) leaked[rate * 0.5 + n] += 0.15 * Math.sin((2 * Math.PI * 700 * n) / rate);
    assert.ok(strayMs(recording, 700, 0.15, spans[2]) >= 20);
    // A hole in a song and a stretch the recorder missed jolt the signal at every pitch near it; no other song sounds there.
    const jolted = recorded([1000, 1000], undefined, [[1600, 1606]], [[1400, 1415]]);
    const turns = joinsOf(jolted, songs, 0.15).spans;
    for (const i of [0, 2]) assert.equal(strayMs(jolted, songs[i].hz, 0.15, turns[i]), 0, songs[i].id);
    const level = levelsDb(recording, 100)[8];
    assert.ok(Math.abs(level - 20 * Math.log10(0.15 / Math.SQRT2)) < 0.1, `level ${level}`);
  });
});
