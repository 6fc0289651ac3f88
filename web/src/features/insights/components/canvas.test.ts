import { describe, expect, it } from "vitest";
import { buildGenreSeries, defaultLandscapeView, projectLandscape } from "../lib/landscape";
import { defaultScatterView, featuredIndexes, visibleIndexes } from "../lib/scatter";
import { dnaTrack } from "@/testing/insightsFixtures";
import { paintLandscape } from "./DnaLandscape";
import { paintScatter } from "./PlaylistScatter";

/** A 2-D context that records what is drawn: each fill and stroke with the style in force. */
function recordingContext() {
  const calls: { op: string; style?: string; text?: string; dash?: number[] }[] = [];
  let dash: number[] = [];
  const ctx = {
    fillStyle: "" as unknown,
    strokeStyle: "" as unknown,
    lineWidth: 1,
    lineJoin: "miter",
    font: "",
    textAlign: "start",
    shadowColor: "",
    shadowBlur: 0,
    globalAlpha: 1,
    beginPath() {},
    moveTo() {},
    lineTo() {},
    closePath() {},
    arc() {},
    roundRect() {},
    clip() {},
    save() {},
    restore() {},
    fillRect() {},
    drawImage() {
      calls.push({ op: "image" });
    },
    setLineDash(d: number[]) {
      dash = d;
    },
    fill() {
      calls.push({ op: "fill", style: String(ctx.fillStyle) });
    },
    stroke() {
      calls.push({ op: "stroke", style: String(ctx.strokeStyle), dash });
    },
    fillText(text: string) {
      calls.push({ op: "text", text, style: String(ctx.fillStyle) });
    },
    createLinearGradient: () => ({ addColorStop() {} }),
    createRadialGradient: () => ({ addColorStop() {} }),
  };
  return { ctx, calls };
}

describe("painting the landscape", () => {
  it("paints faces back to front, then the compared and the selected trace, then the labels", () => {
    const months = ["2026-01", "2026-02", "2026-03"].map((periodKey, i) => ({
      periodKey,
      genres: [
        { slug: "pop", name: "Pop", share: 0.3 + i * 0.2 },
        { slug: "jazz", name: "Jazz", share: 0.7 - i * 0.2 },
      ],
    }));
    const projection = projectLandscape(buildGenreSeries(months, {}), defaultLandscapeView, { width: 640, height: 400 }, 2, 0);
    const { ctx, calls } = recordingContext();
    paintLandscape(ctx as unknown as CanvasRenderingContext2D, projection, "system-ui");
    const fills = calls.filter((c) => c.op === "fill").map((c) => c.style);
    expect(fills).toEqual(projection.faces.map((f) => f.fill));
    const lastFace = calls.findLastIndex((c) => c.op === "fill");
    // Each face is filled, then stroked in its own colour.
    const traces = calls.slice(lastFace + 2).filter((c) => c.op === "stroke");
    expect(traces.map((t) => [t.style, t.dash])).toEqual([
      ["rgba(255,255,255,0.55)", [5, 5]],
      ["#ffffff", []],
    ]);
    const texts = calls.filter((c) => c.op === "text").map((c) => c.text);
    expect(texts).toEqual(["jazz", "pop", "2026-01", "2026-02", "2026-03"]); // no names given: the slugs
    expect(calls.findIndex((c) => c.op === "text")).toBeGreaterThan(lastFace);
    // The newest month's faces are the last painted.
    expect(projection.faces.at(-1)!.month).toBe(2);
  });

  it("draws no trace of fewer than two points", () => {
    const projection = { faces: [], genreLabels: [], monthLabels: [], highlight: [{ x: 1, y: 1 }], compare: [] };
    const { ctx, calls } = recordingContext();
    paintLandscape(ctx as unknown as CanvasRenderingContext2D, projection, "system-ui");
    expect(calls.filter((c) => c.op === "stroke")).toEqual([]);
  });
});

describe("painting the playlist map", () => {
  it("draws filtered-out songs at 7 % and leaves them out of the hit targets", () => {
    const tracks = Array.from({ length: 6 }, (_, i) => dnaTrack(i, { artworkUrl: null }));
    const visible = visibleIndexes(tracks, { genre: null, mood: "calm", artist: null });
    const { ctx, calls } = recordingContext();
    const targets = paintScatter(ctx as unknown as CanvasRenderingContext2D, {
      tracks,
      visible,
      featured: featuredIndexes(tracks),
      focus: null,
      view: defaultScatterView,
      size: { width: 600, height: 400 },
      image: () => null,
    });
    expect(targets.map((t) => t.index).sort()).toEqual([1, 3, 5]);
    const discs = calls.filter((c) => c.op === "fill" && c.style?.startsWith("hsla"));
    expect(discs).toHaveLength(6);
    expect(discs.filter((d) => d.style!.endsWith(", 0.07)"))).toHaveLength(3);
    expect(calls.filter((c) => c.op === "text").map((c) => c.text)).toEqual(["CALM", "ENERGETIC", "DARK", "BRIGHT", "NICHE", "POPULAR"]);
  });

  it("draws the focus's card with its title cut after 15 characters", () => {
    const tracks = [dnaTrack(1, { title: "Seventeen chars!!", similar: [1] }), dnaTrack(2)];
    const { ctx, calls } = recordingContext();
    paintScatter(ctx as unknown as CanvasRenderingContext2D, {
      tracks,
      visible: new Set([0, 1]),
      featured: new Set(),
      focus: 0,
      view: defaultScatterView,
      size: { width: 600, height: 400 },
      image: () => null,
    });
    expect(calls.filter((c) => c.op === "text").at(-1)!.text).toBe("Seventeen chars…");
  });
});
