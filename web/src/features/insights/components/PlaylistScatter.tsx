import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { PlaylistDnaTrack } from "@/api/contracts";
import { resolveArtworkUrl } from "@/api";
import { turnView, type View } from "../lib/landscape";
import {
  cardTitle,
  defaultScatterView,
  featuredIndexes,
  hitTest,
  moodColor,
  projectScatter,
  scatterPoints,
  type HitTarget,
} from "../lib/scatter";
import { prepareCanvas, useAnimationFrames, useElementSize, useOnScreen, useWheel } from "./canvasSize";

export interface PlaylistScatterProps {
  tracks: readonly PlaylistDnaTrack[];
  visible: ReadonlySet<number>;
  selected: number | null;
  onSelect: (index: number | null) => void;
}

export interface ScatterScene {
  tracks: readonly PlaylistDnaTrack[];
  visible: ReadonlySet<number>;
  featured: ReadonlySet<number>;
  focus: number | null;
  view: View;
  size: { width: number; height: number };
  image: (url: string) => CanvasImageSource | null;
}

const rounded = (ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number) => {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
};

/** Paints the map and answers the hit targets of the visible points, in drawing order. */
export function paintScatter(ctx: CanvasRenderingContext2D, scene: ScatterScene): HitTarget[] {
  const { tracks, visible, featured, focus, view, size } = scene;
  const projection = projectScatter(scatterPoints(tracks), view, size);
  const at = new Map(projection.points.map((p) => [p.index, p]));
  ctx.lineWidth = 1;
  for (const edge of projection.edges) {
    ctx.strokeStyle = `rgba(255,255,255,${0.1 + edge.depth * 0.32})`;
    ctx.beginPath();
    ctx.moveTo(edge.from.sx, edge.from.sy);
    ctx.lineTo(edge.to.sx, edge.to.sy);
    ctx.stroke();
  }
  ctx.font = "600 11px system-ui, sans-serif";
  ctx.textAlign = "center";
  ctx.fillStyle = "rgba(255,255,255,0.45)";
  for (const label of projection.labels) ctx.fillText(label.text.toUpperCase(), label.sx, label.sy);

  const related = new Set<number>(focus === null ? [] : [focus, ...(tracks[focus]?.similar ?? [])]);
  const focusPoint = focus === null ? undefined : at.get(focus);
  if (focusPoint) {
    for (const other of tracks[focus!].similar) {
      const to = at.get(other);
      if (!to) continue;
      const gradient = ctx.createLinearGradient(focusPoint.sx, focusPoint.sy, to.sx, to.sy);
      gradient.addColorStop(0, "rgba(255,255,255,0.7)");
      gradient.addColorStop(1, "rgba(255,255,255,0.08)");
      ctx.strokeStyle = gradient;
      ctx.lineWidth = 1.2;
      ctx.beginPath();
      ctx.moveTo(focusPoint.sx, focusPoint.sy);
      ctx.lineTo(to.sx, to.sy);
      ctx.stroke();
    }
  }

  const targets: HitTarget[] = [];
  for (const p of projection.points) {
    const track = tracks[p.index];
    const isVisible = visible.has(p.index);
    const isRelated = related.has(p.index);
    const artwork = isVisible && track.artworkUrl && (isRelated || featured.has(p.index)) ? scene.image(track.artworkUrl) : null;
    const base = (4 + Math.sqrt(track.plays + 1) * 1.6 + track.popularity * 4) * p.scale * Math.min(1.3, view.zoom);
    const radius = artwork ? Math.max(base * 1.5, 11 * p.scale) : isRelated ? base * 1.25 : base;
    const alpha = isVisible ? 0.35 + p.depth * 0.6 : 0.07;
    if (artwork) {
      ctx.save();
      ctx.beginPath();
      ctx.arc(p.sx, p.sy, radius, 0, Math.PI * 2);
      ctx.clip();
      ctx.globalAlpha = 0.55 + p.depth * 0.45;
      ctx.drawImage(artwork, p.sx - radius, p.sy - radius, radius * 2, radius * 2);
      ctx.restore();
      ctx.strokeStyle = moodColor(track.energy, track.valence, 0.95);
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.arc(p.sx, p.sy, radius, 0, Math.PI * 2);
      ctx.stroke();
    } else {
      if (isRelated) {
        const gradient = ctx.createRadialGradient(p.sx - radius * 0.3, p.sy - radius * 0.3, 0, p.sx, p.sy, radius);
        gradient.addColorStop(0, moodColor(track.energy, track.valence, Math.min(1, alpha + 0.25)));
        gradient.addColorStop(1, moodColor(track.energy, track.valence, alpha * 0.8));
        ctx.fillStyle = gradient;
      } else {
        ctx.fillStyle = moodColor(track.energy, track.valence, alpha);
      }
      ctx.beginPath();
      ctx.arc(p.sx, p.sy, radius, 0, Math.PI * 2);
      ctx.fill();
    }
    if (isRelated) {
      ctx.strokeStyle = "rgba(255,255,255,0.9)";
      ctx.lineWidth = p.index === focus ? 2 : 1;
      ctx.beginPath();
      ctx.arc(p.sx, p.sy, radius, 0, Math.PI * 2);
      ctx.stroke();
    }
    if (isVisible) targets.push({ index: p.index, x: p.sx, y: p.sy, radius: Math.max(radius, 6) });
  }

  if (focusPoint) {
    const track = tracks[focus!];
    const left = Math.min(Math.max(8, focusPoint.sx - 46), size.width - 8 - 92);
    const top = Math.max(8, focusPoint.sy - 126);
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
  return targets;
}

/** The playlist's songs in a cube of energy, mood and popularity that turns and zooms. */
export function PlaylistScatter({ tracks, visible, selected, onSelect }: PlaylistScatterProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const size = useElementSize(canvasRef);
  const onScreen = useOnScreen(canvasRef);
  const [view, setView] = useState<View>(defaultScatterView);
  const [hovered, setHovered] = useState<number | null>(null);
  const [spinning, setSpinning] = useState(true);
  const [imageTick, setImageTick] = useState(0);
  const images = useRef(new Map<string, HTMLImageElement>());
  const targets = useRef<HitTarget[]>([]);
  const press = useRef<{ lastX: number; lastY: number; moved: number } | null>(null);
  const featured = useMemo(() => featuredIndexes(tracks), [tracks]);

  const image = useCallback((url: string) => {
    const address = resolveArtworkUrl(url, 96);
    let img = images.current.get(address);
    if (!img) {
      img = new Image();
      img.onload = () => setImageTick((n) => n + 1);
      img.src = address;
      images.current.set(address, img);
    }
    return img.complete && img.naturalWidth > 0 ? img : null;
  }, []);

  const focus = selected ?? hovered;
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || size.width === 0 || size.height === 0) return;
    const ctx = prepareCanvas(canvas, size);
    if (!ctx) return;
    targets.current = paintScatter(ctx, { tracks, visible, featured, focus, view, size, image });
  }, [tracks, visible, featured, focus, view, size, image, imageTick]);

  const rotate = useCallback((seconds: number) => setView((v) => ({ ...v, yaw: v.yaw + 0.1 * seconds })), []);
  useAnimationFrames(spinning && onScreen, rotate);

  const onWheel = useCallback((event: WheelEvent) => setView((v) => turnView(v, 0, 0, event.deltaY < 0 ? 1.08 : 1 / 1.08)), []);
  useWheel(canvasRef, onWheel);

  const pointAt = (event: React.PointerEvent | React.MouseEvent) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return hitTest(targets.current, event.clientX - rect.left, event.clientY - rect.top);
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
        if (p.moved > 3) setView((v) => turnView(v, event.clientX - p.lastX, event.clientY - p.lastY));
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
        setView(defaultScatterView);
        onSelect(null);
      }}
    />
  );
}
