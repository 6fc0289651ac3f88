import { Blend, Folder, Home, Import, Library, ListMusic, Plus, Radio, Search, type LucideIcon } from "lucide-react";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { AppLink, cn, useAppNavigate, usePathname } from "@/design";
import { createNextPlaylist } from "../createPlaylist";
import { CreateFolderDialog } from "./LibraryDialogs";

// The bottom navigation of narrow windows, in place of the side bar.

const links = [
  { label: "Home", href: "/home", icon: Home },
  { label: "Search", href: "/search", icon: Search },
  { label: "Library", href: "/library", icon: Library },
] as const;

export function isCurrentPath(pathname: string, target: string): boolean {
  return pathname === target || pathname.startsWith(`${target}/`);
}

interface CreateItem {
  label: string;
  hint: string;
  icon: LucideIcon;
  run: () => void;
}

export function SidebarNav() {
  const pathname = usePathname();
  const navigate = useAppNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const [folderOpen, setFolderOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menuId = useId();

  useEffect(() => {
    if (!menuOpen) return;
    const onPress = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    document.addEventListener("pointerdown", onPress);
    return () => document.removeEventListener("pointerdown", onPress);
  }, [menuOpen]);

  useEffect(() => {
    if (menuOpen) root.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [menuOpen]);

  const close = (returnFocus = true) => {
    setMenuOpen(false);
    if (returnFocus) button.current?.focus();
  };
  const items: CreateItem[] = [
    { label: "Playlist", hint: "Create a playlist", icon: ListMusic, run: () => void createNextPlaylist(navigate) },
    { label: "Blend", hint: "Combine tastes", icon: Blend, run: () => navigate.push("/blend") },
    { label: "Folder", hint: "Organize playlists", icon: Folder, run: () => setFolderOpen(true) },
    { label: "Jam", hint: "Listen together", icon: Radio, run: () => navigate.push("/jam") },
    { label: "Import", hint: "Import Spotify music", icon: Import, run: () => navigate.push("/import") },
  ];

  const onMenuKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const entries = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="menuitem"]')];
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const go = (index: number) => entries[(index + entries.length) % entries.length]?.focus();
    if (event.key === "ArrowDown") go(at + 1);
    else if (event.key === "ArrowUp") go(at - 1);
    else if (event.key === "Home") go(0);
    else if (event.key === "End") go(entries.length - 1);
    else if (event.key === "Escape" || event.key === "Tab") close(event.key === "Escape");
    else return;
    if (event.key !== "Tab") event.preventDefault();
  };

  return (
    <nav aria-label="Primary" className="flex h-16 shrink-0 items-stretch justify-around border-t border-white/8 px-2 md:hidden">
      {links.map(({ label, href, icon: Icon }) => {
        const current = isCurrentPath(pathname, href);
        return (
          <AppLink
            key={href}
            href={href}
            aria-current={current ? "page" : undefined}
            className={cn(
              "focus-ring flex flex-1 flex-col items-center justify-center gap-1 rounded-lg text-[11px] font-semibold",
              current ? "text-textBase" : "text-textMuted hover:text-textBase",
            )}
          >
            <Icon aria-hidden size={22} strokeWidth={current ? 2.5 : 2} />
            {label}
          </AppLink>
        );
      })}
      <div ref={root} className="relative flex flex-1">
        <button
          ref={button}
          type="button"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          aria-controls={menuOpen ? menuId : undefined}
          onClick={() => setMenuOpen((open) => !open)}
          className="focus-ring flex flex-1 flex-col items-center justify-center gap-1 rounded-lg text-[11px] font-semibold text-textMuted hover:text-textBase"
        >
          <Plus aria-hidden size={22} />
          Create
        </button>
        {menuOpen && (
          <div
            id={menuId}
            role="menu"
            aria-label="Create"
            onKeyDown={onMenuKey}
            className="liquid-chrome absolute right-0 bottom-full z-50 mb-2 w-64 rounded-2xl p-1.5 shadow-2xl"
          >
            {items.map(({ label, hint, icon: Icon, run }) => (
              <button
                key={label}
                type="button"
                role="menuitem"
                tabIndex={-1}
                onClick={() => {
                  close(false);
                  run();
                }}
                className="focus-ring flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left hover:bg-white/8 focus:bg-white/8"
              >
                <span className="grid size-9 place-items-center rounded-full bg-white/8">
                  <Icon aria-hidden size={18} />
                </span>
                <span className="min-w-0">
                  <span className="block text-sm font-semibold">{label}</span>
                  <span className="block text-xs text-textMuted">{hint}</span>
                </span>
              </button>
            ))}
          </div>
        )}
      </div>
      <CreateFolderDialog isOpen={folderOpen} onClose={() => setFolderOpen(false)} />
    </nav>
  );
}
