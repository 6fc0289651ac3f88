import { describe, expect, it } from "vitest";
import { darkenedHex, tintFromPixels, tintOfImage } from "./headerTint";

/** RGBA bytes of the given pixels. */
const pixels = (...colours: [number, number, number][]) => Uint8ClampedArray.from(colours.flatMap(([r, g, b]) => [r, g, b, 255]));

describe("header tint", () => {
  it("averages every fifth pixel from byte 16, darkens by 0.7 and writes lower-case hex", () => {
    const ignored: [number, number, number] = [255, 255, 255];
    // Pixels 5 and 10 (bytes 16 and 36) are sampled; the rest must not count.
    const bytes = pixels(ignored, ignored, ignored, ignored, [200, 100, 11], ignored, ignored, ignored, ignored, [101, 50, 0], ignored);
    // Average (150, 75, 5) truncated; × 0.7 floored = (105, 52, 3).
    expect(tintFromPixels(bytes)).toBe("#693403");
  });

  it("falls back to #2c2c31 when the pixels cannot be read and to #3f3f46 for no samples' source", () => {
    expect(darkenedHex({ r: 63, g: 63, b: 70 })).toBe("#2c2c31");
    expect(tintFromPixels(new Uint8ClampedArray(8))).toBe("#2c2c31");
    const tainted = () =>
      ({
        width: 0,
        height: 0,
        getContext: () => ({
          drawImage: () => {},
          getImageData: () => {
            throw new DOMException("tainted", "SecurityError");
          },
        }),
      }) as unknown as HTMLCanvasElement;
    const image = { naturalWidth: 4, naturalHeight: 4 } as HTMLImageElement;
    expect(tintOfImage(image, tainted)).toBe("#2c2c31");
    expect(tintOfImage(image, () => ({ getContext: () => null }) as unknown as HTMLCanvasElement)).toBe("#2c2c31");
  });
});
