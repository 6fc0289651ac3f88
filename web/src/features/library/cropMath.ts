import type { CropRect } from "./imageUpload";

// The framing of an image: the image covers the frame at zoom 1 and the frame shows a
// rectangle of it around a centre; all positions are fractions of the image's size.

export const minZoom = 1;
export const maxZoom = 5;
/** The fewest source pixels the kept part may have across or down. */
export const minCropPixels = 96;

export interface Size {
  width: number;
  height: number;
}

export const clampZoom = (zoom: number) => Math.min(maxZoom, Math.max(minZoom, Number.isFinite(zoom) ? zoom : minZoom));

/** Screen pixels per image pixel: the image covers the frame, times the zoom. */
export function displayScale(frame: Size, image: Size, zoom: number): number {
  return Math.max(frame.width / image.width, frame.height / image.height) * clampZoom(zoom);
}

/** The size of the visible part, as fractions of the image. */
export function visibleSize(frame: Size, image: Size, zoom: number): Size {
  const scale = displayScale(frame, image, zoom);
  return { width: Math.min(1, frame.width / (image.width * scale)), height: Math.min(1, frame.height / (image.height * scale)) };
}

/** The centre held so that the visible part never leaves the image. */
export function clampCentre(centre: { x: number; y: number }, visible: Size): { x: number; y: number } {
  const hold = (value: number, half: number) => Math.min(1 - half, Math.max(half, value));
  return { x: hold(centre.x, visible.width / 2), y: hold(centre.y, visible.height / 2) };
}

/** The crop rectangle of the visible part. */
export function cropRect(centre: { x: number; y: number }, visible: Size): CropRect {
  const clamp01 = (value: number) => Math.min(1, Math.max(0, value));
  return { x: clamp01(centre.x - visible.width / 2), y: clamp01(centre.y - visible.height / 2), width: visible.width, height: visible.height };
}

/** Moves the centre by a distance on screen; the image follows the pointer, so the centre moves against it. */
export function moveCentre(centre: { x: number; y: number }, screenDelta: { x: number; y: number }, frame: Size, image: Size, zoom: number) {
  const scale = displayScale(frame, image, zoom);
  const visible = visibleSize(frame, image, zoom);
  return clampCentre({ x: centre.x - screenDelta.x / (image.width * scale), y: centre.y - screenDelta.y / (image.height * scale) }, visible);
}

/** Whether the kept part has too few source pixels to make a picture of. */
export function isCropTooSmall(visible: Size, image: Size): boolean {
  return visible.width * image.width < minCropPixels || visible.height * image.height < minCropPixels;
}

/** The zoom after a wheel turn. */
export function wheelZoom(zoom: number, deltaY: number): number {
  return clampZoom(zoom * Math.exp(-0.0015 * deltaY));
}
