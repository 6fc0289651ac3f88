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

export type Rgb = readonly [number, number, number];

/** A tint as `colorFromPixels` writes it, read back; null for any other text. */
export function parseTint(tint: string): Hsl | null {
  const match = /^hsl\((\d+(?:\.\d+)?) (\d+(?:\.\d+)?)% (\d+(?:\.\d+)?)%\)$/.exec(tint);
  return match ? { h: Number(match[1]), s: Number(match[2]) / 100, l: Number(match[3]) / 100 } : null;
}

/** Hue in degrees, saturation and lightness in 0..1, to standard RGB (0..255). */
export function hslToRgb({ h, s, l }: Hsl): Rgb {
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + h / 30) % 12;
    return 255 * (l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1)));
  };
  return [channel(0), channel(8), channel(4)];
}

/** The relative luminance of standard RGB (0..255), as the contrast of WCAG reckons it. */
function relativeLuminance([r, g, b]: Rgb): number {
  const linear = (c: number) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

export function contrastRatio(a: Rgb, b: Rgb): number {
  const [light, dark] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x);
  return (light! + 0.05) / (dark! + 0.05);
}

/**
 * A mark (an icon, a fill) of `colour` on a tint: the colour itself where it stands `ratio` from
 * the tint, else lifted toward white just enough that it does. A tint is at most 30 % light, so
 * white always stands far enough. An unreadable tint leaves the colour as it is.
 */
export function markOnTint(colour: Rgb, tint: string, ratio = 3): Rgb {
  const hsl = parseTint(tint);
  if (!hsl) return colour;
  const ground = hslToRgb(hsl);
  if (contrastRatio(colour, ground) >= ratio) return colour;
  const lifted = (share: number): Rgb => [0, 1, 2].map((i) => Math.round(colour[i]! + (255 - colour[i]!) * share)) as unknown as Rgb;
  for (let step = 1; step <= 20; step += 1) {
    const mark = lifted(step / 20);
    if (contrastRatio(mark, ground) >= ratio) return mark;
  }
  return [255, 255, 255];
}
