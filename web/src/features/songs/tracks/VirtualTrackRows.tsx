// The rows of a song list drawn from the main scrolling area: only the rows in view (and a
// few either side) exist, each of a fixed height. Arrow keys move the focus between rows and
// scroll the next one in; the focused row stays drawn while it is scrolled away.
import { defaultRangeExtractor, observeElementRect, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type ReactNode } from "react";

export const trackRowHeight = 56;
const overscan = 8;

/** The element that scrolls the list: the nearest scrolling ancestor; without layout, the page's main area. */
export function scrollParentOf(element: HTMLElement): HTMLElement {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  const main = element.closest("main");
  if (main) return main;
  return document.scrollingElement instanceof HTMLElement ? document.scrollingElement : document.documentElement;
}

/**
 * The area that scrolls a virtual list drawn at `list`, and where the list begins inside it
 * (what stands above the list may grow, so it is measured again as the area's children resize).
 */
export function useScrollArea(list: HTMLElement | null): { scrollElement: HTMLElement | null; scrollMargin: number } {
  const [scrollElement, setScrollElement] = useState<HTMLElement | null>(null);
  const [scrollMargin, setScrollMargin] = useState(0);

  useLayoutEffect(() => {
    if (list) setScrollElement(scrollParentOf(list));
  }, [list]);

  useLayoutEffect(() => {
    if (!list || !scrollElement) return;
    const measure = () => {
      const top = list.getBoundingClientRect().top - scrollElement.getBoundingClientRect().top + scrollElement.scrollTop;
      setScrollMargin((previous) => (Math.abs(top - previous) >= 1 ? top : previous));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(scrollElement);
    for (const child of Array.from(scrollElement.children)) observer.observe(child);
    return () => observer.disconnect();
  }, [list, scrollElement]);

  return { scrollElement, scrollMargin };
}

export interface VirtualTrackRowsProps {
  count: number;
  /** Draws the row at a display position. */
  renderRow: (position: number) => ReactNode;
  /** A key per display position. */
  rowKey: (position: number) => string;
  className?: string;
  style?: CSSProperties;
}

export function VirtualTrackRows({ count, renderRow, rowKey, className, style }: VirtualTrackRowsProps) {
  const bodyRef = useRef<HTMLDivElement | null>(null);
  const [body, setBody] = useState<HTMLDivElement | null>(null);
  const { scrollElement, scrollMargin } = useScrollArea(body);
  const attachBody = useCallback((node: HTMLDivElement | null) => {
    bodyRef.current = node;
    setBody(node);
  }, []);
  const focused = useRef<number | null>(null);
  const [pendingFocus, setPendingFocus] = useState<number | null>(null);


  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range);
    const kept = focused.current;
    if (kept !== null && kept < range.count && !indexes.includes(kept)) {
      indexes.push(kept);
      indexes.sort((a, b) => a - b);
    }
    return indexes;
  }, []);

  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollElement,
    estimateSize: () => trackRowHeight,
    overscan,
    scrollMargin,
    rangeExtractor,
    getItemKey: rowKey,
    // Without layout (a page not yet laid out) the area counts as one window high.
    observeElementRect: (instance, notify) =>
      observeElementRect(instance, (rect) => notify(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight || 800 })),
  });

  const items = virtualizer.getVirtualItems();
  useEffect(() => {
    if (pendingFocus === null) return;
    const row = bodyRef.current?.querySelector<HTMLElement>(`[data-row-position="${pendingFocus}"] [role="row"]`);
    if (row) {
      row.focus({ preventScroll: true });
      setPendingFocus(null);
    }
  }, [pendingFocus, items]);

  const moveFocus = (event: KeyboardEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    if (target.getAttribute("role") !== "row") return;
    const from = Number(target.closest<HTMLElement>("[data-row-position]")?.dataset.rowPosition);
    if (!Number.isInteger(from)) return;
    const steps: Record<string, number> = { ArrowDown: from + 1, ArrowUp: from - 1, Home: 0, End: count - 1 };
    const to = steps[event.key];
    if (to === undefined || to < 0 || to >= count || to === from) return;
    event.preventDefault();
    focused.current = to;
    virtualizer.scrollToIndex(to, { align: "auto" });
    setPendingFocus(to);
  };

  return (
    <div
      ref={attachBody}
      role="rowgroup"
      className={className}
      style={{ ...style, position: "relative", height: virtualizer.getTotalSize() }}
      onKeyDown={moveFocus}
      onFocus={(event) => {
        const position = Number((event.target as HTMLElement).closest<HTMLElement>("[data-row-position]")?.dataset.rowPosition);
        focused.current = Number.isInteger(position) ? position : null;
      }}
    >
      {items.map((item) => (
        <div
          key={item.key}
          data-row-position={item.index}
          style={{ position: "absolute", top: 0, left: 0, right: 0, height: trackRowHeight, transform: `translateY(${item.start - scrollMargin}px)` }}
        >
          {renderRow(item.index)}
        </div>
      ))}
    </div>
  );
}
