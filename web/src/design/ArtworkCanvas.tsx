import { useEffect, useRef, useState } from "react";
import { resolveArtworkUrl } from "@/api";

const side = 256;

// A size token such as "150x150" standing on its own in the address (not inside an escape
// such as "%20x1").
const sizeToken = /(?<![\w%])\d{2,4}x\d{2,4}(?!\d)/;

/** The artwork address at its 500 px size: the first "WxH" token becomes "500x500". */
export function largeArtworkSource(src: string): string {
  return src.replace(sizeToken, "500x500");
}

/** The centred square of an image of the given size: [x, y, side]. */
export function centredSquare(width: number, height: number): [number, number, number] {
  const length = Math.min(width, height);
  return [(width - length) / 2, (height - length) / 2, length];
}

/** The blur a backdrop asks for in CSS pixels: its `--backdrop-blur` value, 40 px when unset or unreadable. */
export function backdropBlurPx(value: string): number {
  const px = Number.parseFloat(value);
  return Number.isFinite(px) && px >= 0 ? px : 40;
}

/** A canvas's size and blur in device pixels. */
export interface ArtworkSurface {
  width: number;
  height: number;
  blur: number;
}

const square: ArtworkSurface = { width: side, height: side, blur: 0 };

/**
 * The surface of a blurred backdrop shown `width` × `height` CSS pixels with a blur of `blurPx`:
 * as many device pixels as it covers, so that painting it copies pixels one to one (no scaling,
 * no filter); a box not laid out yet gets the plain square.
 */
export function backdropSurface(width: number, height: number, blurPx: number, pixelRatio: number): ArtworkSurface {
  const ratio = pixelRatio > 0 ? pixelRatio : 1;
  if (width <= 0 || height <= 0) return square;
  return { width: Math.round(width * ratio), height: Math.round(height * ratio), blur: Math.round(blurPx * ratio * 10) / 10 };
}

/** The artwork's centred square drawn to cover the surface, a little more saturated, blurred as it asks. */
function drawArtwork(context: CanvasRenderingContext2D, image: HTMLImageElement, { width, height, blur }: ArtworkSurface) {
  const [x, y, length] = centredSquare(image.naturalWidth, image.naturalHeight);
  const cover = Math.max(width, height);
  context.clearRect(0, 0, width, height);
  context.filter = blur > 0 ? `saturate(1.3) blur(${blur}px)` : "saturate(1.3)";
  context.drawImage(image, x, y, length, length, (width - cover) / 2, (height - cover) / 2, cover, cover);
  context.filter = "none";
}

/**
 * A 256 × 256 canvas with the artwork's centred square, a little more saturated, for
 * ambient backgrounds. No source, or a failed load, leaves it clear; a newer source
 * cancels the pending one. With `blurred` it is a window's backdrop: as large as it is
 * shown, the artwork covering it and blurred by the element's `--backdrop-blur`, drawn once
 * and again only when its size changes. A small canvas stretched over the window and
 * blurred by a CSS filter costs the whole stretch and blur again on every repaint of
 * anything above it (a playing row's bars repaint many times a second).
 */
export function ArtworkCanvas({ src, className, blurred = false }: { src?: string | null; className?: string; blurred?: boolean }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const [image, setImage] = useState<HTMLImageElement | null>(null);
  const [surface, setSurface] = useState<ArtworkSurface>(square);

  useEffect(() => {
    if (!src) {
      setImage(null);
      return;
    }
    let current = true;
    const loading = new Image();
    loading.decoding = "async";
    loading.onload = () => {
      if (current) setImage(loading);
    };
    loading.onerror = () => {
      if (current) setImage(null);
    };
    loading.src = resolveArtworkUrl(largeArtworkSource(src), side);
    return () => {
      current = false;
      loading.onload = null;
      loading.onerror = null;
      loading.src = "";
    };
  }, [src]);

  useEffect(() => {
    const canvas = ref.current;
    if (!blurred || !canvas) return;
    const measure = () => {
      const box = canvas.getBoundingClientRect();
      const next = backdropSurface(box.width, box.height, backdropBlurPx(getComputedStyle(canvas).getPropertyValue("--backdrop-blur")), window.devicePixelRatio);
      setSurface((shown) => (shown.width === next.width && shown.height === next.height && shown.blur === next.blur ? shown : next));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    // The shown size follows the window and the blur setting (the backdrop reaches past the
    // window's edges by twice the blur).
    const observer = new ResizeObserver(measure);
    observer.observe(canvas);
    return () => observer.disconnect();
  }, [blurred]);

  useEffect(() => {
    const context = ref.current?.getContext("2d") ?? null;
    if (!context) return;
    if (image) drawArtwork(context, image, surface);
    else context.clearRect(0, 0, surface.width, surface.height);
  }, [image, surface]);

  return <canvas ref={ref} width={surface.width} height={surface.height} className={className} aria-hidden="true" />;
}
