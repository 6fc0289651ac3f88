// The transport buttons shared by the player bar and the now-playing view.
import { motion, useReducedMotion } from "framer-motion";
import { Sparkles } from "lucide-react";
import { useEffect, useState } from "react";
import { cn, NextIcon, PauseIcon, PlayIcon, PreviousIcon, RepeatIcon, RepeatOneIcon, ShuffleIcon, Tooltip } from "@/design";
import type { RepeatMode, ShuffleMode } from "@/api/contracts";
import { useAudioEngine } from "../AudioProvider";
import { playbackCommands } from "../playbackCommands";
import { usePlaybackState } from "../playbackState";

/** The spinner shows only once the busy state has lasted this long. */
export const spinnerDelayMs = 300;

export const shuffleLabels: Record<ShuffleMode, string> = { off: "Enable shuffle", normal: "Enable smart shuffle", smart: "Disable shuffle" };
export const repeatLabels: Record<RepeatMode, string> = { off: "Enable repeat", context: "Enable repeat one", track: "Disable repeat" };

export const controlButton =
  "relative grid size-8 place-items-center rounded-full text-textMuted outline-none transition-colors hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand disabled:pointer-events-none disabled:opacity-40";

/** True once `busy` has held for the spinner delay; false again as soon as it ends. */
export function useDelayedBusy(busy: boolean, delayMs = spinnerDelayMs): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    setShown(false);
    if (!busy) return;
    const timer = setTimeout(() => setShown(true), delayMs);
    return () => clearTimeout(timer);
  }, [busy, delayMs]);
  return busy && shown;
}

function PlayPauseButton({ disabled }: { disabled: boolean }) {
  const { isPlaying, status, remote } = usePlaybackState();
  const engine = useAudioEngine();
  const reduceMotion = useReducedMotion();
  const busy = isPlaying && (status === "loading" || status === "stalled");
  const spinning = useDelayedBusy(busy);
  const label = isPlaying ? "Pause" : "Play";

  const press = async () => {
    // Inside the click, so the browser lets the audio context start.
    if (!isPlaying && !remote) await engine.ensureContext().catch(() => undefined);
    playbackCommands.togglePlayback();
  };

  return (
    <Tooltip content={label}>
      <motion.button
        type="button"
        aria-label={label}
        aria-busy={busy || undefined}
        disabled={disabled}
        onClick={() => void press()}
        whileHover={reduceMotion ? undefined : { scale: 1.07 }}
        whileTap={reduceMotion ? undefined : { scale: 0.93 }}
        transition={{ type: "spring", stiffness: 420, damping: 26 }}
        className="grid size-9 place-items-center rounded-full bg-textBright text-base outline-none focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-base disabled:opacity-40"
      >
        {spinning ? (
          <span
            role="progressbar"
            aria-label="Loading"
            className="size-4 animate-spin rounded-full border-2 border-base/30 border-t-base [animation-duration:0.75s] motion-reduce:animate-none"
          />
        ) : isPlaying ? (
          <PauseIcon className="size-4" />
        ) : (
          <PlayIcon className="size-4" />
        )}
      </motion.button>
    </Tooltip>
  );
}

export function PlayerControls({ className }: { className?: string }) {
  const { nowPlaying, canControl, shuffle, repeatMode } = usePlaybackState();
  const disabled = !nowPlaying || !canControl;
  const shuffleLabel = shuffleLabels[shuffle];
  const repeatLabel = repeatLabels[repeatMode];
  return (
    <div className={cn("flex items-center justify-center gap-4", className)}>
      <Tooltip content={shuffleLabel}>
        <button
          type="button"
          aria-label={shuffleLabel}
          aria-pressed={shuffle !== "off"}
          disabled={disabled}
          onClick={() => playbackCommands.toggleShuffle()}
          className={cn(controlButton, shuffle !== "off" && "text-brand hover:text-brand")}
        >
          <ShuffleIcon active={shuffle !== "off"} className="size-4" />
          {shuffle !== "off" && <span aria-hidden className="absolute -bottom-0.5 left-1/2 size-1 -translate-x-1/2 rounded-full bg-brand" />}
          {shuffle === "smart" && (
            <Sparkles data-testid="smart-shuffle-badge" aria-hidden className="absolute -right-0.5 -top-0.5 size-3 animate-pulse text-brand motion-reduce:animate-none" />
          )}
        </button>
      </Tooltip>
      <Tooltip content="Previous">
        <button type="button" aria-label="Previous track" disabled={disabled} onClick={() => playbackCommands.previous()} className={controlButton}>
          <PreviousIcon className="size-4" />
        </button>
      </Tooltip>
      <PlayPauseButton disabled={disabled} />
      <Tooltip content="Next">
        <button type="button" aria-label="Next track" disabled={disabled} onClick={() => playbackCommands.next()} className={controlButton}>
          <NextIcon className="size-4" />
        </button>
      </Tooltip>
      <Tooltip content={repeatLabel}>
        <button
          type="button"
          aria-label={repeatLabel}
          aria-pressed={repeatMode !== "off"}
          disabled={disabled}
          onClick={() => playbackCommands.cycleRepeatMode()}
          className={cn(controlButton, repeatMode !== "off" && "text-brand hover:text-brand")}
        >
          {repeatMode === "track" ? <RepeatOneIcon className="size-4" /> : <RepeatIcon active={repeatMode !== "off"} className="size-4" />}
          {repeatMode !== "off" && <span aria-hidden className="absolute -bottom-0.5 left-1/2 size-1 -translate-x-1/2 rounded-full bg-brand" />}
        </button>
      </Tooltip>
    </div>
  );
}
