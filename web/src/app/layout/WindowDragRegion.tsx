import type { MouseEvent } from "react";
import { startDraggingWindow } from "@/host";

/** Starts moving the frameless window when the primary button is pressed on the element itself. */
export function startWindowDrag(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0 || event.target !== event.currentTarget) return;
  startDraggingWindow().catch(() => undefined);
}

/** The strip at the top of the window by which it is moved where there is no title bar. */
export function WindowDragRegion() {
  return <div aria-hidden="true" onMouseDown={startWindowDrag} className="fixed inset-x-0 top-0 z-[200] h-9" />;
}
