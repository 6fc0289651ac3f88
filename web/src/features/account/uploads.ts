// The places a user can put an uploaded image, with their crop sizes, and what may be uploaded.
import type { MediaSlot } from "@/api";

export const imageUploadSlots: Readonly<Record<MediaSlot, { width: number; height: number; label: string }>> = {
  avatar: { width: 512, height: 512, label: "Profile picture" },
  banner: { width: 1500, height: 500, label: "Profile banner" },
  cover: { width: 640, height: 640, label: "Playlist cover" },
  background: { width: 1920, height: 1080, label: "Background" },
};

export const acceptedImageTypes: readonly string[] = ["image/jpeg", "image/png", "image/webp", "image/gif", "image/avif"];

export const maxUploadBytes = 10_000_000;
