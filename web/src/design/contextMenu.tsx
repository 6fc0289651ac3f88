import { AnimatePresence, motion } from "framer-motion";
import { ChevronRight, type LucideIcon } from "lucide-react";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ComponentType,
  type MouseEvent as ReactMouseEvent,
  type SVGProps,
} from "react";
import { createPortal } from "react-dom";
import { cn } from "./cn";

export interface ContextMenuItem {
  id: string;
  label: string;
  icon?: LucideIcon | ComponentType<SVGProps<SVGSVGElement> & { size?: number; strokeWidth?: number }>;
  onSelect?: () => void;
  disabled?: boolean;
  destructive?: boolean;
  separator?: boolean;
  subItems?: ContextMenuItem[];
}

export type ContextMenuState = { x: number; y: number; items: ContextMenuItem[] } | null;

export const menuWidth = 224;
const edgeGap = 8;
const itemHeight = 36;
const subMenuOffset = 220;

/** The menu's state and its opening at the pointer. */
export function useContextMenu() {
  const [state, setState] = useState<ContextMenuState>(null);
  const open = useCallback((event: Pick<ReactMouseEvent, "preventDefault" | "clientX" | "clientY">, items: ContextMenuItem[]) => {
    event.preventDefault();
    setState({ x: event.clientX, y: event.clientY, items });
  }, []);
  const close = useCallback(() => setState(null), []);
  return { state, open, close };
}

/** Where a menu of the given height goes so that it stays 8 px inside the window. */
export function placeMenu(x: number, y: number, height: number, viewport: { width: number; height: number }) {
  const left = Math.max(edgeGap, Math.min(x, viewport.width - menuWidth - edgeGap));
  const top = Math.max(edgeGap, Math.min(y, viewport.height - height - edgeGap));
  return { left, top };
}

/** The tallest a menu may be: the window less 8 px above and below; a longer one scrolls. */
export function maxMenuHeight(viewportHeight: number): number {
  return Math.max(itemHeight + 12, viewportHeight - 2 * edgeGap);
}

/**
 * Where the sub-menu of the active item goes: beside the menu (on its left when there is no
 * room on its right), level with the active item, and moved so that it stays 8 px inside the
 * window however many items it has or wherever the menu was opened.
 */
export function placeSubMenu(
  menu: { left: number; top: number },
  activeOffset: number,
  count: number,
  viewport: { width: number; height: number },
) {
  const height = Math.min(maxMenuHeight(viewport.height), count * itemHeight + 12);
  // Beside the menu on the right when there is room, else on the left when there is room there;
  // a window too narrow for either takes the side with more room, overlapping the menu least.
  const fitsRight = menu.left + 2 * menuWidth <= viewport.width;
  const fitsLeft = menu.left - subMenuOffset >= edgeGap;
  const opensLeft = !fitsRight && (fitsLeft || menu.left > viewport.width - menu.left - menuWidth);
  const wanted = opensLeft ? menu.left - subMenuOffset : menu.left + subMenuOffset;
  const left = Math.max(edgeGap, Math.min(wanted, viewport.width - menuWidth));
  const top = Math.max(edgeGap, Math.min(menu.top + activeOffset, viewport.height - height - edgeGap));
  return { left, top, opensLeft };
}

function useMounted() {
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  return mounted;
}

function wrap(index: number, length: number) {
  return (index + length) % length;
}

function MenuEntry({
  item,
  active,
  onHover,
  onClick,
}: {
  item: ContextMenuItem;
  active: boolean;
  onHover: () => void;
  onClick: () => void;
}) {
  if (item.separator) return <div role="separator" className="mx-2 my-1 h-px bg-white/10" onMouseEnter={onHover} />;
  const Icon = item.icon;
  return (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      aria-disabled={item.disabled || undefined}
      aria-haspopup={item.subItems?.length ? "menu" : undefined}
      data-active={active || undefined}
      onMouseEnter={onHover}
      onClick={onClick}
      className={cn(
        "flex h-9 w-full items-center gap-3 rounded-[9px] px-3 py-2 text-left text-caption outline-none",
        item.disabled
          ? "cursor-not-allowed text-borderSubtle"
          : item.destructive
            ? "text-negative"
            : "text-textDim",
        active && !item.disabled && "bg-white/10 text-textBase",
      )}
    >
      {Icon && <Icon size={16} strokeWidth={2} aria-hidden="true" className="shrink-0" />}
      <span className="min-w-0 flex-1 truncate">{item.label}</span>
      {item.subItems?.length ? <ChevronRight size={16} aria-hidden="true" className="shrink-0" /> : null}
    </button>
  );
}

/**
 * The menu of a right-click or a "more" button, placed at the pointer and kept inside the
 * window. Up and Down move through the items with wrap-around; Enter or Right runs the active
 * item, or, on an item with sub-items, hands the keys to its sub-menu; Left or Escape there
 * hands them back; Escape in the main menu closes it, as do a press outside, a resize or a
 * scroll.
 */
export function ContextMenu({ state, onClose }: { state: ContextMenuState; onClose: () => void }) {
  const mounted = useMounted();
  const menuRef = useRef<HTMLDivElement>(null);
  const subRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ left: 0, top: 0 });
  const [active, setActive] = useState(0);
  const [subActive, setSubActive] = useState(0);
  const [subHasKeys, setSubHasKeys] = useState(false);

  // Placed before painting: by the estimate until the menu is in the document, then by its
  // rendered height.
  useLayoutEffect(() => {
    if (!state) return;
    const rendered = menuRef.current?.offsetHeight ?? 0;
    const height = rendered > 0 ? rendered : state.items.length * itemHeight + 12;
    setPosition(placeMenu(state.x, state.y, height, { width: window.innerWidth, height: window.innerHeight }));
  }, [state, mounted]);

  useLayoutEffect(() => {
    setActive(0);
    setSubActive(0);
    setSubHasKeys(false);
  }, [state]);

  const items = state?.items ?? [];
  const activeItem = items[active];
  const subItems = activeItem && !activeItem.disabled && activeItem.subItems?.length ? activeItem.subItems : null;

  const latest = useRef({ items, active, subItems, subActive, subHasKeys, onClose });
  latest.current = { items, active, subItems, subActive, subHasKeys, onClose };

  const activate = useCallback((index: number) => {
    setActive(index);
    setSubActive(0);
    setSubHasKeys(false);
  }, []);

  // The focus follows the active item, so that a screen reader reads it and Tab never leaves
  // the menu behind; the element that had the focus before the menu opened has it back when the
  // menu closes, before a chosen item runs (a dialog it opens then returns the focus there too).
  const returnTo = useRef<HTMLElement | null>(null);
  const giveFocusBack = useCallback(() => {
    const back = returnTo.current;
    if (back?.isConnected) back.focus({ preventScroll: true });
  }, []);

  const choose = useCallback(
    (item: ContextMenuItem | undefined) => {
      if (!item || item.disabled || item.separator || item.subItems?.length) return;
      giveFocusBack();
      item.onSelect?.();
      latest.current.onClose();
    },
    [giveFocusBack],
  );

  useLayoutEffect(() => {
    if (!state) return;
    const focused = document.activeElement;
    const inMenu = focused instanceof Node && (menuRef.current?.contains(focused) || subRef.current?.contains(focused));
    if (!inMenu && returnTo.current === null) returnTo.current = focused instanceof HTMLElement && focused !== document.body ? focused : null;
  }, [state]);

  useEffect(() => {
    if (state) {
      const root = subHasKeys ? subRef.current : menuRef.current;
      const entry = root?.children[subHasKeys ? subActive : active];
      const target = entry instanceof HTMLElement && entry.getAttribute("role") === "menuitem" ? entry : root;
      target?.focus({ preventScroll: true });
      // A long menu scrolls inside itself: the active item is brought into its view.
      if (target !== root) target?.scrollIntoView?.({ block: "nearest" });
      return;
    }
    // Closed some other way (a press outside, a resize, a scroll): the focus goes back only
    // when it would otherwise be lost with the menu.
    const focused = document.activeElement;
    const lost = !focused || focused === document.body || menuRef.current?.contains(focused) || subRef.current?.contains(focused);
    if (lost) giveFocusBack();
    returnTo.current = null;
  }, [state, active, subActive, subHasKeys, giveFocusBack]);

  useEffect(() => {
    if (!state) return;
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current;
      if (now.subItems && now.subHasKeys) {
        switch (event.key) {
          case "ArrowDown":
          case "ArrowUp":
            event.preventDefault();
            setSubActive(wrap(now.subActive + (event.key === "ArrowDown" ? 1 : -1), now.subItems.length));
            return;
          case "Enter":
          case "ArrowRight":
            event.preventDefault();
            choose(now.subItems[now.subActive]);
            return;
          case "ArrowLeft":
          case "Escape":
            event.preventDefault();
            setSubHasKeys(false);
            return;
        }
        return;
      }
      switch (event.key) {
        case "Escape":
          event.preventDefault();
          giveFocusBack();
          now.onClose();
          return;
        case "ArrowDown":
        case "ArrowUp":
          event.preventDefault();
          activate(wrap(now.active + (event.key === "ArrowDown" ? 1 : -1), now.items.length));
          return;
        case "Enter":
        case "ArrowRight": {
          const item = now.items[now.active];
          if (!item || item.disabled) return;
          event.preventDefault();
          if (now.subItems) {
            setSubActive(0);
            setSubHasKeys(true);
          } else {
            choose(item);
          }
        }
      }
    };
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target;
      if (target instanceof Node && (menuRef.current?.contains(target) || subRef.current?.contains(target))) return;
      latest.current.onClose();
    };
    const closeNow = () => latest.current.onClose();
    // The page scrolling away from the menu closes it; the menu's own scrolling does not.
    const onScroll = (event: Event) => {
      const target = event.target;
      if (target instanceof Node && (menuRef.current?.contains(target) || subRef.current?.contains(target))) return;
      closeNow();
    };
    window.addEventListener("keydown", onKey);
    document.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("resize", closeNow);
    window.addEventListener("scroll", onScroll, true);
    return () => {
      window.removeEventListener("keydown", onKey);
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", closeNow);
      window.removeEventListener("scroll", onScroll, true);
    };
  }, [state, activate, choose, giveFocusBack]);

  if (!mounted) return null;

  const viewport = { width: window.innerWidth, height: window.innerHeight };
  // The active item's place in the menu, less what a long menu has scrolled.
  const activeOffset = itemHeight * active - (menuRef.current?.scrollTop ?? 0);
  const sub = placeSubMenu(position, activeOffset, subItems?.length ?? 0, viewport);
  const opensLeft = sub.opensLeft;
  const maxHeight = maxMenuHeight(viewport.height);

  return createPortal(
    <AnimatePresence>
      {state && (
        <motion.div
          key="menu"
          ref={menuRef}
          role="menu"
          aria-orientation="vertical"
          tabIndex={-1}
          initial={{ opacity: 0, scale: 0.96 }}
          animate={{ opacity: 1, scale: 1 }}
          exit={{ opacity: 0, scale: 0.96 }}
          transition={{ duration: 0.12, ease: "easeOut" }}
          style={{ left: position.left, top: position.top, width: menuWidth, maxHeight, transformOrigin: "top left" }}
          className="liquid-chrome fixed z-[9999] overflow-y-auto overscroll-contain rounded-[14px] p-1.5 outline-none"
          onContextMenu={(event) => event.preventDefault()}
        >
          {items.map((item, index) => (
            <MenuEntry
              key={item.id}
              item={item}
              active={index === active}
              onHover={() => {
                if (index !== latest.current.active) activate(index);
              }}
              onClick={() => choose(item)}
            />
          ))}
        </motion.div>
      )}
      {state && subItems && (
        <motion.div
          key={`sub-${activeItem?.id}`}
          ref={subRef}
          role="menu"
          aria-orientation="vertical"
          aria-label={activeItem?.label}
          tabIndex={-1}
          initial={{ opacity: 0, x: opensLeft ? 10 : -10 }}
          animate={{ opacity: 1, x: 0 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.12, ease: "easeOut" }}
          style={{ left: sub.left, top: sub.top, width: menuWidth, maxHeight }}
          className="liquid-chrome fixed z-[9999] overflow-y-auto overscroll-contain rounded-[14px] p-1.5 outline-none"
          data-keys={subHasKeys || undefined}
        >
          {subItems.map((item, index) => (
            <MenuEntry
              key={item.id}
              item={item}
              active={index === subActive}
              onHover={() => {
                setSubActive(index);
                setSubHasKeys(true);
              }}
              onClick={() => choose(item)}
            />
          ))}
        </motion.div>
      )}
    </AnimatePresence>,
    document.body,
  );
}
