import { apiEndpoints, type MediaSlot } from "@/api";

// Pictures the user uploads: playlist covers here, profile pictures, banners and backgrounds
// on the account screens. Each slot has its framing size and label.

export const imageUploadSlots: Record<MediaSlot, { width: number; height: number; label: string }> = {
  avatar: { width: 512, height: 512, label: "Profile picture" },
  banner: { width: 1500, height: 500, label: "Profile banner" },
  cover: { width: 640, height: 640, label: "Playlist cover" },
  background: { width: 1920, height: 1080, label: "Background" },
};

export const acceptedImageTypes: readonly string[] = ["image/jpeg", "image/png", "image/webp", "image/gif", "image/avif"];

export const maxImageBytes = 10_000_000;

/** The part of the source image to keep, each value a fraction (0 to 1) of its width or height. */
export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type SlotImageResult = { ok: true; url: string | null } | { ok: false; message: string };

/** Why a picked file cannot be used, or null when it can. */
export function imageFileProblem(file: { type: string; size: number }): string | null {
  if (!acceptedImageTypes.includes(file.type)) return "Choose a JPEG, PNG, WebP, GIF or AVIF image.";
  if (file.size > maxImageBytes) return `Choose an image under ${maxImageBytes / 1_000_000} MB.`;
  return null;
}

export function uploadFailureMessage(failure: { code: string; message: string }): string {
  return failure.code === "network" ? "You're offline. Try again when you're connected." : failure.message;
}

export async function uploadSlotImage(slot: MediaSlot, file: Blob, crop: CropRect | null, playlistId?: string | null): Promise<SlotImageResult> {
  const form = new FormData();
  form.append("file", file, "upload");
  if (crop) form.append("crop", JSON.stringify(crop));
  if (playlistId) form.append("playlistId", playlistId);
  const result = await apiEndpoints.uploadMedia(slot, form);
  if (!result.ok) return { ok: false, message: uploadFailureMessage(result.failure) };
  return { ok: true, url: result.value.url };
}

export async function removeSlotImage(slot: MediaSlot, playlistId?: string | null): Promise<SlotImageResult> {
  const result = await apiEndpoints.deleteMedia(slot, playlistId);
  return result.ok ? { ok: true, url: null } : { ok: false, message: uploadFailureMessage(result.failure) };
}
