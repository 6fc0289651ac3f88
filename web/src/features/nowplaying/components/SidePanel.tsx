// The frame of the layout's side panels: it grows from nothing to its width while fading in,
// and shrinks back the same way; shown from the medium breakpoint up.
import { AnimatePresence, motion } from "framer-motion";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { Tooltip } from "@/design";

const panelSpring = { type: "spring", stiffness: 400, damping: 40 } as const;

export function SidePanel({
  open,
  label,
  width,
  heading,
  actions,
  closeLabel,
  onClose,
  children,
}: {
  open: boolean;
  label: string;
  width: number;
  heading: ReactNode;
  actions?: ReactNode;
  closeLabel: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <AnimatePresence initial={false}>
      {open && (
        <motion.aside
          aria-label={label}
          initial={{ width: 0, opacity: 0 }}
          animate={{ width, opacity: 1 }}
          exit={{ width: 0, opacity: 0 }}
          transition={panelSpring}
          className="liquid-panel relative hidden h-full shrink-0 flex-col overflow-hidden rounded-[12px] md:flex"
        >
          <div style={{ width }} className="flex h-full flex-col">
            <header className="flex items-center gap-2 p-4">
              <div className="min-w-0 flex-1">{heading}</div>
              {actions}
              <Tooltip content="Close">
                <button type="button" aria-label={closeLabel} onClick={onClose} className="focus-ring rounded-full p-2 text-textMuted hover:bg-white/10 hover:text-textBase">
                  <X size={18} aria-hidden="true" />
                </button>
              </Tooltip>
            </header>
            {children}
          </div>
        </motion.aside>
      )}
    </AnimatePresence>
  );
}
