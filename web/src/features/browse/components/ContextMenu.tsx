import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { createPortal } from "react-dom";

export interface MenuItem {
  id: string;
  label: string;
  onSelect?: () => void;
  disabled?: boolean;
  subItems?: MenuItem[];
}

export type MenuState = { x: number; y: number; items: MenuItem[] } | null;

const menuWidth = 224;
const edge = 8;

export function useContextMenu() {
  const [state, setState] = useState<MenuState>(null);
  const open = useCallback((event: MouseEvent, items: MenuItem[]) => {
    event.preventDefault();
    setState({ x: event.clientX, y: event.clientY, items });
  }, []);
  const close = useCallback(() => setState(null), []);
  return { state, open, close };
}

/** Items with sub-items are flattened: the parent becomes a label over its indented choices. */
function flatten(items: MenuItem[]): { item: MenuItem; depth: number; heading: boolean }[] {
  return items.flatMap((item) =>
    item.subItems && item.subItems.length > 0 && !item.disabled
      ? [{ item, depth: 0, heading: true }, ...item.subItems.map((sub) => ({ item: sub, depth: 1, heading: false }))]
      : [{ item, depth: 0, heading: false }],
  );
}

/** A pointer-placed menu of actions; keyboard: arrows move, Enter selects, Escape closes. */
export function ContextMenu({ state, onClose }: { state: MenuState; onClose: () => void }) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: 0, top: 0 });

  useLayoutEffect(() => {
    if (!state || !menu.current) return;
    const height = menu.current.offsetHeight;
    setPlace({
      left: Math.max(edge, Math.min(state.x, window.innerWidth - menuWidth - edge)),
      top: Math.max(edge, Math.min(state.y, window.innerHeight - height - edge)),
    });
    menu.current.querySelector<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])')?.focus();
  }, [state]);

  useEffect(() => {
    if (!state) return;
    const onPointer = (event: PointerEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener("pointerdown", onPointer, true);
    window.addEventListener("resize", onClose);
    window.addEventListener("scroll", onClose, true);
    return () => {
      window.removeEventListener("pointerdown", onPointer, true);
      window.removeEventListener("resize", onClose);
      window.removeEventListener("scroll", onClose, true);
    };
  }, [state, onClose]);

  if (!state) return null;

  const onKeyDown = (event: React.KeyboardEvent) => {
    const options = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])') ?? [])];
    const index = options.indexOf(document.activeElement as HTMLElement);
    if (event.key === "Escape") onClose();
    else if (event.key === "ArrowDown") options[(index + 1) % options.length]?.focus();
    else if (event.key === "ArrowUp") options[(index - 1 + options.length) % options.length]?.focus();
    else return;
    event.preventDefault();
  };

  return createPortal(
    <div
      ref={menu}
      role="menu"
      aria-orientation="vertical"
      onKeyDown={onKeyDown}
      style={{ left: place.left, top: place.top, width: menuWidth }}
      className="fixed z-[9999] rounded-2xl border border-white/10 bg-[rgb(32_32_36)] p-1.5 text-sm shadow-2xl"
    >
      {flatten(state.items).map(({ item, depth, heading }) =>
        heading ? (
          <div key={item.id} role="presentation" className="px-3 pt-2 pb-1 text-xs font-semibold text-textMuted">
            {item.label}
          </div>
        ) : (
          <button
            key={`${depth}:${item.id}`}
            type="button"
            role="menuitem"
            aria-disabled={item.disabled ? "true" : undefined}
            onClick={() => {
              if (item.disabled) return;
              onClose();
              item.onSelect?.();
            }}
            className={`block w-full truncate rounded-lg py-2 pr-3 text-left outline-none focus:bg-white/10 ${depth ? "pl-6" : "pl-3"} ${item.disabled ? "cursor-not-allowed text-white/30" : "text-textMuted hover:bg-white/10 hover:text-textBase focus:text-textBase"}`}
          >
            {item.label}
          </button>
        ),
      )}
    </div>,
    document.body,
  );
}
