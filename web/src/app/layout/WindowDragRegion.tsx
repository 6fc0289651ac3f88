import type { MouseEvent, PointerEvent } from "react";
import { startDraggingWindow, toggleMaximizeWindow } from "@/host";
import { WindowControlsSlot } from "./WindowControls";

// The window has no system title bar, so the page moves it: a press on a drag region (not on
// a control in it) starts the host's window move once the pointer moves, and a double-click,
// which then still reaches the page, maximises or restores the window.

const controlSelector = "button, a[href], input, select, textarea, [role='button'], [role='menu'], [role='menuitem'], [role='search'], [data-no-drag]";

/** Whether a press on this element belongs to a control rather than to the drag region. */
export function isOnControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(controlSelector) !== null;
}

let pressedAt: { x: number; y: number; pointerId: number } | null = null;

const ignore = () => undefined;

export const windowDragHandlers = {
  onPointerDown(event: PointerEvent<HTMLElement>) {
    pressedAt = event.button === 0 && !isOnControl(event.target) ? { x: event.clientX, y: event.clientY, pointerId: event.pointerId } : null;
  },
  onPointerMove(event: PointerEvent<HTMLElement>) {
    if (!pressedAt || event.pointerId !== pressedAt.pointerId) return;
    if ((event.buttons & 1) === 0) {
      pressedAt = null;
      return;
    }
    if (event.clientX === pressedAt.x && event.clientY === pressedAt.y) return;
    pressedAt = null;
    startDraggingWindow().catch(ignore);
  },
  onPointerUp() {
    pressedAt = null;
  },
  // Every second click of a run maximises or restores, as on a system title bar. The web view
  // counts clicks on from a double-click (3, 4, …) when the next ones come soon after, and sends
  // "dblclick" only with the second: a quick double-click back would otherwise be lost.
  onClick(event: MouseEvent<HTMLElement>) {
    if (event.button !== 0 || event.detail < 2 || event.detail % 2 !== 0 || isOnControl(event.target)) return;
    toggleMaximizeWindow().catch(ignore);
  },
};

/** The strip at the top of the window by which it is moved where there is no title bar. */
export function WindowDragRegion() {
  return (
    <div data-drag-region="" {...windowDragHandlers} className="fixed inset-x-0 top-0 z-[200] flex h-9 select-none justify-end">
      <WindowControlsSlot />
    </div>
  );
}
