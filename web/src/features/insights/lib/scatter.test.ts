// @vitest-environment node
import { describe, expect, it } from "vitest";
import { dnaTrack } from "@/testing/insightsFixtures";
import {
  cardTitle,
  defaultScatterView,
  featuredIndexes,
  hitTest,
  moodColor,
  playContextIndexes,
  pointJitter,
  projectScatter,
  ScatterFrame,
  scatterPoints,
  visibleIndexes,
} from "./scatter";

describe("playlist map", () => {
  it.each([
    [0, 0, 1, "hsla(250, 72%, 52%, 1)"],
    [1, 1, 0.5, "hsla(60, 90%, 62%, 0.5)"],
    [0.85, 0.3, 1, "hsla(343, 87%, 55%, 1)"],
  ])("moodColor(%f, %f, %f) is %s", (e, v, a, text) => expect(moodColor(e, v, a)).toBe(text));

  it("jitters each text by a fixed FNV-1a offset within the amplitude", () => {
    // FNV-1a("a") = 0xe40c292c: bytes 0x2c, 0x29, 0x0c.
    const j = pointJitter("a", 0.035);
    expect(j.dx).toBeCloseTo((0x2c / 255 - 0.5) * 0.07);
    expect(j.dy).toBeCloseTo((0x29 / 255 - 0.5) * 0.07);
    expect(j.dz).toBeCloseTo((0x0c / 255 - 0.5) * 0.07);
    expect(pointJitter("a")).toEqual(j);
    for (const p of scatterPoints([dnaTrack(1, { energy: 1, valence: 0, popularity: 1 })])) {
      for (const v of [p.x, p.y, p.z]) expect(v).toBeGreaterThanOrEqual(0);
      for (const v of [p.x, p.y, p.z]) expect(v).toBeLessThanOrEqual(1);
    }
  });

  it("features 14 of 40 songs, never one without artwork", () => {
    const tracks = Array.from({ length: 40 }, (_, i) => dnaTrack(i, i === 39 ? { artworkUrl: null } : {}));
    const featured = featuredIndexes(tracks);
    expect(featured.size).toBe(14);
    expect(featured.has(39)).toBe(false); // the most played song, but without artwork
    expect(featuredIndexes([dnaTrack(1, { artworkUrl: null })]).size).toBe(0);
  });

  it("projects points back to front with the cube and its six labels", () => {
    const points = scatterPoints(Array.from({ length: 6 }, (_, i) => dnaTrack(i)));
    const projected = projectScatter(points, defaultScatterView, { width: 600, height: 400 });
    expect(projected.points.map((p) => p.depth)).toEqual([...projected.points.map((p) => p.depth)].sort((a, b) => a - b));
    expect(projected.edges).toHaveLength(12);
    expect(projected.labels.map((l) => l.text)).toEqual(["calm", "energetic", "dark", "bright", "niche", "popular"]);
    const centre = projectScatter([{ index: 0, x: 0.5, y: 0.5, z: 0.5 }], defaultScatterView, { width: 600, height: 400 }).points[0];
    expect(centre).toMatchObject({ sx: 300, sy: 200, scale: 1 });
  });

  it("sorts the points of a frame kept while turning as a fresh frame does", () => {
    const points = scatterPoints(Array.from({ length: 30 }, (_, i) => dnaTrack(i)));
    const frame = new ScatterFrame();
    const size = { width: 600, height: 400 };
    for (const yaw of [...Array.from({ length: 30 }, (_, i) => i * 0.07), -0.62, Math.PI]) {
      const view = { ...defaultScatterView, yaw };
      frame.project(points, view, size);
      expect(Array.from(frame.order, (i) => [i, frame.sx[i], frame.sy[i]])).toEqual(projectScatter(points, view, size).points.map((p) => [p.index, p.sx, p.sy]));
    }
  });

  it("hits the nearest target within its radius and 3 px", () => {
    const targets = [
      { index: 1, x: 10, y: 10, radius: 6 },
      { index: 2, x: 16, y: 10, radius: 6 },
    ];
    expect(hitTest(targets, 15, 10)).toBe(2);
    expect(hitTest(targets, 11, 10)).toBe(1);
    expect(hitTest(targets, 10, 19)).toBe(1);
    expect(hitTest(targets, 10, 20)).toBeNull();
  });

  it.each([
    ["Sixteen chars!!!", "Sixteen chars!!!"],
    ["Seventeen chars!!", "Seventeen chars…"],
  ])("card title of %s", (title, text) => expect(cardTitle(title)).toBe(text));

  it("filters songs and plays one alone when none is visible", () => {
    const tracks = Array.from({ length: 6 }, (_, i) => dnaTrack(i));
    expect([...visibleIndexes(tracks, { genre: null, mood: "calm", artist: null })]).toEqual([1, 3, 5]);
    expect([...visibleIndexes(tracks, { genre: "jazz", mood: null, artist: "Ben" })]).toEqual([0]);
    const none = visibleIndexes(tracks, { genre: "jazz", mood: "calm", artist: "Ben" });
    expect(none.size).toBe(0);
    expect(playContextIndexes(6, none, 4)).toEqual([4]);
    expect(playContextIndexes(6, new Set([5, 1]), 4)).toEqual([1, 5]);
  });
});
