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

export function projectScatter(points: readonly ScatterPoint[], view: View, size: { width: number; height: number }) {
  const scale = Math.min(size.width, size.height) * 0.62 * view.zoom;
  const cx = size.width / 2;
  const cy = size.height / 2;
  const project = (x: number, y: number, z: number) => {
    const u = x - 0.5;
    const v = y - 0.5;
    const w = z - 0.5;
    const p = u * Math.cos(view.yaw) + w * Math.sin(view.yaw);
    const q = -u * Math.sin(view.yaw) + w * Math.cos(view.yaw);
    const m = v * Math.cos(view.pitch) - q * Math.sin(view.pitch);
    const f = v * Math.sin(view.pitch) + q * Math.cos(view.pitch);
    const r = 3.4 / (3.4 - f);
    return { sx: cx + p * r * scale, sy: cy - m * r * scale, depth: Math.min(1, Math.max(0, (f + 0.87) / 1.74)), scale: r };
  };
  const projected: ProjectedPoint[] = points
    .map((pt) => ({ index: pt.index, ...project(pt.x, pt.y, pt.z) }))
    .sort((a, b) => a.depth - b.depth);
  const edges = cubeEdges.map(([a, b]) => {
    const from = project(...cubeCorners[a]);
    const to = project(...cubeCorners[b]);
    return { from, to, depth: (from.depth + to.depth) / 2 };
  });
  const labels = axisLabels.map(({ text, at }) => {
    const { sx, sy } = project(...at);
    return { text, sx, sy };
  });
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
