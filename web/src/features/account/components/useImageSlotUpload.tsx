// Picking, checking and uploading an image for one of the upload slots. This version sends
// the whole image; the service fits it to the slot.
import { useRef, useState, type ReactNode } from "react";
import { apiEndpoints, type ApiFailure, type MediaSlot } from "@/api";
import { acceptedImageTypes, imageUploadSlots, maxUploadBytes } from "../uploads";

export interface ImageSlotUploadOptions {
  slot: MediaSlot;
  playlistId?: string | null;
  /** The new image's address after an upload, null after a removal. */
  onChange: (url: string | null) => void;
}

export interface ImageSlotUploadHandle {
  choose(): void;
  remove(): Promise<void>;
  busy: boolean;
  error: string | null;
  elements: ReactNode;
}

export const offlineUploadMessage = "You're offline. Try again when you're connected.";

function failureText(failure: ApiFailure): string {
  return failure.code === "network" ? offlineUploadMessage : failure.message;
}

/** The problem with a chosen file, or null when it may be uploaded. */
export function imageFileProblem(file: Pick<File, "type" | "size">): string | null {
  if (!acceptedImageTypes.includes(file.type)) return "Choose a JPEG, PNG, WebP, GIF or AVIF image.";
  if (file.size > maxUploadBytes) return `Choose an image under ${Math.round(maxUploadBytes / 1_000_000)} MB.`;
  return null;
}

export function useImageSlotUpload({ slot, playlistId = null, onChange }: ImageSlotUploadOptions): ImageSlotUploadHandle {
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const upload = async (file: File) => {
    const problem = imageFileProblem(file);
    setError(problem);
    if (problem) return;
    const form = new FormData();
    form.append("file", file);
    if (playlistId) form.append("playlistId", playlistId);
    setBusy(true);
    try {
      const result = await apiEndpoints.uploadMedia(slot, form);
      if (result.ok) onChange(result.value.url);
      else setError(failureText(result.failure));
    } finally {
      setBusy(false);
    }
  };

  return {
    busy,
    error,
    choose: () => input.current?.click(),
    async remove() {
      setBusy(true);
      setError(null);
      try {
        const result = await apiEndpoints.deleteMedia(slot, playlistId);
        if (result.ok) onChange(null);
        else setError(failureText(result.failure));
      } finally {
        setBusy(false);
      }
    },
    elements: (
      <input
        ref={input}
        type="file"
        hidden
        aria-label={imageUploadSlots[slot].label}
        accept={acceptedImageTypes.join(",")}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) void upload(file);
        }}
      />
    ),
  };
}
