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

/** What stays put while the view turns: the surface, and each face's shade and month. */
export interface PreparedLandscape {
  series: GenreSeries;
  steps: LandscapeSteps;
  cols: number;
  rows: number;
  /** x, y, z of each vertex, row-major. */
  vertices: Float64Array;
  /** Each face's fill, row-major with cols - 1 faces to a row; the light does not turn with the view. */
  fills: string[];
  faceMonths: Uint16Array;
  /** The months that carry a label. */
  labelledMonths: number[];
}

export function prepareLandscape(series: GenreSeries, steps: LandscapeSteps = landscapeSteps): PreparedLandscape {
  const surface = buildLandscapeSurface(series, steps);
  const { cols, rows, positions, colors } = surface;
  const vertices = new Float64Array(positions.length * 3);
  positions.forEach((p, i) => vertices.set(p, i * 3));
  const fills: string[] = [];
  const faceMonths = new Uint16Array((rows - 1) * (cols - 1));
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
      fills.push(`rgb(${channel(0)},${channel(1)},${channel(2)})`);
      faceMonths[r * (cols - 1) + c] = surface.rowMonth[r];
    }
  }
  const M = series.months.length;
  const every = Math.max(1, Math.ceil(M / 6));
  const labelledMonths = series.months.map((_, i) => i).filter((i) => i % every === 0 || i === M - 1);
  return { series, steps, cols, rows, vertices, fills, faceMonths, labelledMonths };
}

/**
 * The screen places of one view: vertices, faces in painter's order, traces and labels. Its
 * buffers are kept from frame to frame, and the faces are sorted starting from the last frame's
 * order, which a small turn barely changes.
 */
export class LandscapeFrame {
  /** Screen x, y and camera depth of each vertex. */
  x = new Float64Array(0);
  y = new Float64Array(0);
  q = new Float64Array(0);
  faceDepth = new Float64Array(0);
  /** Face indexes, farthest first. */
  order = new Uint32Array(0);
  /** x, y pairs of the selected and the compared month's traces; length 0 without one. */
  highlight = new Float64Array(0);
  compare = new Float64Array(0);
  highlightLength = 0;
  compareLength = 0;
  /** x, y pairs of the genre labels and of the labelled months' labels. */
  genreLabels = new Float64Array(0);
  monthLabels = new Float64Array(0);
  private prepared: PreparedLandscape | null = null;
  private readonly camera = { f: 0, cx: 0, cy: 0, cosY: 1, sinY: 0, cosP: 1, sinP: 0 };

  // The camera sits on the front side, where the newest month lies: a point's depth is the camera
  // distance minus its forward coordinate, so front ridges are nearer and painted last.
  private place(out: Float64Array, at: number, x: number, y: number, z: number) {
    const { f, cx, cy, cosY, sinY, cosP, sinP } = this.camera;
    const x1 = x * cosY - z * sinY;
    const z1 = x * sinY + z * cosY;
    const y2 = y * cosP - z1 * sinP;
    const q = cameraDistance - (y * sinP + z1 * cosP);
    out[at] = cx + (f * x1) / q;
    out[at + 1] = cy - (f * (y2 - 0.1)) / q;
  }

  project(prepared: PreparedLandscape, view: View, size: { width: number; height: number }, selectedIndex: number | null, compareIndex: number | null): this {
    const { cols, rows, vertices, steps, series } = prepared;
    const count = cols * rows;
    const faces = (cols - 1) * (rows - 1);
    if (this.prepared !== prepared) {
      this.prepared = prepared;
      this.x = new Float64Array(count);
      this.y = new Float64Array(count);
      this.q = new Float64Array(count);
      this.faceDepth = new Float64Array(faces);
      this.order = Uint32Array.from({ length: faces }, (_, i) => i);
      this.highlight = new Float64Array(cols * 2);
      this.compare = new Float64Array(cols * 2);
      this.genreLabels = new Float64Array(series.genres.length * 2);
      this.monthLabels = new Float64Array(prepared.labelledMonths.length * 2);
    }
    const camera = this.camera;
    camera.f = Math.min(size.width, size.height * 1.7) * 0.92 * view.zoom;
    camera.cx = size.width / 2;
    camera.cy = size.height * 0.6;
    camera.cosY = Math.cos(view.yaw);
    camera.sinY = Math.sin(view.yaw);
    camera.cosP = Math.cos(view.pitch);
    camera.sinP = Math.sin(view.pitch);
    const { f, cx, cy, cosY, sinY, cosP, sinP } = camera;
    const { x: sx, y: sy, q: sq } = this;
    // The vertices through the camera of place(), written out for speed.
    for (let i = 0, k = 0; i < count; i += 1, k += 3) {
      const x = vertices[k];
      const y = vertices[k + 1];
      const z = vertices[k + 2];
      const x1 = x * cosY - z * sinY;
      const z1 = x * sinY + z * cosY;
      const y2 = y * cosP - z1 * sinP;
      const q = cameraDistance - (y * sinP + z1 * cosP);
      sx[i] = cx + (f * x1) / q;
      sy[i] = cy - (f * (y2 - 0.1)) / q;
      sq[i] = q;
    }
    const depth = this.faceDepth;
    for (let r = 0, face = 0; r < rows - 1; r += 1) {
      for (let c = 0; c < cols - 1; c += 1, face += 1) {
        const ia = r * cols + c;
        depth[face] = (sq[ia] + sq[ia + 1] + sq[ia + cols + 1] + sq[ia + cols]) / 4;
      }
    }
    // Insertion sort, farthest first: stable, and close to linear on last frame's order.
    const order = this.order;
    for (let i = 1; i < faces; i += 1) {
      const face = order[i];
      const d = depth[face];
      let j = i - 1;
      while (j >= 0 && depth[order[j]] < d) {
        order[j + 1] = order[j];
        j -= 1;
      }
      order[j + 1] = face;
    }

    const M = series.months.length;
    const trace = (index: number | null, out: Float64Array) => {
      if (index === null || M === 0) return 0;
      const row = Math.min(rows - 1, Math.max(0, M === 1 ? 0 : index * steps.monthSteps));
      for (let c = 0; c < cols; c += 1) {
        const k = (row * cols + c) * 3;
        this.place(out, c * 2, vertices[k], vertices[k + 1] + 0.004, vertices[k + 2]);
      }
      return cols;
    };
    this.highlightLength = trace(selectedIndex, this.highlight);
    this.compareLength = trace(compareIndex, this.compare);
    const lastRow = rows - 1;
    for (let i = 0; i < series.genres.length; i += 1) {
      const k = (lastRow * cols + (i + 1) * steps.genreSteps) * 3;
      this.place(this.genreLabels, i * 2, vertices[k], -0.05, vertices[k + 2] + 0.18);
    }
    const labelled = prepared.labelledMonths;
    for (let i = 0; i < labelled.length; i += 1) {
      const k = (M === 1 ? 0 : labelled[i] * steps.monthSteps) * cols * 3;
      this.place(this.monthLabels, i * 2, vertices[k] - 0.12, 0, vertices[k + 2]);
    }
    return this;
  }
}

/** One view of the landscape as plain records (what a frame holds, spelled out). */
export function projectLandscape(
  series: GenreSeries,
  view: View,
  size: { width: number; height: number },
  selectedIndex: number | null,
  compareIndex: number | null,
  steps: LandscapeSteps = landscapeSteps,
): LandscapeProjection {
  const prepared = prepareLandscape(series, steps);
  const frame = new LandscapeFrame().project(prepared, view, size, selectedIndex, compareIndex);
  const { cols } = prepared;
  const { x, y } = frame;
  const point = (i: number): ScreenPoint => ({ x: x[i], y: y[i] });
  const faces = Array.from(frame.order, (face): LandscapeFace => {
    const ia = Math.floor(face / (cols - 1)) * cols + (face % (cols - 1));
    return {
      points: [point(ia), point(ia + 1), point(ia + cols + 1), point(ia + cols)],
      fill: prepared.fills[face],
      depth: frame.faceDepth[face],
      month: prepared.faceMonths[face],
    };
  });
  const pairs = (buffer: Float64Array, length: number) => Array.from({ length }, (_, i) => ({ x: buffer[i * 2], y: buffer[i * 2 + 1] }));
  return {
    faces,
    genreLabels: series.genres.map((genre, i) => ({ text: genre.name, x: frame.genreLabels[i * 2], y: frame.genreLabels[i * 2 + 1], color: genre.color })),
    monthLabels: prepared.labelledMonths.map((index, i) => ({ text: series.months[index], x: frame.monthLabels[i * 2], y: frame.monthLabels[i * 2 + 1] })),
    highlight: pairs(frame.highlight, frame.highlightLength),
    compare: pairs(frame.compare, frame.compareLength),
  };
}

const normals = new Float64Array(8);

/**
 * Writes to `out` the quad `corners` (x, y pairs) with each edge moved `distance` outwards: faces
 * filled a little larger than they are meet without the faint seam that two anti-aliased edges
 * leave between them. A corner moves at most twice the distance, so a sliver seen edge-on stays a
 * sliver.
 */
export function outsetQuad(corners: Float64Array, out: Float64Array, distance: number) {
  let area = 0;
  for (let i = 0; i < 4; i += 1) {
    const j = (i + 1) % 4;
    area += corners[i * 2] * corners[j * 2 + 1] - corners[j * 2] * corners[i * 2 + 1];
  }
  const side = area >= 0 ? 1 : -1;
  // Outward normals of the edges i → i + 1 (0 for an edge of no length).
  let lastX = 0;
  let lastY = 0;
  for (let i = 0; i < 4; i += 1) {
    const j = (i + 1) % 4;
    const dx = corners[j * 2] - corners[i * 2];
    const dy = corners[j * 2 + 1] - corners[i * 2 + 1];
    const length = Math.sqrt(dx * dx + dy * dy);
    const nx = length > 1e-9 ? (side * dy) / length : 0;
    const ny = length > 1e-9 ? (-side * dx) / length : 0;
    normals[i * 2] = nx;
    normals[i * 2 + 1] = ny;
    if (i === 3) {
      lastX = nx;
      lastY = ny;
    }
  }
  for (let i = 0; i < 4; i += 1) {
    const beforeX = i === 0 ? lastX : normals[(i - 1) * 2];
    const beforeY = i === 0 ? lastY : normals[(i - 1) * 2 + 1];
    const afterX = normals[i * 2];
    const afterY = normals[i * 2 + 1];
    const mx = beforeX + afterX;
    const my = beforeY + afterY;
    const bend = beforeX * afterX + beforeY * afterY;
    // Along both normals at once, the miter: (n1 + n2) / (1 + n1·n2), cut at twice the distance.
    const spread = beforeX === 0 && beforeY === 0 ? 1 : afterX === 0 && afterY === 0 ? 1 : Math.max(0.5, 1 + bend);
    out[i * 2] = corners[i * 2] + (mx * distance) / spread;
    out[i * 2 + 1] = corners[i * 2 + 1] + (my * distance) / spread;
  }
}
