// The Music DNA landscape: genres over months as a shaded surface, drawn on a 2-D canvas with a
// simple perspective camera. Pure geometry; the canvas component only paints what this returns.
import type { DnaMonth } from "@/api/contracts";

export interface LandscapeGenre {
  slug: string;
  name: string;
  color: string;
}

export interface GenreSeries {
  genres: LandscapeGenre[];
  /** Month keys, oldest first. */
  months: string[];
  /** heights[month][genre]: the genre's share of the month, 0..1. */
  heights: number[][];
}

export interface View {
  yaw: number;
  pitch: number;
  zoom: number;
}

export interface LandscapeSteps {
  genreSteps: number;
  monthSteps: number;
}

export const landscapeSteps: LandscapeSteps = { genreSteps: 4, monthSteps: 2 };
export const maxLandscapeGenres = 8;
export const defaultLandscapeView: View = { yaw: -0.38, pitch: 0.5, zoom: 1 };
export const viewLimits = { pitch: [0.12, 1.2], zoom: [0.55, 2.6] } as const;
const heightScale = 1;
const cameraDistance = 5.2;

export const genreColors: Record<string, string> = {
  pop: "#ff5fa2",
  "hip-hop": "#ffb020",
  rock: "#ff5a4e",
  indie: "#7c8cff",
  electronic: "#28d7ff",
  rnb: "#c06cff",
  bollywood: "#ff8a3d",
  punjabi: "#ffd23f",
  classical: "#e8e3d3",
  jazz: "#3fb7a0",
  metal: "#9aa3b2",
  "lo-fi": "#a0d8ef",
  devotional: "#f4a261",
  folk: "#8bc34a",
  ghazal: "#e07a9a",
  soundtrack: "#b39ddb",
  "k-pop": "#ff77e9",
  afrobeats: "#2ec27e",
  reggaeton: "#ff9f1c",
  ambient: "#6ec6ff",
};

export const fallbackPalette = ["#1ed760", "#4cc9f0", "#f72585", "#ffd166", "#06d6a0", "#ef476f", "#118ab2", "#ffb703"];

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function turnView(view: View, dx: number, dy: number, zoomFactor = 1): View {
  return {
    yaw: view.yaw + dx * 0.008,
    pitch: clamp(view.pitch + dy * 0.006, viewLimits.pitch[0], viewLimits.pitch[1]),
    zoom: clamp(view.zoom * zoomFactor, viewLimits.zoom[0], viewLimits.zoom[1]),
  };
}

/** The largest genres over all months, arranged from the centre outwards. */
export function buildGenreSeries(
  months: readonly Pick<DnaMonth, "periodKey" | "genres">[],
  names: ReadonlyMap<string, string> | Record<string, string>,
  maxGenres = maxLandscapeGenres,
): GenreSeries {
  const nameOf = (slug: string) => (names instanceof Map ? names.get(slug) : (names as Record<string, string>)[slug]) ?? slug;
  const totals = new Map<string, number>();
  for (const month of months) for (const g of month.genres) totals.set(g.slug, (totals.get(g.slug) ?? 0) + g.share);
  const ranked = [...totals.entries()].sort((a, b) => b[1] - a[1]).slice(0, maxGenres).map(([slug]) => slug);
  const arranged: string[] = [];
  ranked.forEach((slug, i) => (i % 2 === 0 ? arranged.push(slug) : arranged.unshift(slug)));
  return {
    genres: arranged.map((slug, i) => ({ slug, name: nameOf(slug), color: genreColors[slug] ?? fallbackPalette[i % fallbackPalette.length] })),
    months: months.map((m) => m.periodKey),
    heights: months.map((m) => arranged.map((slug) => m.genres.find((g) => g.slug === slug)?.share ?? 0)),
  };
}

export interface Surface {
  cols: number;
  rows: number;
  /** Row-major vertices: positions and colours. */
  positions: [number, number, number][];
  colors: [number, number, number][];
  rowMonth: number[];
}

const cosineMix = (a: number, b: number, t: number) => a + ((b - a) * (1 - Math.cos(Math.PI * t))) / 2;

function hexRgb(hex: string): [number, number, number] {
  const n = Number.parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function buildLandscapeSurface(series: GenreSeries, steps: LandscapeSteps = landscapeSteps): Surface {
  const G = Math.max(1, series.genres.length);
  const M = Math.max(1, series.months.length);
  const cols = (G + 1) * steps.genreSteps + 1;
  const rows = Math.max(2, (M - 1) * steps.monthSteps + 1);
  const width = Math.max(2.2, (G + 1) * 0.42);
  const depth = Math.min(2.4, Math.max(1, M * 0.09));
  const rgb = series.genres.map((g) => hexRgb(g.color));
  const heightOf = (g: number, k: number) => (g < 0 || g >= series.genres.length ? 0 : Math.sqrt(series.heights[k]?.[g] ?? 0));
  const colourAt = (g: number): [number, number, number] | undefined => rgb[clamp(g, 0, G - 1)];
  const positions: Surface["positions"] = [];
  const colors: Surface["colors"] = [];
  const rowMonth: number[] = [];
  for (let n = 0; n < rows; n += 1) {
    const d = M === 1 ? 0 : n / steps.monthSteps;
    const k0 = Math.min(M - 1, Math.floor(d));
    const k1 = Math.min(M - 1, k0 + 1);
    const s = d - k0;
    rowMonth.push(s < 0.5 ? k0 : k1);
    for (let c = 0; c < cols; c += 1) {
      const j = c / steps.genreSteps - 1;
      const g0 = Math.floor(j);
      const t = j - g0;
      const h0 = cosineMix(heightOf(g0, k0), heightOf(g0, k1), s);
      const h1 = cosineMix(heightOf(g0 + 1, k0), heightOf(g0 + 1, k1), s);
      positions.push([(c / (cols - 1) - 0.5) * width, cosineMix(h0, h1, t) * heightScale, (n / (rows - 1) - 0.5) * depth]);
      const a = colourAt(Math.floor(j + 0.5)) ?? [30, 215, 96];
      const b = colourAt(t < 0.5 ? g0 + 1 : g0) ?? a;
      const m = Math.abs(t - 0.5) * 2 * 0.35;
      colors.push([a[0] * (1 - m) + b[0] * m, a[1] * (1 - m) + b[1] * m, a[2] * (1 - m) + b[2] * m]);
    }
  }
  return { cols, rows, positions, colors, rowMonth };
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export interface LandscapeFace {
  points: [ScreenPoint, ScreenPoint, ScreenPoint, ScreenPoint];
  fill: string;
  depth: number;
  month: number;
}

export interface LandscapeProjection {
  faces: LandscapeFace[];
  genreLabels: { text: string; x: number; y: number; color: string }[];
  monthLabels: { text: string; x: number; y: number }[];
  highlight: ScreenPoint[];
  compare: ScreenPoint[];
}

const light = (() => {
  const v = [-0.45, 0.85, 0.35];
  const len = Math.hypot(v[0], v[1], v[2]);
  return v.map((x) => x / len) as [number, number, number];
})();

/**
 * The camera sits on the front side, where the newest month lies: a point's depth is the
 * camera distance minus its forward coordinate, so front ridges are nearer and painted last.
 */
export function makeCamera(view: View, size: { width: number; height: number }) {
  const f = Math.min(size.width, size.height * 1.7) * 0.92 * view.zoom;
  const cx = size.width / 2;
  const cy = size.height * 0.6;
  const cosY = Math.cos(view.yaw);
  const sinY = Math.sin(view.yaw);
  const cosP = Math.cos(view.pitch);
  const sinP = Math.sin(view.pitch);
  return (x: number, y: number, z: number): ScreenPoint & { q: number } => {
    const x1 = x * cosY - z * sinY;
    const z1 = x * sinY + z * cosY;
    const y2 = y * cosP - z1 * sinP;
    const z2 = y * sinP + z1 * cosP;
    const q = cameraDistance - z2;
    return { x: cx + (f * x1) / q, y: cy - (f * (y2 - 0.1)) / q, q };
  };
}

export function projectLandscape(
  series: GenreSeries,
  view: View,
  size: { width: number; height: number },
  selectedIndex: number | null,
  compareIndex: number | null,
  steps: LandscapeSteps = landscapeSteps,
): LandscapeProjection {
  const surface = buildLandscapeSurface(series, steps);
  const { cols, rows, positions, colors } = surface;
  const project = makeCamera(view, size);
  const projected = positions.map(([x, y, z]) => project(x, y, z));
  const faces: LandscapeFace[] = [];
  for (let r = 0; r < rows - 1; r += 1) {
    for (let c = 0; c < cols - 1; c += 1) {
      const ia = r * cols + c;
      const ib = ia + 1;
      const id = (r + 1) * cols + c + 1;
      const ie = (r + 1) * cols + c;
      const [a, b, e] = [positions[ia], positions[ib], positions[ie]];
      const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
      const v = [e[0] - a[0], e[1] - a[1], e[2] - a[2]];
      let normal = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
      if (normal[1] < 0) normal = normal.map((x) => -x);
      const length = Math.hypot(normal[0], normal[1], normal[2]) || 1;
      const diffuse = Math.max(0, (normal[0] * light[0] + normal[1] * light[1] + normal[2] * light[2]) / length);
      const elevation = (positions[ia][1] + positions[id][1]) / 2 / heightScale;
      const lift = 0.18 + 0.82 * Math.min(1, elevation * 1.6);
      const brightness = (0.32 + 0.68 * diffuse) * lift;
      const channel = (i: number) => Math.round(Math.min(255, ((colors[ia][i] + colors[id][i]) / 2) * brightness + 10 * (1 - lift)));
      const corners = [projected[ia], projected[ib], projected[id], projected[ie]];
      faces.push({
        points: corners.map(({ x, y }) => ({ x, y })) as LandscapeFace["points"],
        fill: `rgb(${channel(0)},${channel(1)},${channel(2)})`,
        depth: corners.reduce((sum, p) => sum + p.q, 0) / 4,
        month: surface.rowMonth[r],
      });
    }
  }
  faces.sort((a, b) => b.depth - a.depth);

  const M = series.months.length;
  const trace = (index: number | null): ScreenPoint[] => {
    if (index === null || M === 0) return [];
    const row = Math.min(rows - 1, Math.max(0, M === 1 ? 0 : index * steps.monthSteps));
    return Array.from({ length: cols }, (_, c) => {
      const [x, y, z] = positions[row * cols + c];
      const { x: sx, y: sy } = project(x, y + 0.004, z);
      return { x: sx, y: sy };
    });
  };

  const lastRow = rows - 1;
  const genreLabels = series.genres.map((genre, i) => {
    const [x, , z] = positions[lastRow * cols + (i + 1) * steps.genreSteps];
    const { x: sx, y: sy } = project(x, -0.05, z + 0.18);
    return { text: genre.name, x: sx, y: sy, color: genre.color };
  });

  const every = Math.max(1, Math.ceil(M / 6));
  const monthLabels: LandscapeProjection["monthLabels"] = [];
  series.months.forEach((key, index) => {
    if (index % every !== 0 && index !== M - 1) return;
    const row = M === 1 ? 0 : index * steps.monthSteps;
    const [x, , z] = positions[row * cols];
    const { x: sx, y: sy } = project(x - 0.12, 0, z);
    monthLabels.push({ text: key, x: sx, y: sy });
  });

  return { faces, genreLabels, monthLabels, highlight: trace(selectedIndex), compare: trace(compareIndex) };
}
