import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { PlaylistDnaTrack } from "@/api/contracts";
import { resolveArtworkUrl } from "@/api";
import { turnView, type View } from "../lib/landscape";
import {
  axisLabelTexts,
  cardTitle,
  cubeEdgeList,
  defaultScatterView,
  featuredIndexes,
  hitTest,
  moodColor,
  ScatterFrame,
  scatterPoints,
  type HitTarget,
  type ScatterPoint,
} from "../lib/scatter";
import { useCanvasPainter, useOnScreen, useThemeInk, useWheel } from "./canvasSize";

export interface PlaylistScatterProps {
  tracks: readonly PlaylistDnaTrack[];
  visible: ReadonlySet<number>;
  selected: number | null;
  onSelect: (index: number | null) => void;
}

export interface ScatterScene {
  tracks: readonly PlaylistDnaTrack[];
  /** The songs' places in the cube, as scatterPoints gives them for `tracks`. */
  points: readonly ScatterPoint[];
  visible: ReadonlySet<number>;
  featured: ReadonlySet<number>;
  focus: number | null;
  view: View;
  size: { width: number; height: number };
  /** The theme's ink ("r g b") for the cube's edges, its captions and the lines between related songs; white without one. */
  ink?: string;
  image: (url: string) => CanvasImageSource | null;
  /** The image cut out as a disc, made once (see ArtworkDiscs); null to clip it at each drawing. */
  disc?: (image: CanvasImageSource) => CanvasImageSource | null;
}

/**
 * Artwork cut out as discs once per image, kept: clipping each picture to its circle at every
 * frame of a spin costs far more than copying a ready disc.
 */
export class ArtworkDiscs {
  private readonly discs = new Map<CanvasImageSource, HTMLCanvasElement | OffscreenCanvas | null>();

  constructor(
    private readonly create: () => HTMLCanvasElement | OffscreenCanvas = () => document.createElement("canvas"),
    private readonly size = 128,
  ) {}

  readonly disc = (image: CanvasImageSource): CanvasImageSource | null => {
    let disc = this.discs.get(image);
    if (disc === undefined) {
      const canvas = this.create();
      canvas.width = this.size;
      canvas.height = this.size;
      const ctx = canvas.getContext("2d") as CanvasRenderingContext2D | null;
      disc = null;
      if (ctx) {
        const half = this.size / 2;
        ctx.beginPath();
        ctx.arc(half, half, half, 0, Math.PI * 2);
        ctx.clip();
        ctx.drawImage(image, 0, 0, this.size, this.size);
        disc = canvas;
      }
      this.discs.set(image, disc);
    }
    return disc;
  };
}

const rounded = (ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number) => {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
};

const axisCaptions = axisLabelTexts.map((text) => text.toUpperCase());
const noneRelated: ReadonlySet<number> = new Set();

/**
 * Paints the map in `frame`'s buffers (kept from one drawing to the next), which then hold each
 * point's place and radius: the frame a pointer is tested against, so it is always the caller's.
 */
export function paintScatter(ctx: CanvasRenderingContext2D, scene: ScatterScene, frame: ScatterFrame) {
  const { tracks, visible, featured, focus, view, size, ink = "255 255 255" } = scene;
  frame.project(scene.points, view, size);
  const { sx, sy, depth, scale, order, corners, labels } = frame;
  ctx.lineWidth = 1;
  for (const [a, b] of cubeEdgeList) {
    ctx.strokeStyle = `rgb(${ink} / ${0.1 + ((corners[a * 3 + 2] + corners[b * 3 + 2]) / 2) * 0.32})`;
    ctx.beginPath();
    ctx.moveTo(corners[a * 3], corners[a * 3 + 1]);
    ctx.lineTo(corners[b * 3], corners[b * 3 + 1]);
    ctx.stroke();
  }
  ctx.font = "600 11px system-ui, sans-serif";
  ctx.textAlign = "center";
  ctx.fillStyle = `rgb(${ink} / 0.6)`;
  axisCaptions.forEach((caption, i) => ctx.fillText(caption, labels[i * 3], labels[i * 3 + 1]));

  const focusTrack = focus === null ? undefined : tracks[focus];
  const related = focusTrack ? new Set<number>([focus!, ...focusTrack.similar]) : noneRelated;
  if (focusTrack) {
    for (const other of focusTrack.similar) {
      if (!(other >= 0 && other < tracks.length)) continue;
      const gradient = ctx.createLinearGradient(sx[focus!], sy[focus!], sx[other], sy[other]);
      gradient.addColorStop(0, `rgb(${ink} / 0.7)`);
      gradient.addColorStop(1, `rgb(${ink} / 0.08)`);
      ctx.strokeStyle = gradient;
      ctx.lineWidth = 1.2;
      ctx.beginPath();
      ctx.moveTo(sx[focus!], sy[focus!]);
      ctx.lineTo(sx[other], sy[other]);
      ctx.stroke();
    }
  }

  for (let k = 0; k < order.length; k += 1) {
    const index = order[k];
    const track = tracks[index];
    const x = sx[index];
    const y = sy[index];
    const near = depth[index];
    const isVisible = visible.has(index);
    const isRelated = related.has(index);
    const artwork = isVisible && track.artworkUrl && (isRelated || featured.has(index)) ? scene.image(track.artworkUrl) : null;
    const base = (4 + Math.sqrt(track.plays + 1) * 1.6 + track.popularity * 4) * scale[index] * Math.min(1.3, view.zoom);
    const radius = artwork ? Math.max(base * 1.5, 11 * scale[index]) : isRelated ? base * 1.25 : base;
    const alpha = isVisible ? 0.35 + near * 0.6 : 0.07;
    if (artwork) {
      const disc = scene.disc?.(artwork) ?? null;
      ctx.save();
      if (!disc) {
        ctx.beginPath();
        ctx.arc(x, y, radius, 0, Math.PI * 2);
        ctx.clip();
      }
      ctx.globalAlpha = 0.55 + near * 0.45;
      ctx.drawImage(disc ?? artwork, x - radius, y - radius, radius * 2, radius * 2);
      ctx.restore();
      ctx.strokeStyle = moodColor(track.energy, track.valence, 0.95);
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.arc(x, y, radius, 0, Math.PI * 2);
      ctx.stroke();
    } else {
      if (isRelated) {
        const gradient = ctx.createRadialGradient(x - radius * 0.3, y - radius * 0.3, 0, x, y, radius);
        gradient.addColorStop(0, moodColor(track.energy, track.valence, Math.min(1, alpha + 0.25)));
        gradient.addColorStop(1, moodColor(track.energy, track.valence, alpha * 0.8));
        ctx.fillStyle = gradient;
      } else {
        ctx.fillStyle = moodColor(track.energy, track.valence, alpha);
      }
      ctx.beginPath();
      ctx.arc(x, y, radius, 0, Math.PI * 2);
      ctx.fill();
    }
    if (isRelated) {
      ctx.strokeStyle = "rgba(255,255,255,0.9)";
      ctx.lineWidth = index === focus ? 2 : 1;
      ctx.beginPath();
      ctx.arc(x, y, radius, 0, Math.PI * 2);
      ctx.stroke();
    }
    frame.radius[index] = radius;
  }

  if (focusTrack) {
    const track = focusTrack;
    const focusX = sx[focus!];
    const focusY = sy[focus!];
    const left = Math.min(Math.max(8, focusX - 46), size.width - 8 - 92);
    const top = Math.max(8, focusY - 126);
    ctx.save();
    ctx.shadowColor = "rgba(0,0,0,0.5)";
    ctx.shadowBlur = 16;
    ctx.fillStyle = "rgba(18,18,18,0.94)";
    rounded(ctx, left, top, 92, 112, 14);
    ctx.fill();
    ctx.restore();
    ctx.strokeStyle = "rgba(255,255,255,0.1)";
    ctx.lineWidth = 1;
    rounded(ctx, left, top, 92, 112, 14);
    ctx.stroke();
    const artwork = track.artworkUrl ? scene.image(track.artworkUrl) : null;
    ctx.save();
    rounded(ctx, left + 8, top + 8, 76, 76, 10);
    ctx.clip();
    if (artwork) ctx.drawImage(artwork, left + 8, top + 8, 76, 76);
    else {
      ctx.fillStyle = moodColor(track.energy, track.valence);
      ctx.fillRect(left + 8, top + 8, 76, 76);
    }
    ctx.restore();
    ctx.fillStyle = "#ffffff";
    ctx.font = "700 10px system-ui, sans-serif";
    ctx.textAlign = "center";
    ctx.fillText(cardTitle(track.title), left + 46, top + 100);
  }
}

/** What a pointer may pick after `frame` was painted: the visible songs, in drawing order. */
export function scatterTargets(frame: ScatterFrame, visible: ReadonlySet<number>): HitTarget[] {
  const targets: HitTarget[] = [];
  for (const index of frame.order) {
    if (visible.has(index)) targets.push({ index, x: frame.sx[index], y: frame.sy[index], radius: Math.max(frame.radius[index], 6) });
  }
  return targets;
}

const prefersReducedMotion = () => typeof matchMedia !== "undefined" && matchMedia("(prefers-reduced-motion: reduce)").matches;

/** The playlist's songs in a cube of energy, mood and popularity that turns and zooms. */
export function PlaylistScatter({ tracks, visible, selected, onSelect }: PlaylistScatterProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const onScreen = useOnScreen(canvasRef);
  // The view lives outside React: spinning and dragging redraw the canvas without rendering the component.
  const view = useRef<View>({ ...defaultScatterView });
  const [hovered, setHovered] = useState<number | null>(null);
  // A reader who asked for less motion starts with a still map; a drag still turns it.
  const [spinning, setSpinning] = useState(() => !prefersReducedMotion());
  const images = useRef(new Map<string, HTMLImageElement>());
  const [frame] = useState(() => new ScatterFrame());
  const [discs] = useState(() => new ArtworkDiscs());
  const press = useRef<{ lastX: number; lastY: number; moved: number } | null>(null);
  const featured = useMemo(() => featuredIndexes(tracks), [tracks]);
  const points = useMemo(() => scatterPoints(tracks), [tracks]);
  const focus = selected ?? hovered;

  const ink = useThemeInk();
  // Painted into the component's own frame: the pointer's hit test reads the places and radii
  // of the last drawing from it.
  const painter = useCanvasPainter(canvasRef, (ctx, css) =>
    paintScatter(ctx, { tracks, points, visible, featured, focus, view: view.current, size: css, ink, image, disc: discs.disc }, frame),
  );
  const { invalidate, animate } = painter;

  const image = useCallback(
    (url: string) => {
      const address = resolveArtworkUrl(url, 96);
      let img = images.current.get(address);
      if (!img) {
        img = new Image();
        img.onload = invalidate;
        img.src = address;
        images.current.set(address, img);
      }
      return img.complete && img.naturalWidth > 0 ? img : null;
    },
    [invalidate],
  );

  useEffect(invalidate, [invalidate, tracks, points, visible, featured, focus, ink]);

  useEffect(() => {
    animate(spinning && onScreen ? (seconds) => (view.current.yaw += 0.1 * seconds) : null);
    return () => animate(null);
  }, [animate, spinning, onScreen]);

  const turn = useCallback(
    (dx: number, dy: number, zoom = 1) => {
      view.current = turnView(view.current, dx, dy, zoom);
      invalidate();
    },
    [invalidate],
  );
  const onWheel = useCallback((event: WheelEvent) => turn(0, 0, event.deltaY < 0 ? 1.08 : 1 / 1.08), [turn]);
  useWheel(canvasRef, onWheel);

  const pointAt = (event: React.PointerEvent | React.MouseEvent) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return hitTest(scatterTargets(frame, visible), event.clientX - rect.left, event.clientY - rect.top);
  };

  return (
    <canvas
      ref={canvasRef}
      role="img"
      aria-label="A 3D map of the playlist's songs by energy, mood and popularity. Drag to turn it, scroll to zoom, click a point to pick a song."
      className="h-full w-full cursor-grab touch-none"
      onPointerDown={(event) => {
        event.currentTarget.setPointerCapture?.(event.pointerId);
        press.current = { lastX: event.clientX, lastY: event.clientY, moved: 0 };
        setSpinning(false);
      }}
      onPointerMove={(event) => {
        const p = press.current;
        if (!p) {
          setHovered(pointAt(event));
          return;
        }
        p.moved += Math.hypot(event.clientX - p.lastX, event.clientY - p.lastY);
        if (p.moved > 3) turn(event.clientX - p.lastX, event.clientY - p.lastY);
        p.lastX = event.clientX;
        p.lastY = event.clientY;
      }}
      onPointerUp={(event) => {
        const p = press.current;
        press.current = null;
        if (p && p.moved <= 3) {
          const hit = pointAt(event);
          onSelect(hit);
          if (hit !== null) setSpinning(false);
        }
      }}
      onPointerCancel={() => (press.current = null)}
      onPointerLeave={() => setHovered(null)}
      onDoubleClick={() => {
        view.current = { ...defaultScatterView };
        invalidate();
        onSelect(null);
      }}
    />
  );
}
