// The tint of an entity header: the average colour of its artwork, darkened.
import { useEffect, useState } from "react";
import { resolveArtworkUrl } from "@/api";
import { entityTint, fallbackTint } from "@/design/artwork/entityTint";

export const unreadableTintAverage = { r: 63, g: 63, b: 70 } as const;
export const headerTintDefault = fallbackTint;

const hex = (channel: number) => channel.toString(16).padStart(2, "0");

/** Darkens an average colour and writes it as lower-case hex. */
export function darkenedHex({ r, g, b }: { r: number; g: number; b: number }): string {
  return `#${hex(Math.floor(r * 0.7))}${hex(Math.floor(g * 0.7))}${hex(Math.floor(b * 0.7))}`;
}

/** The tint of RGBA pixel bytes: every fifth pixel (byte 16, 36, 56 …) averaged and darkened. */
export function tintFromPixels(bytes: ArrayLike<number>): string {
  let r = 0;
  let g = 0;
  let b = 0;
  let count = 0;
  for (let i = 16; i + 2 < bytes.length; i += 20) {
    r += bytes[i] ?? 0;
    g += bytes[i + 1] ?? 0;
    b += bytes[i + 2] ?? 0;
    count += 1;
  }
  if (count === 0) return darkenedHex(unreadableTintAverage);
  return darkenedHex({ r: Math.trunc(r / count), g: Math.trunc(g / count), b: Math.trunc(b / count) });
}

/** Reads an image's pixels at its natural size; the unreadable tint when that is refused. */
export function tintOfImage(image: HTMLImageElement, createCanvas: () => HTMLCanvasElement = () => document.createElement("canvas")): string {
  try {
    const canvas = createCanvas();
    canvas.width = image.naturalWidth || 1;
    canvas.height = image.naturalHeight || 1;
    const context = canvas.getContext("2d");
    if (!context) return darkenedHex(unreadableTintAverage);
    context.drawImage(image, 0, 0);
    return tintFromPixels(context.getImageData(0, 0, canvas.width, canvas.height).data);
  } catch {
    return darkenedHex(unreadableTintAverage);
  }
}

/** The header tint: the seed's colour until the artwork is read, the default when it fails. */
export function useHeaderTint(seed: string, artworkUrl: string | null | undefined): string {
  const source = artworkUrl ? resolveArtworkUrl(artworkUrl, 64) : null;
  const [read, setRead] = useState<{ source: string; tint: string } | null>(null);

  useEffect(() => {
    if (!source) return;
    let current = true;
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => current && setRead({ source, tint: tintOfImage(image) });
    image.onerror = () => current && setRead({ source, tint: headerTintDefault });
    image.src = source;
    return () => {
      current = false;
    };
  }, [source]);

  return source && read?.source === source ? read.tint : entityTint(seed);
}
