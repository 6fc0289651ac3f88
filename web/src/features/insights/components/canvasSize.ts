// How the insight canvases draw: a buffer as sharp as the screen shows it and no larger, and a
// drawing only on the animation frame after something they show has changed (never every frame
// while nothing moves, and never through a React render).
import { useEffect, useRef, useState, useSyncExternalStore, type RefObject } from "react";

export interface CssSize {
  width: number;
  height: number;
}

export interface BackingStore {
  width: number;
  height: number;
  /** Buffer pixels per CSS pixel, by which drawing in CSS units is scaled. */
  ratio: number;
}

/** The buffer for a canvas shown at `css`: its CSS size × the device pixel ratio, at most 2. */
export function backingStore(css: CssSize, devicePixelRatio: number): BackingStore {
  const ratio = Math.min(2, devicePixelRatio > 0 ? devicePixelRatio : 1);
  return { width: Math.round(css.width * ratio), height: Math.round(css.height * ratio), ratio };
}

/** Sizes the canvas's buffer (only when it differs: a resize clears it), clears it and scales drawing to CSS units. */
export function prepareCanvas(canvas: HTMLCanvasElement | OffscreenCanvas, store: BackingStore, css: CssSize): CanvasRenderingContext2D | null {
  if (canvas.width !== store.width) canvas.width = store.width;
  if (canvas.height !== store.height) canvas.height = store.height;
  const ctx = canvas.getContext("2d") as CanvasRenderingContext2D | null;
  if (!ctx) return null;
  ctx.setTransform(store.ratio, 0, 0, store.ratio, 0, 0);
  ctx.clearRect(0, 0, css.width, css.height);
  return ctx;
}

/**
 * A picture kept in a canvas of its own, for a screen that draws something changing often
 * (a selection) over something that changes seldom (the scene at rest). The layer is drawn the
 * second time in a row it is asked for with the same key (the inputs it is drawn from), and copied
 * while the key stays; while the key changes at every drawing (the scene turning), it is never
 * drawn and the caller draws straight onto the screen.
 */
export class CachedLayer {
  private key: readonly unknown[] | null = null;
  private canvas: HTMLCanvasElement | OffscreenCanvas | null = null;
  private drawn = false;

  constructor(private readonly create: () => HTMLCanvasElement | OffscreenCanvas = () => document.createElement("canvas")) {}

  /** The layer for `key`, or null when the caller should draw the picture itself. */
  get(key: readonly unknown[], store: BackingStore, css: CssSize, draw: (ctx: CanvasRenderingContext2D) => void): HTMLCanvasElement | OffscreenCanvas | null {
    const same = this.key !== null && this.key.length === key.length && this.key.every((value, i) => Object.is(value, key[i]));
    if (!same) {
      this.key = key;
      this.drawn = false;
      return null;
    }
    if (this.drawn) return this.canvas;
    this.canvas ??= this.create();
    const ctx = prepareCanvas(this.canvas, store, css);
    if (!ctx) return null;
    draw(ctx);
    this.drawn = true;
    return this.canvas;
  }
}

/**
 * The inner corner radius of the canvas's rounded frame (its parent), which the canvas keeps
 * clear itself: a parent clipping its content to round corners makes the engine clip every
 * repaint of the canvas to that curve, which costs more than the drawing.
 */
export function frameRadius(canvas: HTMLElement): number {
  const parent = canvas.parentElement;
  if (!parent) return 0;
  const style = getComputedStyle(parent);
  return Math.max(0, (Number.parseFloat(style.borderTopLeftRadius) || 0) - (Number.parseFloat(style.borderTopWidth) || 0));
}

/** Clears the corners outside a rounded rectangle of `radius` filling the canvas (only their small areas are touched). */
export function clearCorners(ctx: Pick<CanvasRenderingContext2D, "save" | "restore" | "beginPath" | "moveTo" | "arc" | "closePath" | "fill" | "globalCompositeOperation">, css: CssSize, radius: number) {
  const r = Math.min(radius, css.width / 2, css.height / 2);
  if (r <= 0) return;
  const { width: w, height: h } = css;
  ctx.save();
  ctx.globalCompositeOperation = "destination-out";
  ctx.beginPath();
  // Each corner: from the canvas's corner along the arc's chord back round the arc.
  const corner = (x: number, y: number, cx: number, cy: number, from: number) => {
    ctx.moveTo(x, y);
    ctx.arc(cx, cy, r, from, from + Math.PI / 2);
    ctx.closePath();
  };
  corner(0, 0, r, r, Math.PI);
  corner(w, 0, w - r, r, Math.PI * 1.5);
  corner(w, h, w - r, h - r, 0);
  corner(0, h, r, h - r, Math.PI / 2);
  ctx.fill();
  ctx.restore();
}

export interface FrameSource {
  request: (callback: (at: number) => void) => number;
  cancel: (id: number) => void;
}

const windowFrames: FrameSource = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (id) => cancelAnimationFrame(id),
};

/**
 * Asks for at most one animation frame at a time, and only while there is something to draw:
 * a change marked by `invalidate`, or a running animation whose step moves the picture.
 */
export class RedrawScheduler {
  private pending: number | null = null;
  private dirty = false;
  private step: ((seconds: number) => void) | null = null;
  private last = 0;

  constructor(
    private readonly draw: () => void,
    private readonly frames: FrameSource = windowFrames,
  ) {}

  /** Something shown has changed: draw it on the next frame. */
  readonly invalidate = () => {
    this.dirty = true;
    this.schedule();
  };

  /** Runs `step` (with the seconds since the last frame, at most 0.1) before each drawing; null stops it. */
  readonly animate = (step: ((seconds: number) => void) | null) => {
    const starting = step !== null && this.step === null;
    this.step = step;
    if (starting) {
      this.last = Number.NaN;
      this.schedule();
    }
  };

  dispose() {
    if (this.pending !== null) this.frames.cancel(this.pending);
    this.pending = null;
    this.step = null;
    this.dirty = false;
  }

  private schedule() {
    if (this.pending === null && (this.dirty || this.step)) this.pending = this.frames.request(this.frame);
  }

  private readonly frame = (at: number) => {
    this.pending = null;
    if (this.step) {
      const seconds = Number.isNaN(this.last) ? 0 : Math.min(0.1, Math.max(0, (at - this.last) / 1000));
      this.last = at;
      this.step(seconds);
      this.dirty = true;
    }
    if (this.dirty) {
      this.dirty = false;
      this.draw();
    }
    this.schedule();
  };
}

export interface CanvasPainter {
  /** Draws again on the next frame. */
  invalidate: () => void;
  /** While `step` is given, moves the picture by it each frame. */
  animate: (step: ((seconds: number) => void) | null) => void;
}

/**
 * Draws `paint` on the canvas whenever `invalidate` asks, the canvas is resized or the pixel
 * ratio changes (a move to another screen, a zoom), and clears the corners its rounded parent
 * shows (the parent need not clip it). `paint` is read afresh at each drawing, so it may close
 * over the latest props.
 */
export function useCanvasPainter(
  ref: RefObject<HTMLCanvasElement | null>,
  paint: (ctx: CanvasRenderingContext2D, css: CssSize, store: BackingStore) => void,
): CanvasPainter {
  const paintRef = useRef(paint);
  paintRef.current = paint;
  const [scheduler] = useState(() => {
    let measured = { width: 0, height: 0, radius: 0 };
    return new RedrawScheduler(() => {
      const canvas = ref.current;
      if (!canvas) return;
      const width = canvas.clientWidth;
      const height = canvas.clientHeight;
      if (width === 0 || height === 0) return;
      if (width !== measured.width || height !== measured.height) measured = { width, height, radius: frameRadius(canvas) };
      const css = { width, height };
      const store = backingStore(css, window.devicePixelRatio);
      const ctx = prepareCanvas(canvas, store, css);
      if (!ctx) return;
      paintRef.current(ctx, css, store);
      clearCorners(ctx, css, measured.radius);
    });
  });
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    scheduler.invalidate();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => scheduler.invalidate());
    observer?.observe(element);
    let ratio: MediaQueryList | null = null;
    const watchRatio = () => {
      ratio?.removeEventListener("change", onRatio);
      ratio = typeof matchMedia === "undefined" ? null : matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      ratio?.addEventListener("change", onRatio);
    };
    const onRatio = () => {
      watchRatio();
      scheduler.invalidate();
    };
    watchRatio();
    return () => {
      observer?.disconnect();
      ratio?.removeEventListener("change", onRatio);
      scheduler.dispose();
    };
  }, [ref, scheduler]);
  return scheduler;
}

/** Whether the element is in the viewport (true where that cannot be watched). */
export function useOnScreen(ref: RefObject<HTMLElement | null>): boolean {
  const [visible, setVisible] = useState(true);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => setVisible(entries.some((e) => e.isIntersecting)));
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return visible;
}

/** A wheel listener that may prevent the page from scrolling (React's own is passive). */
export function useWheel(ref: RefObject<HTMLElement | null>, onWheel: (event: WheelEvent) => void) {
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const listener = (event: WheelEvent) => {
      event.preventDefault();
      onWheel(event);
    };
    element.addEventListener("wheel", listener, { passive: false });
    return () => element.removeEventListener("wheel", listener);
  }, [ref, onWheel]);
}

const darkInk = "255 255 255";

function readInk(): string {
  if (typeof document === "undefined") return darkInk;
  return getComputedStyle(document.documentElement).getPropertyValue("--tar-ink").trim() || darkInk;
}

function watchTheme(onChange: () => void): () => void {
  if (typeof MutationObserver === "undefined") return () => undefined;
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  return () => observer.disconnect();
}

/**
 * The theme's ink (red, green and blue, blank-separated), which a canvas takes for its axes and
 * labels as the page takes it for text: white on the dark theme, near black on the light one.
 * Read again whenever the theme changes, so a drawing can follow it.
 */
export function useThemeInk(): string {
  return useSyncExternalStore(watchTheme, readInk, () => darkInk);
}
