import { describe, expect, it } from "vitest";
import { backdropBlurPx, backdropSurface } from "./ArtworkCanvas";

describe("the backdrop drawn blurred into a canvas of its shown size", () => {
  it.each([
    { value: "40px", px: 40 },
    { value: " 17px", px: 17 },
    { value: "0px", px: 0 },
    { value: "", px: 40 },
    { value: "none", px: 40 },
    { value: "-3px", px: 40 },
  ])("reads the blur $value as $px px", ({ value, px }) => {
    expect(backdropBlurPx(value)).toBe(px);
  });

  // The backdrop reaches past the window's edges by twice the blur on each side.
  it.each([
    { name: "a 1280 × 800 window, the default blur", box: [1440, 960], blur: 40, ratio: 1, surface: { width: 1440, height: 960, blur: 40 } },
    { name: "a HiDPI screen counts device pixels", box: [1440, 960], blur: 40, ratio: 2, surface: { width: 2880, height: 1920, blur: 80 } },
    { name: "fractional sizes and scales round", box: [1000.4, 700.6], blur: 17, ratio: 1.25, surface: { width: 1251, height: 876, blur: 21.3 } },
    { name: "no blur", box: [940, 600], blur: 0, ratio: 1, surface: { width: 940, height: 600, blur: 0 } },
    { name: "an unknown pixel ratio counts as 1", box: [940, 600], blur: 40, ratio: 0, surface: { width: 940, height: 600, blur: 40 } },
    { name: "a box not laid out yet keeps the square", box: [0, 0], blur: 40, ratio: 1, surface: { width: 256, height: 256, blur: 0 } },
  ])("$name", ({ box: [width, height], blur, ratio, surface }) => {
    expect(backdropSurface(width, height, blur, ratio)).toEqual(surface);
  });
});
