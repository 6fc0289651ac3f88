// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { DnaMonth } from "@/api/contracts";
import {
  buildGenreSeries,
  buildLandscapeSurface,
  defaultLandscapeView,
  fallbackPalette,
  genreColors,
  LandscapeFrame,
  outsetQuad,
  prepareLandscape,
  projectLandscape,
  turnView,
  type GenreSeries,
} from "./landscape";

type MonthGenres = Pick<DnaMonth, "periodKey" | "genres">;
const month = (periodKey: string, shares: Record<string, number>): MonthGenres => ({
  periodKey,
  genres: Object.entries(shares).map(([slug, share]) => ({ slug, name: slug, share })),
});
const months = (n: number, shares: Record<string, number> = { pop: 0.6, rock: 0.4 }) =>
  Array.from({ length: n }, (_, i) => month(`20${25 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, shares));
const size = { width: 800, height: 480 };

describe("genre series", () => {
  it("keeps the eight largest of nine genres, the largest in the middle", () => {
    const shares = { a: 0.9, b: 0.8, c: 0.7, d: 0.6, e: 0.5, f: 0.4, g: 0.3, h: 0.2, i: 0.1 };
    const series = buildGenreSeries([month("2026-01", shares)], new Map([["a", "Alpha"]]));
    expect(series.genres.map((g) => g.slug)).toEqual(["h", "f", "d", "b", "a", "c", "e", "g"]);
    expect(series.genres[4].name).toBe("Alpha");
    expect(series.genres[0].name).toBe("h");
    expect(series.heights[0][4]).toBe(0.9);
  });

  it("colours known genres from the table and others by their position", () => {
    const series = buildGenreSeries([month("2026-01", { rock: 0.5, polka: 0.3, zydeco: 0.2 })], {});
    expect(series.genres.map((g) => g.slug)).toEqual(["polka", "rock", "zydeco"]);
    expect(series.genres.map((g) => g.color)).toEqual([fallbackPalette[0], genreColors.rock, fallbackPalette[2]]);
  });

  it("counts a genre missing from a month as 0", () => {
    const series = buildGenreSeries([month("2026-01", { pop: 1 }), month("2026-02", { rock: 1 })], {});
    expect(series.heights).toEqual([
      [0, 1],
      [1, 0],
    ]);
  });
});

describe("landscape surface and projection", () => {
  it("gives one month two identical rows, one month label and a trace along the front row", () => {
    const series = buildGenreSeries(months(1), {});
    const surface = buildLandscapeSurface(series);
    expect(surface.rows).toBe(2);
    expect(surface.cols).toBe((2 + 1) * 4 + 1);
    const rowHeights = (r: number) => surface.positions.slice(r * surface.cols, (r + 1) * surface.cols).map((p) => p[1]);
    expect(rowHeights(0)).toEqual(rowHeights(1));
    // The surface starts and ends at height 0 and each genre peaks on its column.
    expect(rowHeights(0)[0]).toBe(0);
    expect(rowHeights(0).at(-1)).toBe(0);
    expect(rowHeights(0)[8]).toBeCloseTo(Math.sqrt(0.6));
    const projection = projectLandscape(series, defaultLandscapeView, size, 0, null);
    expect(projection.monthLabels.map((l) => l.text)).toEqual(["2025-01"]);
    expect(projection.highlight).toHaveLength(surface.cols);
    expect(projection.compare).toEqual([]);
  });

  it("labels every third of 13 months and the last", () => {
    const projection = projectLandscape(buildGenreSeries(months(13), {}), defaultLandscapeView, size, null, null);
    expect(projection.monthLabels.map((l) => l.text)).toEqual(["2025-01", "2025-04", "2025-07", "2025-10", "2026-01"]);
  });

  it("puts the newest month nearest the camera and paints it last", () => {
    const series: GenreSeries = buildGenreSeries(
      [month("2026-01", { pop: 0.2, rock: 0.8 }), month("2026-02", { pop: 0.5, rock: 0.5 }), month("2026-03", { pop: 0.9, rock: 0.1 })],
      {},
    );
    for (const yaw of [-0.38, 0, 0.6]) {
      const { faces, genreLabels, highlight } = projectLandscape(series, { ...defaultLandscapeView, yaw }, size, 2, 0);
      const depthOf = (m: number) => Math.min(...faces.filter((f) => f.month === m).map((f) => f.depth));
      expect(depthOf(2)).toBeLessThan(depthOf(0));
      const order = faces.map((f) => f.month);
      expect(order.lastIndexOf(2)).toBeGreaterThan(order.lastIndexOf(0));
      expect(faces.at(-1)!.month).toBe(2);
      // Painter's order: farthest first.
      expect(faces.every((f, i) => i === 0 || faces[i - 1].depth >= f.depth)).toBe(true);
      // The front (newest) lies lower on the screen than the back, and its labels sit in front of it.
      const trace = projectLandscape(series, { ...defaultLandscapeView, yaw }, size, 0, null).highlight;
      expect(highlight[0].y).toBeGreaterThan(trace[0].y);
      expect(genreLabels[0].y).toBeGreaterThan(highlight[4].y);
    }
  });

  it("shades faces as rgb colours and keeps the fall-back green without genres", () => {
    const { faces } = projectLandscape(buildGenreSeries([month("2026-01", {})], {}), defaultLandscapeView, size, null, null);
    expect(faces.length).toBeGreaterThan(0);
    expect(faces.every((f) => /^rgb\(\d+,\d+,\d+\)$/.test(f.fill))).toBe(true);
    const surface = buildLandscapeSurface(buildGenreSeries([month("2026-01", {})], {}));
    expect(surface.colors[0]).toEqual([30, 215, 96]);
  });
});

describe("turning the view", () => {
  it.each([
    ["a small turn", 10, 10, 1, { yaw: -0.38 + 0.08, pitch: 0.56, zoom: 1 }],
    ["pitch up to its limit", 0, 10_000, 1, { yaw: -0.38, pitch: 1.2, zoom: 1 }],
    ["pitch down to its limit", 0, -10_000, 1, { yaw: -0.38, pitch: 0.12, zoom: 1 }],
    ["zoom in to its limit", 0, 0, 100, { yaw: -0.38, pitch: 0.5, zoom: 2.6 }],
    ["zoom out to its limit", 0, 0, 0.01, { yaw: -0.38, pitch: 0.5, zoom: 0.55 }],
    ["yaw unbounded", 100_000, 0, 1, { yaw: -0.38 + 800, pitch: 0.5, zoom: 1 }],
  ])("%s", (_, dx, dy, zoom, expected) => {
    const next = turnView(defaultLandscapeView, dx, dy, zoom);
    expect(next.yaw).toBeCloseTo(expected.yaw);
    expect(next.pitch).toBeCloseTo(expected.pitch);
    expect(next.zoom).toBeCloseTo(expected.zoom);
  });
});

describe("a landscape frame kept from one drawing to the next", () => {
  const series = buildGenreSeries(
    Array.from({ length: 9 }, (_, i) => month(`2026-${String(i + 1).padStart(2, "0")}`, { pop: 0.2 + (i % 3) * 0.2, rock: 0.6 - (i % 4) * 0.1, jazz: 0.1 + i * 0.03 })),
    {},
  );
  const prepared = prepareLandscape(series);

  it("sorts the faces as a fresh frame does, turning slowly, jumping back and turning all the way round", () => {
    const frame = new LandscapeFrame();
    const yaws = [...Array.from({ length: 40 }, (_, i) => -0.38 + i * 0.05), -0.38, Math.PI, Math.PI + 0.02, 2 * Math.PI];
    for (const yaw of yaws) {
      const view = { ...defaultLandscapeView, yaw };
      frame.project(prepared, view, size, 3, null);
      const kept = Array.from(frame.order, (face) => frame.faceDepth[face]);
      const fresh = projectLandscape(series, view, size, 3, null).faces.map((f) => f.depth);
      expect(kept).toEqual(fresh);
    }
  });

  it("starts afresh for another landscape", () => {
    const frame = new LandscapeFrame().project(prepared, defaultLandscapeView, size, 0, 1);
    const other = prepareLandscape(buildGenreSeries(months(2), {}));
    frame.project(other, defaultLandscapeView, size, 1, null);
    expect(frame.order).toHaveLength((other.cols - 1) * (other.rows - 1));
    expect([...frame.order].sort((a, b) => a - b)).toEqual(Array.from({ length: frame.order.length }, (_, i) => i));
    expect([frame.highlightLength, frame.compareLength]).toEqual([other.cols, 0]);
    expect(frame.genreLabels).toHaveLength(other.series.genres.length * 2);
  });
});

describe("faces filled a little larger", () => {
  const quad = (...points: number[]) => Float64Array.from(points);
  it.each([
    ["a square", quad(0, 0, 10, 0, 10, 10, 0, 10), quad(-0.5, -0.5, 10.5, -0.5, 10.5, 10.5, -0.5, 10.5)],
    ["the square the other way round", quad(0, 0, 0, 10, 10, 10, 10, 0), quad(-0.5, -0.5, -0.5, 10.5, 10.5, 10.5, 10.5, -0.5)],
    ["a long thin face: its long edges move out too", quad(0, 0, 40, 0, 40, 2, 0, 2), quad(-0.5, -0.5, 40.5, -0.5, 40.5, 2.5, -0.5, 2.5)],
    ["a face seen edge-on stays where it is, give or take the distance", quad(0, 0, 10, 0, 10, 0, 0, 0), null],
    ["a face shrunk to a point stays a point", quad(3, 3, 3, 3, 3, 3, 3, 3), quad(3, 3, 3, 3, 3, 3, 3, 3)],
  ])("%s", (_, corners, expected) => {
    const out = new Float64Array(8);
    outsetQuad(corners, out, 0.5);
    if (expected) {
      expect([...out].map((v) => Number(v.toFixed(6)))).toEqual([...expected]);
    } else {
      // No corner is thrown further than twice the distance.
      for (let i = 0; i < 4; i += 1) expect(Math.hypot(out[i * 2] - corners[i * 2], out[i * 2 + 1] - corners[i * 2 + 1])).toBeLessThanOrEqual(1 + 1e-9);
    }
  });

  it("never throws a corner of a sharp spike further than twice the distance", () => {
    const spike = Float64Array.from([0, 0, 100, 1, 0, 2, -1, 1]);
    const out = new Float64Array(8);
    outsetQuad(spike, out, 0.5);
    expect(Math.hypot(out[2] - 100, out[3] - 1)).toBeLessThanOrEqual(1 + 1e-9);
    // It still grows: the tip moves on, away from the base.
    expect(out[2]).toBeGreaterThan(100);
  });
});
