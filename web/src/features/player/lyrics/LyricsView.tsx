// The lyrics of one track. Synced lyrics highlight the line being sung, keep it in view and
// let the user jump to a line; the user's own scrolling pauses that for a few seconds.
// Only the lines in view (and a few either side) are drawn: a song's thousands of lines
// drawn whole, and drawn again with every tick of the progress, would stall the page.
import { defaultRangeExtractor, observeElementRect, useVirtualizer, type Range } from "@tanstack/react-virtual";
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

/** A line of one row as drawn (1.5rem text, snug leading); wrapped lines are measured. */
const lineEstimatePx = 33;
const lineGapPx = 16;
const overscan = 6;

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

  const containerRef = useRef<HTMLDivElement | null>(null);
  const [container, setContainer] = useState<HTMLDivElement | null>(null);
  const attachContainer = useCallback((node: HTMLDivElement | null) => {
    containerRef.current = node;
    setContainer(node);
  }, []);
  const lineRefs = useRef<(HTMLElement | null)[]>([]);
  const focusedLine = useRef<number | null>(null);
  const scrolledBefore = useRef(false);
  const scrolledFor = useRef<{ active: number; resumeCount: number } | null>(null);
  const pausedUntil = useRef(0);
  const resumeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [resumeCount, setResumeCount] = useState(0);

  const ready = state.status === "ready" ? state : null;
  const synced = ready?.synced ?? false;
  const lines = ready?.lines ?? [];
  const active = synced ? findActiveLyricLine(lines, progressMs + lyricLeadMs) : -1;
  // The active line (read by the automatic scrolling) and the focused one stay drawn wherever they are.
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      for (const kept of [active, focusedLine.current]) {
        if (kept !== null && kept >= 0 && kept < range.count && !indexes.includes(kept)) indexes.push(kept);
      }
      return indexes.sort((a, b) => a - b);
    },
    [active],
  );
  // Where the first line starts in the region: below 30 % of the window's height for synced lyrics.
  const padPx = synced ? Math.round((window.innerHeight || 800) * 0.3) : 24;
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => container,
    estimateSize: () => lineEstimatePx,
    gap: lineGapPx,
    overscan,
    scrollMargin: padPx,
    rangeExtractor,
    // Until the region is laid out it counts as one window high, so the first lines are drawn at once.
    initialRect: { width: 0, height: window.innerHeight || 800 },
    observeElementRect: (instance, notify) =>
      observeElementRect(instance, (rect) => notify(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight || 800 })),
    // Unlaid-out lines (hidden, or no layout at all) keep the estimate rather than a height of 0.
    measureElement: (element) => (element instanceof HTMLElement && element.offsetHeight > 0 ? element.offsetHeight : lineEstimatePx),
  });

  useEffect(() => {
    scrolledBefore.current = false;
    scrolledFor.current = null;
  }, [trackId]);

  useEffect(() => () => clearTimeout(resumeTimer.current), []);

  // Keeps the sung line a third of the way down; before the first line, the first line waits
  // there. It runs once the line list holds the region (that first writes back the place it holds,
  // the top, which left a small region such as the full-screen view's card showing only its
  // padding until the next line), on every change of line and whenever the region's height
  // changes, so the region never stands without its line in view.
  const regionHeight = virtualizer.scrollRect?.height ?? 0;
  useLayoutEffect(() => {
    if (!synced || !container || lines.length === 0 || Date.now() < pausedUntil.current) return;
    const target = Math.max(active, 0);
    const line = lineRefs.current[target];
    const lineTop = line ? line.offsetTop : (virtualizer.measurementsCache[target]?.start ?? 0);
    const top = Math.max(0, lineTop - container.clientHeight / 3);
    // Asked again for the same line, the region is left alone while it shows the line.
    const placed = scrolledFor.current;
    scrolledFor.current = { active, resumeCount };
    const inView = lineTop >= container.scrollTop && lineTop + (line?.offsetHeight ?? lineEstimatePx) <= container.scrollTop + container.clientHeight;
    if (placed?.active === active && placed.resumeCount === resumeCount && inView) return;
    const behavior: ScrollBehavior = !scrolledBefore.current || reduceMotion ? "auto" : "smooth";
    scrolledBefore.current = true;
    if (typeof container.scrollTo === "function") container.scrollTo({ top, behavior });
    else container.scrollTop = top;
  }, [active, synced, lines.length, reduceMotion, resumeCount, virtualizer, container, regionHeight]);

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
      ref={attachContainer}
      role="region"
      aria-label="Lyrics"
      tabIndex={asButtons ? undefined : 0}
      onWheel={pauseAutoScroll}
      onTouchMove={pauseAutoScroll}
      onKeyDown={pauseAutoScroll}
      onFocus={(event) => {
        const index = Number((event.target as HTMLElement).dataset.index);
        focusedLine.current = Number.isInteger(index) ? index : null;
      }}
      className="focus-ring scrollbar-none relative h-full overflow-y-auto [mask-image:linear-gradient(to_bottom,transparent,black_12%,black_88%,transparent)]"
    >
      <div className="relative text-2xl font-bold leading-snug" style={{ height: virtualizer.getTotalSize() + 2 * padPx }}>
        {virtualizer.getVirtualItems().map((item) => {
          const index = item.index;
          const line = lines[index]!;
          const className = cn(
            "absolute inset-x-2 block text-left",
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
            virtualizer.measureElement(element);
          };
          const current = index === active ? "true" : undefined;
          const style = { top: item.start };
          return asButtons ? (
            <button key={item.key} ref={ref} data-index={index} type="button" aria-current={current} onClick={() => seekTo(line.timeMs)} className={cn(className, "focus-ring rounded-md")} style={style}>
              {line.text}
            </button>
          ) : (
            <p key={item.key} ref={ref} data-index={index} aria-current={current} className={className} style={style}>
              {line.text}
            </p>
          );
        })}
      </div>
    </div>
  );
}
