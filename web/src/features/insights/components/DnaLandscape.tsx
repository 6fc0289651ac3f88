import { useCallback, useEffect, useRef, useState } from "react";
import { defaultLandscapeView, projectLandscape, turnView, type GenreSeries, type LandscapeProjection, type ScreenPoint, type View } from "../lib/landscape";
import { prepareCanvas, useAnimationFrames, useElementSize, useWheel } from "./canvasSize";

export interface DnaLandscapeProps {
  model: GenreSeries;
  selected: number;
  compare: number | null;
  autoRotate: boolean;
  onInteract: () => void;
  resetSignal: number;
}

type Painter = Pick<
  CanvasRenderingContext2D,
  | "beginPath"
  | "moveTo"
  | "lineTo"
  | "closePath"
  | "fill"
  | "stroke"
  | "fillText"
  | "setLineDash"
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "lineJoin"
  | "font"
  | "textAlign"
  | "shadowColor"
  | "shadowBlur"
>;

function tracePath(ctx: Painter, points: readonly ScreenPoint[]) {
  ctx.beginPath();
  points.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
  ctx.stroke();
}

/** Paints a projection: faces in painter's order, the traces, then the labels. */
export function paintLandscape(ctx: Painter, projection: LandscapeProjection, fontFamily: string) {
  ctx.lineWidth = 0.6;
  ctx.lineJoin = "round";
  for (const face of projection.faces) {
    ctx.beginPath();
    face.points.forEach((p, i) => (i === 0 ? ctx.moveTo(p.x, p.y) : ctx.lineTo(p.x, p.y)));
    ctx.closePath();
    ctx.fillStyle = face.fill;
    ctx.strokeStyle = face.fill;
    ctx.fill();
    ctx.stroke();
  }
  ctx.shadowColor = "rgba(0,0,0,0.6)";
  ctx.shadowBlur = 6;
  if (projection.compare.length >= 2) {
    ctx.strokeStyle = "rgba(255,255,255,0.55)";
    ctx.lineWidth = 1.5;
    ctx.setLineDash([5, 5]);
    tracePath(ctx, projection.compare);
  }
  if (projection.highlight.length >= 2) {
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 2.4;
    ctx.setLineDash([]);
    tracePath(ctx, projection.highlight);
  }
  ctx.setLineDash([]);
  ctx.shadowBlur = 0;
  ctx.shadowColor = "transparent";
  ctx.font = `600 12px ${fontFamily}`;
  ctx.textAlign = "center";
  for (const label of projection.genreLabels) {
    ctx.fillStyle = label.color;
    ctx.fillText(label.text, label.x, label.y);
  }
  ctx.font = `500 11px ${fontFamily}`;
  ctx.textAlign = "right";
  ctx.fillStyle = "rgba(255,255,255,0.45)";
  for (const label of projection.monthLabels) ctx.fillText(label.text, label.x, label.y);
}

/** The genres over the months as a landscape the user turns, tilts and zooms. */
export function DnaLandscape({ model, selected, compare, autoRotate, onInteract, resetSignal }: DnaLandscapeProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const size = useElementSize(canvasRef);
  const [view, setView] = useState<View>(defaultLandscapeView);
  const pointers = useRef(new Map<number, { x: number; y: number }>());

  useEffect(() => setView(defaultLandscapeView), [resetSignal]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || size.width === 0 || size.height === 0) return;
    const ctx = prepareCanvas(canvas, size);
    if (!ctx) return;
    const family = getComputedStyle(canvas).fontFamily || "system-ui, sans-serif";
    paintLandscape(ctx, projectLandscape(model, view, size, selected, compare), family);
  }, [model, view, size, selected, compare]);

  const rotate = useCallback((seconds: number) => setView((v) => ({ ...v, yaw: v.yaw + 0.12 * seconds })), []);
  useAnimationFrames(autoRotate, rotate);

  const onWheel = useCallback(
    (event: WheelEvent) => {
      onInteract();
      setView((v) => turnView(v, 0, 0, Math.exp(-event.deltaY * 0.0015)));
    },
    [onInteract],
  );
  useWheel(canvasRef, onWheel);

  const forget = (event: React.PointerEvent) => pointers.current.delete(event.pointerId);

  return (
    <canvas
      ref={canvasRef}
      role="img"
      aria-label="Your genres over time as a landscape. Drag to turn it, scroll to zoom."
      className="h-full w-full cursor-grab touch-none active:cursor-grabbing"
      onPointerDown={(event) => {
        event.currentTarget.setPointerCapture?.(event.pointerId);
        pointers.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
        onInteract();
      }}
      onPointerMove={(event) => {
        const all = pointers.current;
        const last = all.get(event.pointerId);
        if (!last) return;
        const next = { x: event.clientX, y: event.clientY };
        if (all.size === 1) {
          setView((v) => turnView(v, next.x - last.x, next.y - last.y));
        } else if (all.size === 2) {
          const other = [...all.entries()].find(([id]) => id !== event.pointerId)![1];
          const before = Math.hypot(last.x - other.x, last.y - other.y);
          const after = Math.hypot(next.x - other.x, next.y - other.y);
          if (before > 0) setView((v) => turnView(v, 0, 0, after / before));
        }
        all.set(event.pointerId, next);
      }}
      onPointerUp={forget}
      onPointerCancel={forget}
      onDoubleClick={() => setView(defaultLandscapeView)}
    />
  );
}
