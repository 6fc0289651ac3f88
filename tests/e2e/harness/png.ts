import { readFileSync } from "node:fs";
import { PNG } from "pngjs";

export interface ImageStats {
  width: number;
  height: number;
  /** Variance of the luminance over all pixels: zero for a single-colour image. */
  luminanceVariance: number;
}

export function imageStats(file: string): ImageStats {
  const { data, width, height } = PNG.sync.read(readFileSync(file));
  const count = width * height;
  let sum = 0;
  let sumOfSquares = 0;
  for (let i = 0; i < data.length; i += 4) {
    const luminance = 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
    sum += luminance;
    sumOfSquares += luminance * luminance;
  }
  const mean = sum / count;
  return { width, height, luminanceVariance: sumOfSquares / count - mean * mean };
}

/** Mean luminance (0–255) of a rectangle of the image, in image pixels. */
export function meanLuminance(file: string, area: { x: number; y: number; width: number; height: number }): number {
  const { data, width } = PNG.sync.read(readFileSync(file));
  let sum = 0;
  for (let y = area.y; y < area.y + area.height; y++)
    for (let x = area.x; x < area.x + area.width; x++) {
      const i = (y * width + x) * 4;
      sum += 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
    }
  return sum / (area.width * area.height);
}
