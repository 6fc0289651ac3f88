import { useEffect, useRef } from "react";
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

/**
 * A 256 × 256 canvas with the artwork's centred square, a little more saturated, for
 * ambient backgrounds. No source, or a failed load, leaves it clear; a newer source
 * cancels the pending one.
 */
export function ArtworkCanvas({ src, className }: { src?: string | null; className?: string }) {
  const ref = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = ref.current;
    const context = canvas?.getContext("2d") ?? null;
    const clear = () => context?.clearRect(0, 0, side, side);
    if (!src) {
      clear();
      return;
    }
    let current = true;
    const image = new Image();
    image.decoding = "async";
    image.onload = () => {
      if (!current || !context) return;
      const [x, y, length] = centredSquare(image.naturalWidth, image.naturalHeight);
      clear();
      context.filter = "saturate(1.3)";
      context.drawImage(image, x, y, length, length, 0, 0, side, side);
      context.filter = "none";
    };
    image.onerror = () => {
      if (current) clear();
    };
    image.src = resolveArtworkUrl(largeArtworkSource(src), side);
    return () => {
      current = false;
      image.onload = null;
      image.onerror = null;
      image.src = "";
    };
  }, [src]);

  return <canvas ref={ref} width={side} height={side} className={className} aria-hidden="true" />;
}
