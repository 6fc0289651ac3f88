// The upcoming items as a list the user reorders by dragging (or by keyboard: Space to lift,
// the arrows to move, Space to drop). The new order goes to the player store.
import { closestCenter, DndContext, KeyboardSensor, PointerSensor, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { arrayMove, SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import type { CSSProperties, HTMLAttributes, ReactNode } from "react";
import { usePlayerStore, type QueueItem } from "@/features/player";

/** Moves the upcoming item `activeUid` to where `overUid` is and hands the new order to the store. */
export function reorderUpcoming(activeUid: string, overUid: string): void {
  const player = usePlayerStore.getState();
  const upcoming = player.queue.slice(player.queueIndex + 1);
  const from = upcoming.findIndex((item) => item.uid === activeUid);
  const to = upcoming.findIndex((item) => item.uid === overUid);
  if (from < 0 || to < 0 || from === to) return;
  player.setUpcomingQueue(arrayMove(upcoming, from, to));
}

export interface SortableHandle {
  ref: (element: HTMLElement | null) => void;
  style: CSSProperties;
  dragProps: HTMLAttributes<HTMLElement>;
  isDragging: boolean;
}

function SortableEntry({ item, children }: { item: QueueItem; children: (handle: SortableHandle) => ReactNode }) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: item.uid });
  return children({
    ref: setNodeRef,
    style: { transform: CSS.Transform.toString(transform), transition, zIndex: isDragging ? 1 : undefined },
    // The row stays a list item (its play and remove buttons cannot sit inside a button); it
    // keeps the focus and the description that keyboard dragging needs.
    dragProps: { ...attributes, role: undefined, ...listeners },
    isDragging,
  });
}

export function SortableQueue({
  items,
  children,
  label,
  list = (rows) => (
    <ul aria-label={label} className="flex flex-col gap-0.5">
      {rows}
    </ul>
  ),
}: {
  items: readonly QueueItem[];
  label: string;
  children: (item: QueueItem, position: number, handle: SortableHandle) => ReactNode;
  /** The element around the rows; a list by default. */
  list?: (rows: ReactNode) => ReactNode;
}) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over) reorderUpcoming(String(active.id), String(over.id));
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={items.map((item) => item.uid)} strategy={verticalListSortingStrategy}>
        {list(
          items.map((item, position) => (
            <SortableEntry key={item.uid} item={item}>
              {(handle) => children(item, position, handle)}
            </SortableEntry>
          )),
        )}
      </SortableContext>
    </DndContext>
  );
}
