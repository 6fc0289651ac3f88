import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/**
 * The dimmed window an invitation's dialog stands on. It covers the whole window, the side bar
 * and the player bar too, as every other dialog's backdrop does: drawn inside the main area it
 * left a small card afloat on an empty screen, with the side bar and player bright beside it.
 * It stays under the toasts, which report a failed join.
 */
export function InviteOverlay({ children }: { children: ReactNode }) {
  return createPortal(
    <div data-testid="invite-backdrop" className="fixed inset-0 z-[95] flex items-center justify-center bg-[#000]/60 p-4 sm:p-6">
      {children}
    </div>,
    document.body,
  );
}
