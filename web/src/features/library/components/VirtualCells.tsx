// The entries of a library list or card grid drawn from their scrolling area: only the rows in
// view (and a few either side) exist, so a library of thousands of playlists costs what a
// screenful does. Rows are measured as they are drawn; the focused entry, and any the caller
// names (the one being dragged), stay drawn while they are scrolled away.
import { defaultRangeExtractor, observeElementRect, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { useScrollArea } from "@/features/songs";

const overscan = 6;

/** What the caller puts on the list item of a cell: its place, and the row's measuring ref. */
export interface CellPlacement {
  style: CSSProperties;
  ref: ((node: HTMLElement | null) => void) | undefined;
  "data-index": number;
  "data-cell-index": number;
}

export interface VirtualCellsProps<T> {
  items: readonly T[];
  itemKey: (item: T) => string;
  /** Draws one entry as a list item carrying `cell`'s style, ref and data-index. */
  renderItem: (item: T, index: number, cell: CellPlacement) => ReactNode;
  /** Columns of at least this width fill the row (a card grid); without it, one column. */
  minColumnWidth?: number;
  gap?: number;
  /** The expected height of a row for a column width, until the row is measured. */
  estimateRowHeight: (columnWidth: number) => number;
  /** Entries kept drawn wherever the list is scrolled, by key. */
  keepKeys?: readonly string[];
  className?: string;
  "aria-label"?: string;
}

function useWidth(element: HTMLElement | null): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    if (!element) return;
    setWidth(element.getBoundingClientRect().width);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry?.contentRect.width ?? 0));
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

export function VirtualCells<T>({
  items,
  itemKey,
  renderItem,
  minColumnWidth,
  gap = 0,
  estimateRowHeight,
  keepKeys = [],
  className,
  "aria-label": ariaLabel,
}: VirtualCellsProps<T>) {
  const [list, setList] = useState<HTMLUListElement | null>(null);
  const { scrollElement, scrollMargin } = useScrollArea(list);
  const focusedKey = useRef<string | null>(null);
  const width = useWidth(list);


  const columns = minColumnWidth && width > 0 ? Math.max(1, Math.floor((width + gap) / (minColumnWidth + gap))) : 1;
  const columnWidth = columns > 1 || width > 0 ? (width - gap * (columns - 1)) / columns : 0;
  const rowCount = Math.ceil(items.length / columns);

  // Rows holding the focused entry or a kept one are drawn too.
  const keptRows = useRef<number[]>([]);
  const keys = [...keepKeys, ...(focusedKey.current ? [focusedKey.current] : [])];
  keptRows.current = keys.flatMap((key) => {
    const index = items.findIndex((item) => itemKey(item) === key);
    return index < 0 ? [] : [Math.floor(index / columns)];
  });
  const rangeExtractor = useCallback((range: Range) => {
    const rows = new Set(defaultRangeExtractor(range));
    for (const row of keptRows.current) if (row < range.count) rows.add(row);
    return [...rows].sort((a, b) => a - b);
  }, []);

  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scrollElement,
    estimateSize: () => estimateRowHeight(columnWidth) + gap,
    overscan,
    scrollMargin,
    rangeExtractor,
    // Without layout (a page not yet laid out) the area counts as one window high.
    observeElementRect: (instance, notify) =>
      observeElementRect(instance, (rect) => notify(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight || 800 })),
  });

  // A new column count changes every row's height.
  useLayoutEffect(() => virtualizer.measure(), [virtualizer, columns, columnWidth]);

  const measureRow = useCallback(
    (node: HTMLElement | null) => {
      if (!node) return;
      // The row's height is its first cell's, plus the gap below it.
      const height = node.getBoundingClientRect().height;
      const index = Number(node.dataset.index);
      if (height > 0 && Number.isInteger(index)) virtualizer.resizeItem(index, height + gap);
    },
    [virtualizer, gap],
  );

  const cells: ReactNode[] = [];
  for (const row of virtualizer.getVirtualItems()) {
    for (let column = 0; column < columns; column += 1) {
      const index = row.index * columns + column;
      const item = items[index];
      if (item === undefined) break;
      cells.push(
        renderItem(item, index, {
          style: {
            position: "absolute",
            top: row.start - scrollMargin,
            left: column * (columnWidth + gap),
            width: columns > 1 ? columnWidth : "100%",
          },
          ref: column === 0 ? measureRow : undefined,
          "data-index": row.index,
          "data-cell-index": index,
        }),
      );
    }
  }

  return (
    <ul
      ref={setList}
      aria-label={ariaLabel}
      className={className}
      style={{ position: "relative", height: Math.max(0, virtualizer.getTotalSize() - gap) }}
      onFocus={(event) => {
        const index = Number((event.target as HTMLElement).closest<HTMLElement>("[data-cell-index]")?.dataset.cellIndex);
        const item = Number.isInteger(index) ? items[index] : undefined;
        focusedKey.current = item === undefined ? null : itemKey(item);
      }}
    >
      {cells}
    </ul>
  );
}
