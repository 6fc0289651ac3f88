import { create } from "zustand";

// The one toast on screen. Nothing here is stored: a toast never outlives the page.

export type ToastVariant = "success" | "error";

export interface Toast {
  id: number;
  message: string;
  variant: ToastVariant;
}

export const toastDurationMs = 3000;
export const errorToastDurationMs = 5000;

interface UIState {
  toast: Toast | null;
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
  toast: null,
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
