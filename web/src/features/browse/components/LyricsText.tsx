// A song's plain lyrics on its screen. Only the lines near the view exist: lyrics of thousands
// of lines laid out whole held the page for a second or more.
import { observeElementRect, useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useMemo, useState } from "react";
import { useScrollArea } from "@/features/songs";

/** One line as drawn (1.125rem text, relaxed leading); wrapped lines are measured. */
const lineEstimatePx = 29;
const overscan = 10;

export function LyricsText({ text }: { text: string }) {
  const lines = useMemo(() => text.split(/\r?\n/), [text]);
  const [body, setBody] = useState<HTMLDivElement | null>(null);
  const attachBody = useCallback((node: HTMLDivElement | null) => setBody(node), []);
  const { scrollElement, scrollMargin } = useScrollArea(body);
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scrollElement,
    estimateSize: () => lineEstimatePx,
    overscan,
    scrollMargin,
    // Until the area is laid out it counts as one window high, so the first lines are drawn at once.
    initialRect: { width: 0, height: window.innerHeight || 800 },
    observeElementRect: (instance, notify) =>
      observeElementRect(instance, (rect) => notify(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight || 800 })),
    // Unlaid-out lines (hidden, or no layout at all) keep the estimate rather than a height of 0.
    measureElement: (element) => (element instanceof HTMLElement && element.offsetHeight > 0 ? element.offsetHeight : lineEstimatePx),
  });

  return (
    <div ref={attachBody} className="relative text-lg leading-relaxed text-textBase" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => (
        <p
          key={item.key}
          ref={virtualizer.measureElement}
          data-index={item.index}
          className="absolute inset-x-0 min-h-[1.625em] whitespace-pre-wrap break-words"
          style={{ top: item.start - scrollMargin }}
        >
          {lines[item.index]}
        </p>
      ))}
    </div>
  );
}
