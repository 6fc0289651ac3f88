import { Blend, Check, Folder, Import, ListMusic, Plus, Radio, type LucideIcon } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, type KeyboardEvent as ReactKeyboardEvent, type ReactNode, type RefObject } from "react";
import { cn, useAppNavigate } from "@/design";
import { createNextPlaylist } from "../createPlaylist";

// The small menus of the library: a button that opens a list below it, closed by a press
// outside or Escape; and the Create menu the side bar and the library screen share.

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

/** Closes a popover on a press outside `ref` or on Escape. */
export function usePopoverDismiss(ref: RefObject<HTMLElement | null>, open: boolean, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("pointerdown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [ref, open, close]);
}

export function Popover({ label, open, onToggle, onClose, trigger, children, className }: {
  label: string;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  trigger: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const id = useId();
  usePopoverDismiss(root, open, onClose);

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
      {open && (
        <div ref={list} id={id} role="menu" aria-label={label} className={cn("liquid-chrome absolute top-full z-40 mt-1 w-72 rounded-xl p-1.5 shadow-2xl", className)}>
          {children}
        </div>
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
export function CreateMenu({ open, onToggle, onClose, onCreateFolder, className }: {
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onCreateFolder: () => void;
  className?: string;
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
      className={className}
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
