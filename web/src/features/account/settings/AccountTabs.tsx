import { motion } from "framer-motion";
import { useRef, type KeyboardEvent, type ReactNode } from "react";
import { cn } from "@/design";
import { accountTabs, type AccountTabId } from "./accountTabs";

/** The tab list and the selected tab's panel; only that panel is mounted. */
export function AccountTabs({
  selected,
  onSelect,
  children,
}: {
  selected: AccountTabId;
  onSelect: (id: AccountTabId) => void;
  children: ReactNode;
}) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const at = accountTabs.findIndex((tab) => tab.id === selected);
  const onKeyDown = (event: KeyboardEvent) => {
    const keys: Record<string, number> = { ArrowDown: at + 1, ArrowRight: at + 1, ArrowUp: at - 1, ArrowLeft: at - 1, Home: 0, End: accountTabs.length - 1 };
    if (!(event.key in keys)) return;
    event.preventDefault();
    const next = (keys[event.key] + accountTabs.length) % accountTabs.length;
    onSelect(accountTabs[next].id);
    refs.current[next]?.focus();
  };
  // The tabs stand beside the panel only where the screen itself is wide enough for both: by the
  // window's width, the smallest window with the side bar open left the panel a 290 px column.
  return (
    <div className="@container">
      <div className="flex flex-col gap-6 @3xl:flex-row">
        <div role="tablist" aria-label="Account sections" aria-orientation="vertical" onKeyDown={onKeyDown} className="flex shrink-0 flex-row flex-wrap gap-1 @3xl:w-52 @3xl:flex-col">
          {accountTabs.map((tab, index) => {
            const active = tab.id === selected;
            return (
              <button
                key={tab.id}
                ref={(element) => {
                  refs.current[index] = element;
                }}
                id={`account-tab-${tab.id}`}
                type="button"
                role="tab"
                aria-selected={active}
                aria-controls={`account-panel-${tab.id}`}
                tabIndex={active ? 0 : -1}
                onClick={() => onSelect(tab.id)}
                className={cn(
                  "relative rounded-[12px] px-4 py-2.5 text-left text-sm font-semibold outline-none focus-visible:ring-2 focus-visible:ring-brandBright",
                  active ? "text-textBase" : "text-textMuted hover:text-textBase",
                )}
              >
                {active && (
                  <motion.span
                    layoutId="account-tab-highlight"
                    aria-hidden="true"
                    className="absolute inset-0 rounded-[12px] bg-white/8"
                    transition={{ type: "spring", stiffness: 300, damping: 30 }}
                  />
                )}
                <span className="relative">{tab.label}</span>
              </button>
            );
          })}
        </div>
        <motion.div
          key={selected}
          id={`account-panel-${selected}`}
          role="tabpanel"
          aria-labelledby={`account-tab-${selected}`}
          initial={{ opacity: 0, y: 10 }}
          animate={{ opacity: 1, y: 0 }}
          transition={{ duration: 0.3 }}
          className="min-w-0 flex-1"
        >
          {children}
        </motion.div>
      </div>
    </div>
  );
}
