import { describe, expect, it } from "vitest";
import { buildGenreSeries, defaultLandscapeView, LandscapeFrame, prepareLandscape, projectLandscape } from "../lib/landscape";
import { defaultScatterView, featuredIndexes, projectScatter, ScatterFrame, scatterPoints, visibleIndexes } from "../lib/scatter";
import { dnaTrack } from "@/testing/insightsFixtures";
import { paintLandscapeFaces, paintLandscapeOverlay } from "./DnaLandscape";
import { ArtworkDiscs, paintScatter, scatterTargets } from "./PlaylistScatter";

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
    clip() {
      calls.push({ op: "clip" });
    },
    save() {},
    restore() {},
    fillRect() {},
    drawImage(image: unknown) {
      calls.push({ op: "image", style: String((image as { name?: string }).name) });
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

const landscapeMonths = ["2026-01", "2026-02", "2026-03"].map((periodKey, i) => ({
  periodKey,
  genres: [
    { slug: "pop", name: "Pop", share: 0.3 + i * 0.2 },
    { slug: "jazz", name: "Jazz", share: 0.7 - i * 0.2 },
  ],
}));
const landscapeSize = { width: 640, height: 400 };

function paintedLandscape(selected: number | null, compare: number | null) {
  const series = buildGenreSeries(landscapeMonths, {});
  const prepared = prepareLandscape(series);
  const frame = new LandscapeFrame().project(prepared, defaultLandscapeView, landscapeSize, selected, compare);
  const { ctx, calls } = recordingContext();
  paintLandscapeFaces(ctx as unknown as CanvasRenderingContext2D, prepared, frame);
  paintLandscapeOverlay(ctx as unknown as CanvasRenderingContext2D, prepared, frame, "system-ui");
  return { calls, projection: projectLandscape(series, defaultLandscapeView, landscapeSize, selected, compare) };
}

describe("painting the landscape", () => {
  it("paints faces back to front, then the traces, then the labels", () => {
    const { calls, projection } = paintedLandscape(2, 0);
    const fills = calls.filter((c) => c.op === "fill").map((c) => c.style);
    expect(fills).toEqual(projection.faces.map((f) => f.fill));
    const lastFace = calls.findLastIndex((c) => c.op === "fill");
    const texts = calls.filter((c) => c.op === "text").map((c) => c.text);
    expect(texts).toEqual(["jazz", "pop", "2026-01", "2026-02", "2026-03"]); // no names given: the slugs
    expect(calls.findIndex((c) => c.op === "text")).toBeGreaterThan(lastFace);
    // The newest month's faces are the last painted.
    expect(projection.faces.at(-1)!.month).toBe(2);
  });

  it.each([
    ["neither month", null, null, []],
    ["the selected month", 2, null, [["#ffffff", []]]],
    ["the compared month", null, 0, [["rgba(255,255,255,0.55)", [5, 5]]]],
    [
      "the compared, then the selected month",
      2,
      0,
      [
        ["rgba(255,255,255,0.55)", [5, 5]],
        ["#ffffff", []],
      ],
    ],
  ])("traces %s over the faces", (_, selected, compare, traces) => {
    const { calls } = paintedLandscape(selected, compare);
    const afterFaces = calls.slice(calls.findLastIndex((c) => c.op === "fill") + 1).filter((c) => c.op === "stroke");
    expect(afterFaces.map((t) => [t.style, t.dash])).toEqual(traces);
  });
});

describe("painting the playlist map", () => {
  it("draws filtered-out songs at 7 % and leaves them out of the hit targets", () => {
    const tracks = Array.from({ length: 6 }, (_, i) => dnaTrack(i, { artworkUrl: null }));
    const visible = visibleIndexes(tracks, { genre: null, mood: "calm", artist: null });
    const { ctx, calls } = recordingContext();
    const frame = new ScatterFrame();
    paintScatter(
      ctx as unknown as CanvasRenderingContext2D,
      {
        tracks,
        points: scatterPoints(tracks),
        visible,
        featured: featuredIndexes(tracks),
        focus: null,
        view: defaultScatterView,
        size: { width: 600, height: 400 },
        image: () => null,
      },
      frame,
    );
    const targets = scatterTargets(frame, visible);
    expect(targets.map((t) => t.index).sort()).toEqual([1, 3, 5]);
    const discs = calls.filter((c) => c.op === "fill" && c.style?.startsWith("hsla"));
    expect(discs).toHaveLength(6);
    expect(discs.filter((d) => d.style!.endsWith(", 0.07)"))).toHaveLength(3);
    expect(calls.filter((c) => c.op === "text").map((c) => c.text)).toEqual(["CALM", "ENERGETIC", "DARK", "BRIGHT", "NICHE", "POPULAR"]);
    // A target lies where its disc was drawn, and is at least 6 px wide.
    const drawn = projectScatter(scatterPoints(tracks), defaultScatterView, { width: 600, height: 400 }).points.find((p) => p.index === 3)!;
    expect(targets.find((t) => t.index === 3)).toMatchObject({ x: drawn.sx, y: drawn.sy });
    expect(targets.every((t) => t.radius >= 6)).toBe(true);
  });

  it("draws the focus's card with its title cut after 15 characters", () => {
    const tracks = [dnaTrack(1, { title: "Seventeen chars!!", similar: [1] }), dnaTrack(2)];
    const { ctx, calls } = recordingContext();
    paintScatter(
      ctx as unknown as CanvasRenderingContext2D,
      {
        tracks,
        points: scatterPoints(tracks),
        visible: new Set([0, 1]),
        featured: new Set(),
        focus: 0,
        view: defaultScatterView,
        size: { width: 600, height: 400 },
        image: () => null,
      },
      new ScatterFrame(),
    );
    expect(calls.filter((c) => c.op === "text").at(-1)!.text).toBe("Seventeen chars…");
  });
});

describe("artwork on the playlist map", () => {
  const tracks = Array.from({ length: 6 }, (_, i) => dnaTrack(i, { artworkUrl: i < 2 ? `http://art/${i}.png` : null }));
  const artwork = new Map(tracks.map((t) => [t.artworkUrl, { name: `art ${t.artworkUrl}` }]));
  const scene = {
    tracks,
    points: scatterPoints(tracks),
    visible: new Set(tracks.map((_, i) => i)),
    featured: new Set([0, 1]),
    focus: null,
    view: defaultScatterView,
    size: { width: 600, height: 400 },
    image: (url: string) => artwork.get(url) as unknown as CanvasImageSource,
  };

  it.each([
    ["cut out once per picture and copied without a clip", true, 0],
    ["clipped at each drawing where no disc can be made", false, 2],
  ])("draws featured artwork %s", (_, canMake, clipsPerDrawing) => {
    const made: string[] = [];
    const discs = new ArtworkDiscs(() => {
      const name = `disc ${made.length}`;
      made.push(name);
      return { name, width: 0, height: 0, getContext: () => (canMake ? recordingContext().ctx : null) } as unknown as HTMLCanvasElement;
    });
    for (let drawing = 0; drawing < 3; drawing += 1) {
      const { ctx, calls } = recordingContext();
      paintScatter(ctx as unknown as CanvasRenderingContext2D, { ...scene, disc: discs.disc }, new ScatterFrame());
      expect(calls.filter((c) => c.op === "clip")).toHaveLength(clipsPerDrawing);
      const images = calls.filter((c) => c.op === "image").map((c) => c.style);
      expect(images.sort()).toEqual(canMake ? ["disc 0", "disc 1"] : ["art http://art/0.png", "art http://art/1.png"]);
    }
    // Each picture is tried once, whether or not a disc could be made of it.
    expect(made).toHaveLength(2);
  });
});
