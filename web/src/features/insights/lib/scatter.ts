// The playlist DNA map: songs as points in a cube of energy, mood and popularity.
import type { PlaylistDnaTrack } from "@/api/contracts";
import type { View } from "./landscape";

export const defaultScatterView: View = { yaw: -0.62, pitch: 0.36, zoom: 1 };

export function moodColor(energy: number, valence: number, alpha = 1): string {
  const h = Math.round((250 + (energy * 0.45 + valence * 0.55) * 170) % 360);
  const s = Math.round(72 + energy * 18);
  const l = Math.round(52 + valence * 10);
  return `hsla(${h}, ${s}%, ${l}%, ${alpha})`;
}

/** A small fixed offset per text (32-bit FNV-1a of its UTF-16 code units), so equal songs do not overlap. */
export function pointJitter(text: string, amplitude = 0.035): { dx: number; dy: number; dz: number } {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  const byte = (shift: number) => ((hash >>> shift) & 255) / 255;
  const offset = (b: number) => (b - 0.5) * 2 * amplitude;
  return { dx: offset(byte(0)), dy: offset(byte(8)), dz: offset(byte(16)) };
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export interface ScatterPoint {
  index: number;
  x: number;
  y: number;
  z: number;
}

export function scatterPoints(tracks: readonly PlaylistDnaTrack[]): ScatterPoint[] {
  return tracks.map((track, index) => {
    const { dx, dy, dz } = pointJitter(track.id, track.estimated ? 0.06 : 0.03);
    return { index, x: clamp01(track.energy + dx), y: clamp01(track.valence + dy), z: clamp01(track.popularity + dz) };
  });
}

/** The songs drawn with their artwork: the best min(14, ceil(n / 3)); a song without artwork never. */
export function featuredIndexes(tracks: readonly Pick<PlaylistDnaTrack, "plays" | "popularity" | "artworkUrl">[]): Set<number> {
  const scored = tracks
    .map((t, index) => ({ index, score: t.plays * 2 + t.popularity * 3 - (t.artworkUrl ? 0 : 100) }))
    .sort((a, b) => b.score - a.score)
    .slice(0, Math.min(14, Math.ceil(tracks.length / 3)))
    .filter((s) => s.score > -50);
  return new Set(scored.map((s) => s.index));
}

export interface ProjectedPoint {
  index: number;
  sx: number;
  sy: number;
  depth: number;
  scale: number;
}

const cubeCorners: [number, number, number][] = [0, 1, 2, 3, 4, 5, 6, 7].map((i) => [i & 1, (i >> 1) & 1, (i >> 2) & 1]);
const cubeEdges: [number, number][] = [];
for (let a = 0; a < 8; a += 1) for (const bit of [1, 2, 4]) if (!(a & bit)) cubeEdges.push([a, a | bit]);

const axisLabels: { text: string; at: [number, number, number] }[] = [
  { text: "calm", at: [0, -0.06, 1.06] },
  { text: "energetic", at: [1, -0.06, 1.06] },
  { text: "dark", at: [-0.08, 0, 1] },
  { text: "bright", at: [-0.08, 1, 1] },
  { text: "niche", at: [1.08, -0.06, 0] },
  { text: "popular", at: [1.08, -0.06, 1] },
];

/**
 * The screen places of one view of the map: each point's place, depth and scale by its index,
 * the points in painter's order (nearest last), the cube's corners and the axis labels. Its
 * buffers are kept from frame to frame, and the points are sorted starting from the last frame's
 * order, which a small turn barely changes.
 */
export class ScatterFrame {
  sx = new Float64Array(0);
  sy = new Float64Array(0);
  depth = new Float64Array(0);
  scale = new Float64Array(0);
  /** Point indexes, farthest first. */
  order = new Uint32Array(0);
  /** Each point's drawn radius, written by the painter; 0 while it is not drawn. */
  radius = new Float64Array(0);
  /** sx, sy, depth of the eight cube corners and the six axis labels. */
  readonly corners = new Float64Array(8 * 3);
  readonly labels = new Float64Array(axisLabels.length * 3);
  private points: readonly ScatterPoint[] | null = null;
  private readonly camera = { scale: 1, cx: 0, cy: 0, cosY: 1, sinY: 0, cosP: 1, sinP: 0 };

  project(points: readonly ScatterPoint[], view: View, size: { width: number; height: number }): this {
    const n = points.length;
    if (this.points !== points) {
      this.points = points;
      this.sx = new Float64Array(n);
      this.sy = new Float64Array(n);
      this.depth = new Float64Array(n);
      this.scale = new Float64Array(n);
      this.radius = new Float64Array(n);
      this.order = Uint32Array.from({ length: n }, (_, i) => i);
    }
    const camera = this.camera;
    camera.scale = Math.min(size.width, size.height) * 0.62 * view.zoom;
    camera.cx = size.width / 2;
    camera.cy = size.height / 2;
    camera.cosY = Math.cos(view.yaw);
    camera.sinY = Math.sin(view.yaw);
    camera.cosP = Math.cos(view.pitch);
    camera.sinP = Math.sin(view.pitch);
    for (let i = 0; i < n; i += 1) {
      const pt = points[i];
      this.place(pt.x, pt.y, pt.z);
      this.sx[i] = this.out[0];
      this.sy[i] = this.out[1];
      this.depth[i] = this.out[2];
      this.scale[i] = this.out[3];
    }
    // Insertion sort, nearest last: stable, and close to linear on last frame's order.
    const { order, depth } = this;
    for (let i = 1; i < n; i += 1) {
      const index = order[i];
      const d = depth[index];
      let j = i - 1;
      while (j >= 0 && depth[order[j]] > d) {
        order[j + 1] = order[j];
        j -= 1;
      }
      order[j + 1] = index;
    }
    for (let c = 0; c < 8; c += 1) {
      const [x, y, z] = cubeCorners[c];
      this.place(x, y, z);
      this.corners.set(this.out.subarray(0, 3), c * 3);
    }
    axisLabels.forEach(({ at }, i) => {
      this.place(at[0], at[1], at[2]);
      this.labels.set(this.out.subarray(0, 3), i * 3);
    });
    return this;
  }

  private readonly out = new Float64Array(4);

  /** Puts sx, sy, depth (0 far … 1 near) and perspective scale of a point of the unit cube in `out`. */
  private place(x: number, y: number, z: number) {
    const { scale, cx, cy, cosY, sinY, cosP, sinP } = this.camera;
    const u = x - 0.5;
    const v = y - 0.5;
    const w = z - 0.5;
    const p = u * cosY + w * sinY;
    const q = -u * sinY + w * cosY;
    const m = v * cosP - q * sinP;
    const f = v * sinP + q * cosP;
    const r = 3.4 / (3.4 - f);
    this.out[0] = cx + p * r * scale;
    this.out[1] = cy - m * r * scale;
    this.out[2] = Math.min(1, Math.max(0, (f + 0.87) / 1.74));
    this.out[3] = r;
  }
}

export const cubeEdgeList: readonly (readonly [number, number])[] = cubeEdges;
export const axisLabelTexts: readonly string[] = axisLabels.map((l) => l.text);

/** One view of the map as plain records (what a frame holds, spelled out). */
export function projectScatter(points: readonly ScatterPoint[], view: View, size: { width: number; height: number }) {
  const frame = new ScatterFrame().project(points, view, size);
  const corner = (c: number) => ({ sx: frame.corners[c * 3], sy: frame.corners[c * 3 + 1], depth: frame.corners[c * 3 + 2] });
  const projected: ProjectedPoint[] = Array.from(frame.order, (i) => ({
    index: points[i].index,
    sx: frame.sx[i],
    sy: frame.sy[i],
    depth: frame.depth[i],
    scale: frame.scale[i],
  }));
  const edges = cubeEdges.map(([a, b]) => {
    const from = corner(a);
    const to = corner(b);
    return { from, to, depth: (from.depth + to.depth) / 2 };
  });
  const labels = axisLabels.map(({ text }, i) => ({ text, sx: frame.labels[i * 3], sy: frame.labels[i * 3 + 1] }));
  return { points: projected, edges, labels };
}

export interface HitTarget {
  index: number;
  x: number;
  y: number;
  radius: number;
}

/** The nearest target (the last drawn first) within its radius + 3 px. */
export function hitTest(targets: readonly HitTarget[], x: number, y: number): number | null {
  let best: { index: number; distance: number } | null = null;
  for (let i = targets.length - 1; i >= 0; i -= 1) {
    const t = targets[i];
    const distance = Math.hypot(t.x - x, t.y - y);
    if (distance <= t.radius + 3 && (best === null || distance < best.distance)) best = { index: t.index, distance };
  }
  return best?.index ?? null;
}

export function cardTitle(title: string): string {
  return title.length > 16 ? `${title.slice(0, 15)}…` : title;
}

export interface DnaFilters {
  genre: string | null;
  mood: string | null;
  artist: string | null;
}

export function visibleIndexes(tracks: readonly PlaylistDnaTrack[], filters: DnaFilters): Set<number> {
  const visible = new Set<number>();
  tracks.forEach((t, i) => {
    if (filters.genre !== null && !t.genres.includes(filters.genre)) return;
    if (filters.mood !== null && t.mood !== filters.mood) return;
    if (filters.artist !== null && !t.artistNames.includes(filters.artist)) return;
    visible.add(i);
  });
  return visible;
}

/** The songs a play of song `index` queues: the visible ones in playlist order, or that song alone. */
export function playContextIndexes(count: number, visible: ReadonlySet<number>, index: number): number[] {
  const indexes = Array.from({ length: count }, (_, i) => i).filter((i) => visible.has(i));
  return indexes.length > 0 ? indexes : [index];
}
