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
