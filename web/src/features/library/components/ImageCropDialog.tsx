import { Loader2, Minus, Plus } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type WheelEvent } from "react";
import type { MediaSlot } from "@/api";
import { cn, Modal } from "@/design";
import {
  clampCentre,
  clampZoom,
  cropRect,
  displayScale,
  isCropTooSmall,
  maxZoom,
  minZoom,
  moveCentre,
  visibleSize,
  wheelZoom,
  type Size,
} from "../cropMath";
import { imageUploadSlots, type CropRect } from "../imageUpload";

const narrowFrameMaxPx = 340;
const keyStepPx = 10;
const shiftKeyStepPx = 40;

export const cropTooSmallMessage = "Too little of the image is left. Zoom out or choose a larger image.";
export const cropUnreadableMessage = "This file can't be shown. Choose a JPEG, PNG, WebP, GIF or AVIF image.";

/** A local address for the picked file while the dialog shows it. */
function useObjectUrl(file: Blob): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (typeof URL.createObjectURL !== "function") return;
    const made = URL.createObjectURL(file);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [file]);
  return url;
}

/** Frames a picked image for a slot: drag, arrow keys, wheel, slider and buttons; confirms the kept part. */
export function ImageCropDialog({
  file,
  slot,
  busy,
  error,
  onCancel,
  onConfirm,
}: {
  file: Blob;
  slot: MediaSlot;
  busy: boolean;
  error: string | null;
  onCancel: () => void;
  onConfirm: (crop: CropRect) => void;
}) {
  const slotInfo = imageUploadSlots[slot];
  const wide = slotInfo.width >= slotInfo.height * 1.5;
  const url = useObjectUrl(file);
  const boxRef = useRef<HTMLDivElement>(null);
  const [boxWidth, setBoxWidth] = useState(wide ? 592 : narrowFrameMaxPx);
  const [image, setImage] = useState<Size | null>(null);
  const [unreadable, setUnreadable] = useState(false);
  const [zoom, setZoom] = useState(1);
  const [centre, setCentre] = useState({ x: 0.5, y: 0.5 });
  const drag = useRef<{ x: number; y: number } | null>(null);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const measure = () => {
      if (box.clientWidth > 0) setBoxWidth(box.clientWidth);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, []);

  const frameWidth = wide ? boxWidth : Math.min(narrowFrameMaxPx, boxWidth);
  const frame: Size = { width: frameWidth, height: (frameWidth * slotInfo.height) / slotInfo.width };
  const visible = image ? visibleSize(frame, image, zoom) : { width: 1, height: 1 };
  const tooSmall = image !== null && isCropTooSmall(visible, image);
  const shownCentre = clampCentre(centre, visible);
  const message = unreadable ? cropUnreadableMessage : tooSmall ? cropTooSmallMessage : error;
  const canSave = image !== null && !unreadable && !tooSmall && !busy;

  const zoomTo = (next: number) => setZoom(clampZoom(next));
  const moveBy = (dx: number, dy: number) => {
    if (image) setCentre((current) => moveCentre(clampCentre(current, visible), { x: dx, y: dy }, frame, image, zoom));
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const step = event.shiftKey ? shiftKeyStepPx : keyStepPx;
    // The arrows move the visible part, so the image moves the other way under the frame.
    const moves: Record<string, [number, number]> = { ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
    const move = moves[event.key];
    if (move) moveBy(...move);
    else if (event.key === "+" || event.key === "=") zoomTo(zoom * 1.1);
    else if (event.key === "-") zoomTo(zoom / 1.1);
    else return;
    event.preventDefault();
  };

  const onPointerDown = (event: PointerEvent) => {
    drag.current = { x: event.clientX, y: event.clientY };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent) => {
    if (!drag.current) return;
    const dx = event.clientX - drag.current.x;
    const dy = event.clientY - drag.current.y;
    drag.current = { x: event.clientX, y: event.clientY };
    moveBy(dx, dy);
  };
  const endDrag = () => {
    drag.current = null;
  };
  const onWheel = (event: WheelEvent) => zoomTo(wheelZoom(zoom, event.deltaY));

  const scale = image ? displayScale(frame, image, zoom) : 1;
  const imageStyle = image
    ? {
        width: image.width * scale,
        height: image.height * scale,
        left: frame.width / 2 - shownCentre.x * image.width * scale,
        top: frame.height / 2 - shownCentre.y * image.height * scale,
      }
    : { visibility: "hidden" as const };

  return (
    <Modal isOpen onClose={busy ? () => {} : onCancel} label={`Crop ${slotInfo.label.toLowerCase()}`} className={wide ? "max-w-[40rem]" : undefined}>
      <h2 className="text-xl font-bold">{slotInfo.label}</h2>
      <p className="mt-1 text-sm text-textMuted">Drag to frame it. Zoom with the slider, the wheel or + and −.</p>
      <div ref={boxRef} className="mt-5 flex w-full justify-center">
        <div
          role="group"
          tabIndex={0}
          data-autofocus
          aria-label="Image framing. Use the arrow keys to move it and plus or minus to zoom."
          onKeyDown={onKeyDown}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={endDrag}
          onPointerCancel={endDrag}
          onWheel={onWheel}
          style={{ width: frame.width, height: frame.height }}
          className={cn(
            "focus-ring relative shrink-0 cursor-grab touch-none select-none overflow-hidden bg-[#000]/40 active:cursor-grabbing",
            slot === "avatar" ? "rounded-full" : "rounded-xl",
          )}
        >
          {url && (
            <img
              src={url}
              alt=""
              draggable={false}
              onLoad={(event) => {
                const { naturalWidth, naturalHeight } = event.currentTarget;
                if (naturalWidth > 0 && naturalHeight > 0) setImage({ width: naturalWidth, height: naturalHeight });
                else setUnreadable(true);
              }}
              onError={() => setUnreadable(true)}
              className="pointer-events-none absolute max-w-none"
              style={imageStyle}
            />
          )}
        </div>
      </div>
      <div className="mt-5 flex items-center gap-3">
        <button type="button" aria-label="Zoom out" onClick={() => zoomTo(zoom / 1.2)} className="focus-ring rounded-full p-2 hover:bg-highlight">
          <Minus aria-hidden size={16} />
        </button>
        <input
          type="range"
          aria-label="Zoom"
          min={minZoom}
          max={maxZoom}
          step={0.01}
          value={zoom}
          onChange={(event) => zoomTo(Number(event.target.value))}
          className="flex-1 accent-[var(--color-accent,currentColor)]"
        />
        <button type="button" aria-label="Zoom in" onClick={() => zoomTo(zoom * 1.2)} className="focus-ring rounded-full p-2 hover:bg-highlight">
          <Plus aria-hidden size={16} />
        </button>
      </div>
      <p role="alert" className="mt-3 min-h-5 text-sm text-red-400">
        {message}
      </p>
      <div className="mt-4 flex justify-end gap-3">
        <button type="button" onClick={onCancel} disabled={busy} className="focus-ring rounded-full px-5 py-2 font-semibold text-textMuted hover:text-textBase disabled:opacity-50">
          Cancel
        </button>
        <button
          type="button"
          disabled={!canSave}
          onClick={() => onConfirm(cropRect(shownCentre, visible))}
          className="focus-ring inline-flex items-center gap-2 rounded-full bg-brand px-6 py-2 font-bold text-black disabled:opacity-50"
        >
          {busy && <Loader2 aria-hidden size={16} className="animate-spin motion-reduce:animate-none" />}
          {busy ? "Saving" : "Save"}
        </button>
      </div>
    </Modal>
  );
}
