import { create } from "zustand";

// The side panels of the layout and the one toast on screen. Nothing here is stored:
// panels start closed and a toast never outlives the page.

export type ToastVariant = "success" | "error";

export interface Toast {
  id: number;
  message: string;
  variant: ToastVariant;
}

export const toastDurationMs = 3000;
export const errorToastDurationMs = 5000;

interface UIState {
  queuePanelOpen: boolean;
  nowPlayingPanelOpen: boolean;
  toast: Toast | null;
  toggleQueuePanel(): void;
  openQueuePanel(): void;
  closeQueuePanel(): void;
  toggleNowPlayingPanel(): void;
  closeNowPlayingPanel(): void;
  showToast(message: string, variant?: ToastVariant): void;
  showError(message: string): void;
  dismissToast(): void;
}

// One timer for the one toast: a new toast restarts it, so the newest always gets its
// full time and an older timer can never clear a newer toast.
let toastCount = 0;
let hideTimer: ReturnType<typeof setTimeout> | null = null;

function clearHideTimer(): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = null;
}

const useUIStore = create<UIState>()((set, get) => ({
  queuePanelOpen: false,
  nowPlayingPanelOpen: false,
  toast: null,
  toggleQueuePanel: () => set((s) => ({ queuePanelOpen: !s.queuePanelOpen, nowPlayingPanelOpen: false })),
  openQueuePanel: () => set({ queuePanelOpen: true, nowPlayingPanelOpen: false }),
  closeQueuePanel: () => set({ queuePanelOpen: false }),
  toggleNowPlayingPanel: () => set((s) => ({ nowPlayingPanelOpen: !s.nowPlayingPanelOpen, queuePanelOpen: false })),
  closeNowPlayingPanel: () => set({ nowPlayingPanelOpen: false }),
  showToast: (message, variant = "success") => {
    toastCount += 1;
    set({ toast: { id: toastCount, message, variant } });
    clearHideTimer();
    hideTimer = setTimeout(
      () => {
        hideTimer = null;
        set({ toast: null });
      },
      variant === "error" ? errorToastDurationMs : toastDurationMs,
    );
  },
  showError: (message) => get().showToast(message, "error"),
  dismissToast: () => {
    clearHideTimer();
    set({ toast: null });
  },
}));

export const uiStoreModule = { useUIStore };
export { useUIStore };
