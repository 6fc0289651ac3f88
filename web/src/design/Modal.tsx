import { AnimatePresence, motion, type Transition } from "framer-motion";
import { X } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cn } from "./cn";

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// The open dialogs, newest last: only the topmost one answers Escape and keeps the focus.
const openDialogs: symbol[] = [];

function focusablesIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(focusableSelector)].filter((element) => !element.closest("[inert]"));
}

/**
 * A dialog over a dimmed backdrop. While open the page behind does not scroll, the focus
 * moves into the dialog (its `data-autofocus` element, else its first control), Tab cycles
 * inside it, and the focus goes back where it was when the dialog closes. Escape, the
 * backdrop and the close button call onClose; Escape reaches only the topmost dialog. Its
 * surface is the theme's menu surface, or a white card in either theme ("paper").
 */
export function Modal({
  isOpen,
  onClose,
  title,
  children,
  className,
  label,
  surface = "chrome",
  transition = { type: "spring", duration: 0.3, bounce: 0 },
}: {
  isOpen: boolean;
  onClose: () => void;
  title?: ReactNode;
  children?: ReactNode;
  className?: string;
  /** The dialog's accessible name when it differs from the title or there is none. */
  label?: string;
  surface?: "chrome" | "paper";
  /** How the panel fades and zooms in and out. */
  transition?: Transition;
}) {
  const titleId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  // Kept current as the render commits, so an Escape right after a change (say, a dialog no
  // longer busy) reaches the new onClose, not the one before it.
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  }, [onClose]);

  useEffect(() => {
    if (!isOpen) return;
    const self = Symbol("dialog");
    openDialogs.push(self);
    const returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    document.body.style.overflow = "hidden";
    const panel = panelRef.current;
    if (panel && !panel.contains(document.activeElement)) {
      const first = panel.querySelector<HTMLElement>("[data-autofocus]") ?? focusablesIn(panel)[0] ?? panel;
      first.focus();
    }
    const onKey = (event: KeyboardEvent) => {
      if (openDialogs.at(-1) !== self) return;
      if (event.key === "Escape") {
        event.stopPropagation();
        onCloseRef.current();
        return;
      }
      const root = panelRef.current;
      if (event.key !== "Tab" || !root) return;
      const items = focusablesIn(root);
      if (items.length === 0) {
        event.preventDefault();
        root.focus();
        return;
      }
      const first = items[0]!;
      const last = items[items.length - 1]!;
      const inside = root.contains(document.activeElement);
      if (event.shiftKey && (document.activeElement === first || !inside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
        event.preventDefault();
        first.focus();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      openDialogs.splice(openDialogs.indexOf(self), 1);
      if (openDialogs.length === 0) document.body.style.overflow = "unset";
      window.removeEventListener("keydown", onKey, true);
      if (returnTo?.isConnected) returnTo.focus();
    };
  }, [isOpen]);

  return createPortal(
    <AnimatePresence>
      {isOpen && (
        <div className="fixed inset-0 z-[100] flex items-center justify-center p-4 sm:p-6">
          <motion.div
            className="absolute inset-0 bg-[#000]/60 backdrop-blur-sm"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            onClick={onClose}
            data-testid="modal-backdrop"
          />
          <motion.div
            ref={panelRef}
            role="dialog"
            aria-modal="true"
            tabIndex={-1}
            aria-label={label}
            aria-labelledby={label ? undefined : title ? titleId : undefined}
            className={cn(surface === "paper" ? "paper-card" : "liquid-chrome", "relative w-full outline-none max-w-[28rem] overflow-hidden rounded-[28px] p-6", className)}
            initial={{ opacity: 0, scale: 0.95 }}
            animate={{ opacity: 1, scale: 1 }}
            exit={{ opacity: 0, scale: 0.95 }}
            transition={transition}
          >
            {title && (
              <div className="mb-6 flex items-center justify-between gap-4">
                <h2 id={titleId} className="text-xl font-bold">
                  {title}
                </h2>
                <button
                  type="button"
                  aria-label="Close"
                  onClick={onClose}
                  className="focus-ring rounded-full p-2 text-textMuted transition-colors hover:bg-highlight hover:text-textBase"
                >
                  <X size={20} aria-hidden="true" />
                </button>
              </div>
            )}
            {children}
          </motion.div>
        </div>
      )}
    </AnimatePresence>,
    document.body,
  );
}
