import { observeElementRect, useVirtualizer } from "@tanstack/react-virtual";
import { AnimatePresence, motion } from "framer-motion";
import { ChevronRight, type LucideIcon } from "lucide-react";
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ComponentType,
  type CSSProperties,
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
const separatorHeight = 9;
const subMenuOffset = 220;
const menuPadding = 6;
// Sub-menu rows drawn beyond the visible ones, either side.
const subOverscan = 6;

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

// One entry; it draws again only when its own item or highlight changes, so moving the pointer
// along a long menu redraws the two entries concerned, not every one.
const MenuEntry = memo(function MenuEntry({
  item,
  index,
  active,
  onHover,
  onChoose,
  style,
}: {
  item: ContextMenuItem;
  index: number;
  active: boolean;
  onHover: (index: number) => void;
  onChoose: (item: ContextMenuItem) => void;
  style?: CSSProperties;
}) {
  if (item.separator) return <div role="separator" data-index={index} style={style} className="mx-2 my-1 h-px bg-white/10" onMouseEnter={() => onHover(index)} />;
  const Icon = item.icon;
  return (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      data-index={index}
      style={style}
      aria-disabled={item.disabled || undefined}
      aria-haspopup={item.subItems?.length ? "menu" : undefined}
      data-active={active || undefined}
      onMouseEnter={() => onHover(index)}
      onClick={() => onChoose(item)}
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
      {/* Its own direction: a right-to-left name (a playlist's, a folder's) keeps its punctuation and is cut at its end. */}
      <span dir="auto" className="min-w-0 flex-1 truncate">
        {item.label}
      </span>
      {item.subItems?.length ? <ChevronRight size={16} aria-hidden="true" className="shrink-0" /> : null}
    </button>
  );
});

/**
 * The entries of a sub-menu, drawn from its scrolling area: a sub-menu of thousands of
 * playlists costs what a window's height of them does. While the sub-menu has the keys, the
 * active entry is scrolled to and takes the focus as soon as it is drawn.
 */
function SubMenuEntries({
  scrollElement,
  items,
  active,
  hasKeys,
  onHover,
  onChoose,
}: {
  scrollElement: HTMLElement | null;
  items: ContextMenuItem[];
  active: number;
  hasKeys: boolean;
  onHover: (index: number) => void;
  onChoose: (item: ContextMenuItem) => void;
}) {
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scrollElement,
    estimateSize: (index) => (items[index]?.separator ? separatorHeight : itemHeight),
    overscan: subOverscan,
    paddingStart: menuPadding,
    paddingEnd: menuPadding,
    // Without layout (a menu not yet laid out) the area counts as the tallest a menu may be.
    observeElementRect: (instance, notify) =>
      observeElementRect(instance, (rect) => notify(rect.height > 0 ? rect : { width: menuWidth, height: maxMenuHeight(window.innerHeight) })),
  });

  useEffect(() => {
    if (hasKeys) virtualizer.scrollToIndex(active, { align: "auto" });
  }, [virtualizer, active, hasKeys]);

  // After every drawing: the active entry has the focus once it exists.
  useLayoutEffect(() => {
    if (!hasKeys || !scrollElement) return;
    const entry = scrollElement.querySelector(`[data-index="${active}"]`);
    if (entry instanceof HTMLElement && entry.getAttribute("role") === "menuitem") {
      if (document.activeElement !== entry) entry.focus({ preventScroll: true });
    } else if (!scrollElement.contains(document.activeElement)) {
      scrollElement.focus({ preventScroll: true });
    }
  });

  return (
    <div style={{ position: "relative", height: virtualizer.getTotalSize() - 2 * menuPadding }}>
      {virtualizer.getVirtualItems().map((row) => {
        const item = items[row.index];
        if (!item) return null;
        return (
          <MenuEntry
            key={item.id}
            item={item}
            index={row.index}
            active={row.index === active}
            onHover={onHover}
            onChoose={onChoose}
            style={{ position: "absolute", top: row.start - menuPadding, left: 0, right: 0 }}
          />
        );
      })}
    </div>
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
  const subRef = useRef<HTMLDivElement | null>(null);
  // The sub-menu's element as state too: its entries are drawn from its scrolling area.
  const [subElement, setSubElement] = useState<HTMLDivElement | null>(null);
  const setSub = useCallback((node: HTMLDivElement | null) => {
    subRef.current = node;
    setSubElement(node);
  }, []);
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
      // The sub-menu's entries take the focus themselves, once the one wanted is drawn.
      if (subHasKeys) return;
      const root = menuRef.current;
      const entry = root?.children[active];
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
    // A scroll is told at the next frame, so one made just before the menu opened (the page
    // bringing the pressed button into view) would close it at once on a busy machine: the menu
    // listens from the frame after it opened, when those have been told.
    let frame: number | null = requestAnimationFrame(() => {
      frame = null;
      window.addEventListener("scroll", onScroll, true);
    });
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      window.removeEventListener("keydown", onKey);
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", closeNow);
      window.removeEventListener("scroll", onScroll, true);
    };
  }, [state, activate, choose, giveFocusBack]);

  const hoverMain = useCallback(
    (index: number) => {
      if (index !== latest.current.active) activate(index);
    },
    [activate],
  );
  const hoverSub = useCallback((index: number) => {
    setSubActive(index);
    setSubHasKeys(true);
  }, []);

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
            <MenuEntry key={item.id} item={item} index={index} active={index === active} onHover={hoverMain} onChoose={choose} />
          ))}
        </motion.div>
      )}
      {state && subItems && (
        <motion.div
          key={`sub-${activeItem?.id}`}
          ref={setSub}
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
          <SubMenuEntries scrollElement={subElement} items={subItems} active={subActive} hasKeys={subHasKeys} onHover={hoverSub} onChoose={choose} />
        </motion.div>
      )}
    </AnimatePresence>,
    document.body,
  );
}
