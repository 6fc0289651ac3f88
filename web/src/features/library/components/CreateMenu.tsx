import { Blend, Check, Folder, Import, ListMusic, Plus, Radio, type LucideIcon } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent as ReactKeyboardEvent, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { cn, useAppNavigate } from "@/design";
import { createNextPlaylist } from "../createPlaylist";

// The small menus of the library: a button that opens a list below it, closed by a press
// outside or Escape; and the Create menu the side bar and the library screen share. The list
// is drawn over the whole window, since the side bar's panel would clip it.

const menuItemSelector = '[role="menuitem"], [role="menuitemradio"]';

/** Where a key moves the focus among n items from the focused index i (−1: none); null for other keys. */
export function popoverItemIndex(key: string, i: number, n: number): number | null {
  switch (key) {
    case "ArrowDown":
      return (i + 1) % n;
    case "ArrowUp":
      return i <= 0 ? n - 1 : i - 1;
    case "Home":
      return 0;
    case "End":
      return n - 1;
    default:
      return null;
  }
}

/** The newest `value`, for listeners that outlive the render that made them. */
function useLatest<T>(value: T): RefObject<T> {
  const latest = useRef(value);
  useLayoutEffect(() => {
    latest.current = value;
  });
  return latest;
}

/** Closes a popover on a press outside all of `refs` or on Escape. */
export function usePopoverDismiss(refs: RefObject<HTMLElement | null>[], open: boolean, close: () => void) {
  const latest = useLatest({ refs, close });
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!latest.current.refs.some((ref) => ref.current?.contains(event.target as Node))) latest.current.close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") latest.current.close();
    };
    document.addEventListener("pointerdown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open, latest]);
}

const popoverMargin = 8;

/** Where the list stands, in window pixels: below its button, aligned to the button's start or end edge, kept inside the window. */
export function popoverPlace(anchor: { left: number; right: number; bottom: number }, width: number, align: "start" | "end", viewport: { width: number; height: number }): CSSProperties {
  const wanted = align === "end" ? anchor.right - width : anchor.left;
  const left = Math.max(popoverMargin, Math.min(wanted, viewport.width - width - popoverMargin));
  const top = anchor.bottom + 4;
  return { left, top, maxHeight: Math.max(viewport.height - top - popoverMargin, 120) };
}

export function Popover({ label, open, onToggle, onClose, trigger, children, className, align = "start" }: {
  label: string;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  trigger: ReactNode;
  children: ReactNode;
  className?: string;
  align?: "start" | "end";
}) {
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const id = useId();
  const [place, setPlace] = useState<CSSProperties | null>(null);
  usePopoverDismiss([root, list], open, onClose);
  const close = useLatest(onClose);

  // Placed once open and again when the window changes size; a scroll behind it closes it,
  // as its button has moved away.
  useLayoutEffect(() => {
    if (!open) {
      setPlace(null);
      return;
    }
    const measure = () => {
      const anchor = button.current?.getBoundingClientRect();
      if (anchor && list.current) setPlace(popoverPlace(anchor, list.current.offsetWidth, align, { width: window.innerWidth, height: window.innerHeight }));
    };
    const onScroll = (event: Event) => {
      if (!list.current?.contains(event.target as Node)) close.current();
    };
    measure();
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", onScroll, true);
    return () => {
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", onScroll, true);
    };
  }, [open, align, close]);

  // Closed while the focus was on one of its items (a choice, Escape): the button takes the
  // focus back before a dialog the choice opens notes where to return it.
  const wasOpen = useRef(open);
  useLayoutEffect(() => {
    if (wasOpen.current && !open && (document.activeElement === document.body || document.activeElement === null)) button.current?.focus();
    wasOpen.current = open;
  }, [open]);

  // Up and Down (Home, End) move through the items, from the button as from an item.
  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (!open) return;
    if (event.key === "Escape" && list.current?.contains(document.activeElement)) {
      button.current?.focus();
      return;
    }
    const items = [...(list.current?.querySelectorAll<HTMLElement>(menuItemSelector) ?? [])];
    const next = items.length > 0 ? popoverItemIndex(event.key, items.indexOf(document.activeElement as HTMLElement), items.length) : null;
    if (next === null) return;
    event.preventDefault();
    items[next]?.focus();
  };

  return (
    <div ref={root} className="relative" onKeyDown={onKeyDown}>
      <button
        ref={button}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        aria-label={label}
        onClick={onToggle}
        className="focus-ring flex items-center gap-1.5 rounded-full p-2 text-textMuted hover:bg-white/8 hover:text-textBase"
      >
        {trigger}
      </button>
      {open &&
        createPortal(
          <div
            ref={list}
            id={id}
            role="menu"
            aria-label={label}
            style={place ?? { visibility: "hidden" }}
            className={cn("liquid-chrome fixed z-[240] w-72 overflow-y-auto rounded-xl p-1.5 shadow-2xl", className)}
          >
            {children}
          </div>,
          document.body,
        )}
    </div>
  );
}

export function MenuButton({ label, hint, icon: Icon, checked, onSelect }: { label: string; hint?: string; icon?: LucideIcon; checked?: boolean; onSelect: () => void }) {
  return (
    <button
      type="button"
      role={checked === undefined ? "menuitem" : "menuitemradio"}
      aria-checked={checked}
      onClick={onSelect}
      className="focus-ring flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left text-sm hover:bg-white/8"
    >
      {Icon && (
        <span className="grid size-8 shrink-0 place-items-center rounded-full bg-white/8">
          <Icon aria-hidden size={16} />
        </span>
      )}
      <span className="min-w-0 flex-1">
        <span className={cn("block font-semibold", checked && "text-brand")}>{label}</span>
        {hint && <span className="block text-xs text-textMuted">{hint}</span>}
      </span>
      {checked && <Check aria-hidden size={16} className="text-brand" />}
    </button>
  );
}


/** "Create": a playlist, a blend, a folder, a jam or an import. */
export function CreateMenu({ open, onToggle, onClose, onCreateFolder, align }: {
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onCreateFolder: () => void;
  align?: "start" | "end";
}) {
  const navigate = useAppNavigate();
  const items = [
    { label: "Playlist", hint: "Create a playlist with songs or episodes", icon: ListMusic, run: () => void createNextPlaylist(navigate) },
    { label: "Blend", hint: "Combine your friends' tastes into a playlist", icon: Blend, run: () => navigate.push("/blend") },
    { label: "Folder", hint: "Organize your playlists", icon: Folder, run: onCreateFolder },
    { label: "Jam", hint: "Listen together from anywhere", icon: Radio, run: () => navigate.push("/jam") },
    { label: "Import", hint: "Import your Spotify music natively", icon: Import, run: () => navigate.push("/import") },
  ];
  return (
    <Popover
      label="Create"
      open={open}
      onToggle={onToggle}
      onClose={onClose}
      align={align}
      trigger={<Plus aria-hidden size={20} className={cn("transition-transform motion-reduce:transition-none", open && "rotate-45")} />}
    >
      {items.map(({ label, hint, icon, run }) => (
        <MenuButton
          key={label}
          label={label}
          hint={hint}
          icon={icon}
          onSelect={() => {
            onClose();
            run();
          }}
        />
      ))}
    </Popover>
  );
}
