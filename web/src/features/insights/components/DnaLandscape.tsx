import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { defaultLandscapeView, LandscapeFrame, outsetQuad, prepareLandscape, turnView, type GenreSeries, type PreparedLandscape, type View } from "../lib/landscape";
import { CachedLayer, useCanvasPainter, useOnScreen, useThemeInk, useWheel } from "./canvasSize";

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

function tracePath(ctx: Painter, points: Float64Array, length: number) {
  ctx.beginPath();
  ctx.moveTo(points[0], points[1]);
  for (let i = 1; i < length; i += 1) ctx.lineTo(points[i * 2], points[i * 2 + 1]);
  ctx.stroke();
}

// Half the width of the edge a face would need to cover the seam to its neighbours.
const faceOutset = 0.3;
const corners = new Float64Array(8);
const outline = new Float64Array(8);

/** Paints the faces in painter's order, each a little larger than it is so no seam shows between them. */
export function paintLandscapeFaces(ctx: Painter, prepared: PreparedLandscape, frame: LandscapeFrame) {
  const { cols, fills } = prepared;
  const { x, y, order } = frame;
  const across = cols - 1;
  for (let i = 0; i < order.length; i += 1) {
    const face = order[i];
    const a = Math.floor(face / across) * cols + (face % across);
    const d = a + cols + 1;
    corners[0] = x[a];
    corners[1] = y[a];
    corners[2] = x[a + 1];
    corners[3] = y[a + 1];
    corners[4] = x[d];
    corners[5] = y[d];
    corners[6] = x[d - 1];
    corners[7] = y[d - 1];
    outsetQuad(corners, outline, faceOutset);
    ctx.beginPath();
    ctx.moveTo(outline[0], outline[1]);
    ctx.lineTo(outline[2], outline[3]);
    ctx.lineTo(outline[4], outline[5]);
    ctx.lineTo(outline[6], outline[7]);
    ctx.closePath();
    ctx.fillStyle = fills[face];
    ctx.fill();
  }
}

/** Paints what lies over the faces: the compared and the selected month's traces, then the labels. */
export function paintLandscapeOverlay(ctx: Painter, prepared: PreparedLandscape, frame: LandscapeFrame, fontFamily: string, ink = "255 255 255") {
  const { genres, months } = prepared.series;
  ctx.lineJoin = "round";
  ctx.shadowColor = "rgba(0,0,0,0.6)";
  ctx.shadowBlur = 6;
  if (frame.compareLength >= 2) {
    ctx.strokeStyle = "rgba(255,255,255,0.55)";
    ctx.lineWidth = 1.5;
    ctx.setLineDash([5, 5]);
    tracePath(ctx, frame.compare, frame.compareLength);
  }
  if (frame.highlightLength >= 2) {
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 2.4;
    ctx.setLineDash([]);
    tracePath(ctx, frame.highlight, frame.highlightLength);
  }
  ctx.setLineDash([]);
  ctx.shadowBlur = 0;
  ctx.shadowColor = "transparent";
  ctx.font = `600 12px ${fontFamily}`;
  ctx.textAlign = "center";
  for (let i = 0; i < genres.length; i += 1) {
    ctx.fillStyle = genres[i].color;
    ctx.fillText(genres[i].name, frame.genreLabels[i * 2], frame.genreLabels[i * 2 + 1]);
  }
  ctx.font = `500 11px ${fontFamily}`;
  ctx.textAlign = "right";
  // The months stand beside the landscape on the page's own ground: in the theme's ink.
  ctx.fillStyle = `rgb(${ink} / 0.6)`;
  prepared.labelledMonths.forEach((month, i) => ctx.fillText(months[month], frame.monthLabels[i * 2], frame.monthLabels[i * 2 + 1]));
}

/** The genres over the months as a landscape the user turns, tilts and zooms. */
export function DnaLandscape({ model, selected, compare, autoRotate, onInteract, resetSignal }: DnaLandscapeProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  // The view lives outside React: turning redraws the canvas without rendering the component.
  const view = useRef<View>({ ...defaultLandscapeView });
  const pointers = useRef(new Map<number, { x: number; y: number }>());
  const prepared = useMemo(() => prepareLandscape(model), [model]);
  const [frame] = useState(() => new LandscapeFrame());
  const [faces] = useState(() => new CachedLayer());
  const fontFamily = useRef<string | null>(null);
  const onScreen = useOnScreen(canvasRef);
  const ink = useThemeInk();

  const painter = useCanvasPainter(canvasRef, (ctx, css, store) => {
    const v = view.current;
    frame.project(prepared, v, css, selected, compare);
    fontFamily.current ??= getComputedStyle(ctx.canvas).fontFamily || "system-ui, sans-serif";
    // The faces change with the view, the size and the data only; a new month picked or
    // compared is drawn over the faces kept from the last drawing.
    const layer = faces.get([prepared, v.yaw, v.pitch, v.zoom, store.width, store.height, store.ratio], store, css, (layerCtx) =>
      paintLandscapeFaces(layerCtx, prepared, frame),
    );
    if (layer) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(layer, 0, 0);
      ctx.setTransform(store.ratio, 0, 0, store.ratio, 0, 0);
    } else {
      paintLandscapeFaces(ctx, prepared, frame);
    }
    paintLandscapeOverlay(ctx, prepared, frame, fontFamily.current, ink);
  });
  const { invalidate, animate } = painter;

  useEffect(invalidate, [invalidate, prepared, selected, compare, ink]);
  useEffect(() => {
    view.current = { ...defaultLandscapeView };
    invalidate();
  }, [invalidate, resetSignal]);

  const turn = useCallback(
    (dx: number, dy: number, zoom = 1) => {
      view.current = turnView(view.current, dx, dy, zoom);
      invalidate();
    },
    [invalidate],
  );

  useEffect(() => {
    animate(autoRotate && onScreen ? (seconds) => (view.current.yaw += 0.12 * seconds) : null);
    return () => animate(null);
  }, [animate, autoRotate, onScreen]);

  const onWheel = useCallback(
    (event: WheelEvent) => {
      onInteract();
      turn(0, 0, Math.exp(-event.deltaY * 0.0015));
    },
    [onInteract, turn],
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
          turn(next.x - last.x, next.y - last.y);
        } else if (all.size === 2) {
          const other = [...all.entries()].find(([id]) => id !== event.pointerId)![1];
          const before = Math.hypot(last.x - other.x, last.y - other.y);
          const after = Math.hypot(next.x - other.x, next.y - other.y);
          if (before > 0) turn(0, 0, after / before);
        }
        all.set(event.pointerId, next);
      }}
      onPointerUp={forget}
      onPointerCancel={forget}
      onDoubleClick={() => {
        view.current = { ...defaultLandscapeView };
        invalidate();
      }}
    />
  );
}
