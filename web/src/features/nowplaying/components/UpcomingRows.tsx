// The upcoming songs of the Queue screen and the queue panel: only the rows in view are drawn (a
// queue of hundreds drawn whole, and drawn again at every song change, held the page for
// seconds), each row drawn again only when its own song, place or state changes. Rows are
// dragged with the pointer or moved from the keyboard (Space, the arrows, Space).
import { closestCenter, DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { memo, useCallback, useMemo, useRef, type ComponentType, type MouseEvent } from "react";
import { cn, type ContextMenuItem } from "@/design";
import { usePlayerStore, type QueueItem } from "@/features/player";
import { TrackRow, VirtualTrackRows, type TrackRowContext } from "@/features/songs";
import { reorderInstructions, reorderUpcoming, useKeyboardReorder } from "./keyboardReorder";

export const queueContext: TrackRowContext = { type: "queue", id: null, label: "Queue" };

export type RequestMenu = (event: MouseEvent, items: ContextMenuItem[]) => void;

/** Plays an upcoming song by its place in the queue when asked, not by the place it was drawn at. */
export function playUpcoming(uid: string): void {
  const player = usePlayerStore.getState();
  const at = player.queue.findIndex((entry) => entry.uid === uid);
  if (at >= 0) player.jumpToQueueIndex(at);
}

/** What a list's row is drawn from; its element with role "row" takes the focus. */
export interface UpcomingRowProps<Menu> {
  item: QueueItem;
  position: number;
  onMenu: Menu;
}

function SortableRow<Menu>({ item, position, lifted, onMenu, Row }: UpcomingRowProps<Menu> & { lifted: boolean; Row: ComponentType<UpcomingRowProps<Menu>> }) {
  const { listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: item.uid });
  return (
    <div
      ref={setNodeRef}
      data-queue-uid={item.uid}
      data-lifted={lifted || undefined}
      style={{ transform: CSS.Transform.toString(transform), transition, zIndex: isDragging ? 1 : undefined }}
      {...listeners}
      className={cn("rounded-md", lifted && "bg-white/10 ring-2 ring-brandBright")}
    >
      <Row item={item} position={position} onMenu={onMenu} />
    </div>
  );
}
const MemoSortableRow = memo(SortableRow) as typeof SortableRow;

/** The Queue screen's row: the library's song row. */
export const UpcomingTrackRow = memo(function UpcomingTrackRow({ item, position, onMenu }: UpcomingRowProps<RequestMenu>) {
  const play = useCallback(() => playUpcoming(item.uid), [item.uid]);
  return <TrackRow index={position + 1} track={item.track} variant="queue" albumTitle={item.track.albumTitle} playbackContext={queueContext} onPlay={play} onRequestMenu={onMenu} />;
});

/**
 * `Row` draws one song (a component that stays the same between renders); `onMenu` goes to every
 * row. With `gridLabel` the rows are a grid of their own; without it they sit in the caller's.
 * Either way the reorder's instructions and announcements stand outside the grid, which may hold
 * rows alone.
 */
export function UpcomingRows<Menu>({
  items,
  Row,
  onMenu,
  gridLabel,
}: {
  items: readonly QueueItem[];
  Row: ComponentType<UpcomingRowProps<Menu>>;
  onMenu: Menu;
  gridLabel?: string;
}) {
  const listRef = useRef<HTMLDivElement>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over) reorderUpcoming(String(active.id), String(over.id));
  };

  const titles = useRef(new Map<string, string>());
  titles.current = new Map(items.map((item) => [item.uid, item.track.title]));
  const focusRow = useCallback((position: number) => {
    const row = listRef.current?.querySelector<HTMLElement>(`[data-row-position="${position}"] [role="row"]`);
    if (!row) return;
    if (document.activeElement !== row) row.focus({ preventScroll: true });
    row.scrollIntoView?.({ block: "nearest" });
  }, []);
  const reorder = useKeyboardReorder({
    uidAt: (target) => target.closest<HTMLElement>("[data-queue-uid]")?.dataset.queueUid ?? null,
    titleOf: (uid) => titles.current.get(uid) ?? "",
    focusRow,
  });

  const ids = useMemo(() => items.map((item) => item.uid), [items]);
  const { lifted } = reorder;
  const renderRow = useCallback(
    (position: number) => {
      const item = items[position]!;
      return <MemoSortableRow item={item} position={position} lifted={item.uid === lifted} onMenu={onMenu} Row={Row} />;
    },
    [items, lifted, onMenu, Row],
  );
  const rowKey = useCallback((position: number) => items[position]?.uid ?? String(position), [items]);

  return (
    <div ref={listRef} onKeyDownCapture={reorder.onKeyDownCapture}>
      <p className="sr-only">{reorderInstructions}</p>
      <p aria-live="assertive" className="sr-only">
        {reorder.announcement}
      </p>
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={ids} strategy={verticalListSortingStrategy}>
          {gridLabel === undefined ? (
            <VirtualTrackRows count={items.length} renderRow={renderRow} rowKey={rowKey} />
          ) : (
            <div role="grid" aria-label={gridLabel}>
              <VirtualTrackRows count={items.length} renderRow={renderRow} rowKey={rowKey} />
            </div>
          )}
        </SortableContext>
      </DndContext>
    </div>
  );
}
