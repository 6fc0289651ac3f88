import { useRef, useState, type ChangeEvent, type ReactNode } from "react";
import type { MediaSlot } from "@/api";
import { acceptedImageTypes, imageFileProblem, removeSlotImage, uploadSlotImage, type CropRect } from "../imageUpload";
import { ImageCropDialog } from "./ImageCropDialog";

export interface ImageSlotUploadControls {
  /** Opens the file picker. */
  choose(): void;
  /** Removes the slot's image. */
  remove(): void;
  busy: boolean;
  /** The last failure, empty while the framing dialog shows its own. */
  error: string;
  /** The hidden file input and the framing dialog: the caller renders them. */
  elements: ReactNode;
}

/** The upload of one image slot: pick, check, frame, send; and removal. */
export function useImageSlotUpload({
  slot,
  playlistId,
  onChange,
}: {
  slot: MediaSlot;
  playlistId?: string | null;
  onChange: (url: string | null) => void;
}): ImageSlotUploadControls {
  const input = useRef<HTMLInputElement>(null);
  const [file, setFile] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");

  const choose = () => {
    setError("");
    input.current?.click();
  };

  const picked = (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.target.files?.[0] ?? null;
    // Reset the picker, so that picking the same file again still counts.
    event.target.value = "";
    if (!chosen) return;
    const problem = imageFileProblem(chosen);
    if (problem) setError(problem);
    else setFile(chosen);
  };

  const confirm = async (crop: CropRect) => {
    if (!file || busy) return;
    setBusy(true);
    setError("");
    const result = await uploadSlotImage(slot, file, crop, playlistId);
    setBusy(false);
    if (!result.ok) return setError(result.message);
    setFile(null);
    onChange(result.url);
  };

  const remove = async () => {
    if (busy) return;
    setBusy(true);
    setError("");
    const result = await removeSlotImage(slot, playlistId);
    setBusy(false);
    if (result.ok) onChange(null);
    else setError(result.message);
  };

  const elements = (
    <>
      <input ref={input} type="file" hidden accept={acceptedImageTypes.join(",")} onChange={picked} data-testid={`${slot}-file-input`} />
      {file && (
        <ImageCropDialog
          file={file}
          slot={slot}
          busy={busy}
          error={error || null}
          onCancel={() => {
            setFile(null);
            setError("");
          }}
          onConfirm={(crop) => void confirm(crop)}
        />
      )}
    </>
  );

  return { choose, remove: () => void remove(), busy, error: file ? "" : error, elements };
}
