import { describe, expect, it } from "vitest";
import type { DnaMonth } from "@/api/contracts";
import {
  buildGenreSeries,
  buildLandscapeSurface,
  defaultLandscapeView,
  fallbackPalette,
  genreColors,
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
