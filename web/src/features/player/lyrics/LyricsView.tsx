// The lyrics of one track. Synced lyrics highlight the line being sung, keep it in view and
// let the user jump to a line; the user's own scrolling pauses that for a few seconds.
import { useReducedMotion } from "framer-motion";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { loadSyncedLyrics } from "../api/syncedLyrics";
import type { LyricLine } from "@/api/contracts";
import { cn } from "@/design";
import { playbackCommands } from "../playbackCommands";
import { usePlaybackProgress } from "../playbackState";
import { isJamControlDenied, usePlayerStore } from "../playerStore";


type LoadState = { status: "loading" } | { status: "ready"; synced: boolean; lines: LyricLine[] } | { status: "unavailable" };

/** A line lights up this long before its time. */
export const lyricLeadMs = 250;
/** How long the user's own scrolling holds the automatic scrolling back. */
export const lyricScrollPauseMs = 3000;

/** The last line that has started by `timeMs` (lines without a time never have), or -1. */
export function findActiveLyricLine(lines: readonly LyricLine[], timeMs: number): number {
  let low = 0;
  let high = lines.length - 1;
  let result = -1;
  while (low <= high) {
    const mid = Math.floor((low + high) / 2);
    const at = lines[mid]!.timeMs;
    if (at !== null && at <= timeMs) {
      result = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return result;
}

function useLyrics(trackId: string, onAvailability?: (available: boolean) => void): LoadState {
  const [state, setState] = useState<LoadState & { trackId: string }>({ status: "loading", trackId });
  const report = useRef(onAvailability);
  useEffect(() => {
    report.current = onAvailability;
  }, [onAvailability]);

  useEffect(() => {
    let current = true;
    setState({ status: "loading", trackId });
    const settle = (next: LoadState) => {
      if (!current) return;
      setState({ ...next, trackId });
      report.current?.(next.status === "ready" && next.lines.length > 0);
    };
    loadSyncedLyrics(trackId).then(
      (answer) => settle(answer.ok ? { status: "ready", synced: answer.synced, lines: answer.lines } : { status: "unavailable" }),
      () => settle({ status: "unavailable" }),
    );
    return () => {
      current = false;
    };
  }, [trackId]);

  // A render between a change of track and the effect above shows the new track loading.
  return state.trackId === trackId ? state : { status: "loading" };
}

export function LyricsView({ trackId, onAvailability }: { trackId: string; onAvailability?: (available: boolean) => void }) {
  const state = useLyrics(trackId, onAvailability);
  const reduceMotion = useReducedMotion() ?? false;
  const { progressMs } = usePlaybackProgress();
  const canSeek = usePlayerStore((s) => s.nowPlaying !== null && s.status !== "loading" && !isJamControlDenied(s));

  const containerRef = useRef<HTMLDivElement>(null);
  const lineRefs = useRef<(HTMLElement | null)[]>([]);
  const scrolledBefore = useRef(false);
  const pausedUntil = useRef(0);
  const resumeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [resumeCount, setResumeCount] = useState(0);

  const ready = state.status === "ready" ? state : null;
  const synced = ready?.synced ?? false;
  const lines = ready?.lines ?? [];
  const active = synced ? findActiveLyricLine(lines, progressMs + lyricLeadMs) : -1;

  useEffect(() => {
    scrolledBefore.current = false;
  }, [trackId]);

  useEffect(() => () => clearTimeout(resumeTimer.current), []);

  useLayoutEffect(() => {
    const container = containerRef.current;
    if (!synced || !container || Date.now() < pausedUntil.current) return;
    const line = active >= 0 ? lineRefs.current[active] : null;
    const top = line ? Math.max(0, line.offsetTop - container.clientHeight / 3) : 0;
    const behavior: ScrollBehavior = !scrolledBefore.current || reduceMotion ? "auto" : "smooth";
    scrolledBefore.current = true;
    if (typeof container.scrollTo === "function") container.scrollTo({ top, behavior });
    else container.scrollTop = top;
  }, [active, synced, reduceMotion, resumeCount]);

  const pauseAutoScroll = useCallback(() => {
    pausedUntil.current = Date.now() + lyricScrollPauseMs;
    clearTimeout(resumeTimer.current);
    resumeTimer.current = setTimeout(() => {
      pausedUntil.current = 0;
      setResumeCount((count) => count + 1);
    }, lyricScrollPauseMs);
  }, []);

  const seekTo = (timeMs: number | null) => {
    if (timeMs === null) return;
    clearTimeout(resumeTimer.current);
    pausedUntil.current = 0;
    setResumeCount((count) => count + 1);
    playbackCommands.seek(timeMs);
  };

  if (!ready) {
    const loading = state.status === "loading";
    return (
      <div role="status" className="grid h-full min-h-40 place-items-center text-lg font-semibold text-textMuted">
        <span className={cn(loading && !reduceMotion && "animate-pulse")}>{loading ? "Loading lyrics…" : "Lyrics unavailable"}</span>
      </div>
    );
  }

  const asButtons = synced && canSeek;
  return (
    <div
      ref={containerRef}
      role="region"
      aria-label="Lyrics"
      tabIndex={asButtons ? undefined : 0}
      onWheel={pauseAutoScroll}
      onTouchMove={pauseAutoScroll}
      onKeyDown={pauseAutoScroll}
      className="focus-ring scrollbar-none relative h-full overflow-y-auto [mask-image:linear-gradient(to_bottom,transparent,black_12%,black_88%,transparent)]"
    >
      <div className={cn("flex flex-col gap-4 px-2 text-2xl font-bold leading-snug", synced ? "py-[30vh]" : "py-6")}>
        {lines.map((line, index) => {
          const className = cn(
            "block w-full text-left",
            !reduceMotion && "transition-colors duration-300",
            !synced
              ? "text-white/85"
              : index === active
                ? "text-white"
                : // Lines still to come stay readable (3:1 as large text) on the artwork's colour.
                  cn(index < active ? "text-white/60" : "text-white/50", "hover:text-white/80"),
          );
          const ref = (element: HTMLElement | null) => {
            lineRefs.current[index] = element;
          };
          const current = index === active ? "true" : undefined;
          return asButtons ? (
            <button key={index} ref={ref} type="button" aria-current={current} onClick={() => seekTo(line.timeMs)} className={cn(className, "focus-ring rounded-md")}>
              {line.text}
            </button>
          ) : (
            <p key={index} ref={ref} aria-current={current} className={className}>
              {line.text}
            </p>
          );
        })}
      </div>
    </div>
  );
}
