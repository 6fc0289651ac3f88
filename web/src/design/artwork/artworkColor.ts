// The tint of an artwork: the saturation-weighted mean colour of its pixels, darkened to a
// background shade. Grey artwork gives no tint.

export interface Hsl {
  h: number;
  s: number;
  l: number;
}

/** Standard RGB (0..255) to hue in degrees, saturation and lightness in 0..1. */
export function rgbToHsl(red: number, green: number, blue: number): Hsl {
  const r = red / 255;
  const g = green / 255;
  const b = blue / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return { h: 0, s: 0, l };
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return { h: h * 60, s, l };
}

/**
 * The tint of RGBA pixel bytes (alpha ignored), as "hsl(H S% 30%)", or null for grey or
 * empty input.
 */
export function colorFromPixels(pixels: ArrayLike<number>): string | null {
  let red = 0;
  let green = 0;
  let blue = 0;
  let total = 0;
  for (let i = 0; i + 2 < pixels.length; i += 4) {
    const r = pixels[i] ?? 0;
    const g = pixels[i + 1] ?? 0;
    const b = pixels[i + 2] ?? 0;
    const { s, l } = rgbToHsl(r, g, b);
    const weight = 0.05 + s * (1 - Math.abs(l - 0.5) * 1.6);
    red += weight * r;
    green += weight * g;
    blue += weight * b;
    total += weight;
  }
  if (total === 0) return null;
  const mean = rgbToHsl(red / total, green / total, blue / total);
  if (mean.s < 0.14) return null;
  return `hsl(${Math.round(mean.h)} ${Math.round(Math.min(mean.s, 0.62) * 100)}% 30%)`;
}

/** Draws the image into a 16 × 16 canvas and reads its tint; null when the pixels cannot be read. */
export function colorOfImage(image: CanvasImageSource, createCanvas: () => HTMLCanvasElement = () => document.createElement("canvas")): string | null {
  try {
    const canvas = createCanvas();
    canvas.width = 16;
    canvas.height = 16;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) return null;
    context.drawImage(image, 0, 0, 16, 16);
    return colorFromPixels(context.getImageData(0, 0, 16, 16).data);
  } catch {
    return null;
  }
}
