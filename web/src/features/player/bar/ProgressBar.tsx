// The seek bar: played and buffered parts, the two time labels and a range input. A drag
// holds the store's progress reports off (scrubbing) and seeks once, when it is committed:
// on release, on key-up, or on cancel, lost capture and blur.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { cn } from "@/design";
import { playbackCommands } from "../playbackCommands";
import { usePlaybackProgress, usePlaybackState } from "../playbackState";
import { usePlayerStore } from "../playerStore";
import { clampPercent, formatDuration } from "./format";

const scrubKeys = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

export function ProgressBar({ remaining = false, className }: { remaining?: boolean; className?: string }) {
  const { nowPlaying, canControl, remote } = usePlaybackState();
  const { progressMs, bufferedMs, durationMs } = usePlaybackProgress();
  const [dragValue, setDragValue] = useState<number | null>(null);
  const dragging = useRef(false);
  const lastDragged = useRef<number | null>(null);
  const scale = durationMs > 0 ? durationMs : 1;
  const disabled = !nowPlaying || !canControl || durationMs <= 0;
  const position = Math.min(scale, Math.max(0, dragValue ?? progressMs));

  // Read in handlers and clean-ups without re-binding them on every progress report.
  const latest = useRef({ progressMs, scale, remote });
  latest.current = { progressMs, scale, remote };

  const begin = () => {
    if (dragging.current) return;
    dragging.current = true;
    lastDragged.current = null;
    if (!latest.current.remote) usePlayerStore.getState().beginScrub();
  };

  const commit = (value: number) => {
    if (!dragging.current) return;
    dragging.current = false;
    lastDragged.current = null;
    setDragValue(null);
    const target = Math.min(latest.current.scale, Math.max(0, Number.isFinite(value) ? value : latest.current.progressMs));
    if (latest.current.remote) playbackCommands.seek(target);
    else usePlayerStore.getState().endScrub(target);
  };

  const abandon = () => commit(lastDragged.current ?? latest.current.progressMs);

  // A new track drops the drag; an open local scrub ends where the store now is, so the old
  // track's dragged value is never sought in the new one. Likewise when the bar goes away.
  const trackId = nowPlaying?.id ?? null;
  useEffect(() => {
    return () => {
      setDragValue(null);
      lastDragged.current = null;
      if (!dragging.current) return;
      dragging.current = false;
      if (!latest.current.remote) usePlayerStore.getState().endScrub(usePlayerStore.getState().progress);
    };
  }, [trackId]);

  const onPointerDown = (event: PointerEvent<HTMLInputElement>) => {
    if (event.button !== 0 || disabled) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    begin();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (scrubKeys.has(event.key)) begin();
  };

  const onKeyUp = (event: KeyboardEvent<HTMLInputElement>) => {
    if (scrubKeys.has(event.key)) commit(Number(event.currentTarget.value));
  };

  const played = clampPercent((position / scale) * 100);
  const buffered = clampPercent((bufferedMs / scale) * 100);
  const right = remaining ? `-${formatDuration(Math.max(0, durationMs - position))}` : formatDuration(durationMs);

  return (
    <div className={cn("flex w-full items-center gap-2 text-[11px] tabular-nums text-textMuted", className)}>
      <span className="min-w-10 text-right">{formatDuration(position)}</span>
      <div className={cn("group/seek relative h-4 flex-1", disabled && "opacity-60")} data-dragging={dragValue !== null || undefined}>
        <div aria-hidden className="absolute inset-x-0 top-1/2 h-1 -translate-y-1/2 overflow-hidden rounded-full bg-white/15">
          <div className="absolute inset-y-0 left-0 bg-white/25" style={{ width: `${buffered}%` }} />
          <div
            className={cn("absolute inset-y-0 left-0 rounded-full", disabled ? "bg-textMuted" : "bg-textBright group-hover/seek:bg-brand")}
            style={{ width: `${played}%` }}
          />
        </div>
        <span
          aria-hidden
          className={cn(
            "pointer-events-none absolute top-1/2 size-3 -translate-x-1/2 -translate-y-1/2 rounded-full bg-textBright opacity-0 shadow",
            !disabled && "group-hover/seek:opacity-100 group-has-[:focus-visible]/seek:opacity-100 group-data-[dragging]/seek:opacity-100",
          )}
          style={{ left: `${played}%` }}
        />
        <input
          type="range"
          aria-label="Seek"
          aria-valuetext={formatDuration(position)}
          min={0}
          max={scale}
          step={250}
          value={position}
          disabled={disabled}
          onPointerDown={onPointerDown}
          onPointerUp={(event) => commit(Number(event.currentTarget.value))}
          onPointerCancel={abandon}
          onLostPointerCapture={abandon}
          onBlur={abandon}
          onKeyDown={onKeyDown}
          onKeyUp={onKeyUp}
          onChange={(event) => {
            begin();
            const value = Number(event.currentTarget.value);
            lastDragged.current = value;
            setDragValue(value);
          }}
          className="absolute inset-0 h-full w-full cursor-pointer opacity-0 disabled:cursor-not-allowed"
        />
      </div>
      <span className="min-w-10">{right}</span>
    </div>
  );
}
