import { useRef, useState, type ChangeEvent, type ReactNode } from "react";
import type { MediaSlot } from "@/api";
import { acceptedImageTypes, imageFileProblem, imageUploadSlots, removeSlotImage, uploadSlotImage, type CropRect } from "../imageUpload";
import { ImageCropDialog } from "./ImageCropDialog";

export interface ImageSlotUploadControls {
  /** Opens the file picker. */
  choose(): void;
  /** Removes the slot's image. */
  remove(): Promise<void>;
  busy: boolean;
  /** The last failure, null when there is none or while the framing dialog shows its own. */
  error: string | null;
  /** The hidden file input and the framing dialog: the caller renders them. */
  elements: ReactNode;
}

/**
 * The upload of one image slot: pick, check, send; and removal. The two screens that upload
 * differ, and each keeps its way: a playlist cover is framed first in the crop dialog and sent
 * with its crop (`frame`, the default); the account's picture, banner and background are sent
 * whole as soon as they are picked, and the service fits them to the slot (`frame: false`).
 */
export function useImageSlotUpload({
  slot,
  playlistId = null,
  frame = true,
  onChange,
}: {
  slot: MediaSlot;
  playlistId?: string | null;
  frame?: boolean;
  /** The new image's address after an upload, null after a removal. */
  onChange: (url: string | null) => void;
}): ImageSlotUploadControls {
  const input = useRef<HTMLInputElement>(null);
  const [file, setFile] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = () => {
    setError(null);
    input.current?.click();
  };

  const send = async (chosen: File, crop: CropRect | null) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    const result = await uploadSlotImage(slot, chosen, crop, playlistId);
    setBusy(false);
    if (!result.ok) return setError(result.message);
    setFile(null);
    onChange(result.url);
  };

  const picked = (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.target.files?.[0] ?? null;
    // Reset the picker, so that picking the same file again still counts.
    event.target.value = "";
    if (!chosen) return;
    const problem = imageFileProblem(chosen);
    setError(problem);
    if (problem) return;
    if (frame) setFile(chosen);
    else void send(chosen, null);
  };

  const remove = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    const result = await removeSlotImage(slot, playlistId);
    setBusy(false);
    if (result.ok) onChange(null);
    else setError(result.message);
  };

  const elements = (
    <>
      <input
        ref={input}
        type="file"
        hidden
        aria-label={imageUploadSlots[slot].label}
        accept={acceptedImageTypes.join(",")}
        onChange={picked}
        data-testid={`${slot}-file-input`}
      />
      {file && (
        <ImageCropDialog
          file={file}
          slot={slot}
          busy={busy}
          error={error}
          onCancel={() => {
            setFile(null);
            setError(null);
          }}
          onConfirm={(crop) => {
            if (file) void send(file, crop);
          }}
        />
      )}
    </>
  );

  return { choose, remove, busy, error: file ? null : error, elements };
}
