import { AnimatePresence, motion } from "framer-motion";
import { CircleAlert, CircleCheck, X } from "lucide-react";
import { useUIStore } from "./uiStore";

const toastEase = [0.16, 1, 0.3, 1] as const;
const hidden = { opacity: 0, y: 24, scale: 0.96 };

/**
 * The one in-page toast: a pill 6rem above the bottom of the window. The live region stays
 * mounted while empty so that screen readers hear each new message; a new toast waits for the
 * old one to leave, and every toast (even a repeated message) enters afresh.
 */
export function ToastViewport() {
  const toast = useUIStore((s) => s.toast);
  const dismissToast = useUIStore((s) => s.dismissToast);
  const isError = toast?.variant === "error";
  return (
    <div
      aria-live={isError ? "assertive" : "polite"}
      aria-atomic="true"
      data-testid="toast-viewport"
      className="pointer-events-none fixed inset-x-0 bottom-24 z-[100] flex justify-center px-4"
    >
      <AnimatePresence mode="wait">
        {toast && (
          <motion.div
            key={toast.id}
            role={isError ? "alert" : "status"}
            initial={hidden}
            animate={{ opacity: 1, y: 0, scale: 1 }}
            exit={hidden}
            transition={{ duration: 0.22, ease: toastEase }}
            className="liquid-chrome pointer-events-auto flex max-w-[min(28rem,90vw)] items-center gap-3 rounded-[22px] py-3 pl-5 pr-3 text-caption font-bold text-textBase"
          >
            {isError ? (
              <CircleAlert className="h-5 w-5 shrink-0 text-negative" strokeWidth={2.25} aria-hidden="true" />
            ) : (
              <CircleCheck className="h-5 w-5 shrink-0 text-brand" strokeWidth={2.25} aria-hidden="true" />
            )}
            {/* A long message scrolls inside the toast, which stays inside the window with its close button in reach. */}
            <span className="max-h-[min(8rem,calc(100dvh-12rem))] min-w-0 overflow-y-auto [overflow-wrap:anywhere]">{toast.message}</span>
            <button
              type="button"
              aria-label="Dismiss notification"
              onClick={dismissToast}
              className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full transition-colors hover:bg-white/15 focus-visible:outline-2 focus-visible:outline-brand"
            >
              <X className="h-4 w-4" strokeWidth={2.5} aria-hidden="true" />
            </button>
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}
