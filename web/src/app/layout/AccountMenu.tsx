import { AnimatePresence, motion } from "framer-motion";
import { BarChart3, Clock, Dna, Download, History, LogOut, Radio, Settings, Sparkles, Users, type LucideIcon } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useFormStatus } from "react-dom";
import { AppLink, cn } from "@/design";
import { logOut } from "./signOut";

export interface MenuLink {
  label: string;
  href: string;
  icon: LucideIcon;
}

export const userMenuSections: readonly { title: string; links: readonly MenuLink[] }[] = [
  {
    title: "Listen",
    links: [
      { label: "Friends listening", href: "/friends", icon: Users },
      { label: "Radio & recommendations", href: "/radio", icon: Radio },
      { label: "Recents", href: "/recents", icon: Clock },
    ],
  },
  {
    title: "Your music",
    links: [
      { label: "Listening stats", href: "/stats", icon: BarChart3 },
      { label: "Sound Capsule", href: "/capsule", icon: Sparkles },
      { label: "Music DNA Evolution", href: "/dna", icon: Dna },
      { label: "Time Machine", href: "/time-machine", icon: History },
    ],
  },
];

const accountLinks: readonly MenuLink[] = [
  { label: "Settings", href: "/account", icon: Settings },
  { label: "Downloads", href: "/downloads", icon: Download },
];

/** The avatar's letter: the display name's first character, or the product's initial for a blank name. */
export function accountInitial(displayName: string): string {
  const trimmed = displayName.trim();
  return (trimmed ? [...trimmed][0] : "T").toUpperCase();
}

/** Where ArrowDown and ArrowUp move the focus among n items from the focused index i (−1: none). */
export function nextMenuIndex(current: number, count: number, key: "ArrowDown" | "ArrowUp"): number {
  return key === "ArrowDown" ? (current + 1) % count : (current - 1 + count) % count;
}

// In a short window (down to 600 px high) the items draw closer (the max-height variants), so
// that the whole menu, "Log out" at its foot, fits under the title bar rather than scrolling inside.
const itemClass =
  "focus-ring flex w-full items-center gap-3 rounded-[10px] px-3 py-2 [@media(max-height:720px)]:py-1 text-left text-[14px] font-medium text-textBase/90 outline-none transition-colors hover:bg-white/8 focus-visible:bg-white/8";

export function UserMenuLink({ link, onClose }: { link: MenuLink; onClose: () => void }) {
  const Icon = link.icon;
  return (
    <AppLink href={link.href} role="menuitem" onClick={onClose} className={itemClass}>
      <Icon size={16} aria-hidden="true" className="shrink-0 text-textMuted" />
      {link.label}
    </AppLink>
  );
}

function Avatar({ displayName, avatarUrl, size }: { displayName: string; avatarUrl: string | null; size: string }) {
  return (
    <span className={cn("flex shrink-0 items-center justify-center overflow-hidden rounded-full bg-brand font-bold text-black", size)}>
      {avatarUrl ? <img src={avatarUrl} alt="" className="h-full w-full object-cover" /> : accountInitial(displayName)}
    </span>
  );
}

function MenuGroup({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={title} className="flex flex-col gap-0.5 py-1.5 [@media(max-height:720px)]:py-1">
      <p className="px-3 pb-1 text-[11px] font-bold tracking-wider text-textMuted uppercase">{title}</p>
      {children}
    </div>
  );
}

export interface AccountMenuProps {
  displayName: string;
  handle: string | null;
  avatarUrl: string | null;
}

export function AccountMenu({ displayName, handle, avatarUrl }: AccountMenuProps) {
  const [open, setOpen] = useState(false);
  const containerRef = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const close = () => setOpen(false);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!containerRef.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        // The focus would go with the menu's items: the button takes it back.
        if (menuRef.current?.contains(document.activeElement)) buttonRef.current?.focus();
        setOpen(false);
        return;
      }
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      const items = [...(menuRef.current?.querySelectorAll<HTMLElement>("[role='menuitem']") ?? [])];
      if (items.length === 0) return;
      event.preventDefault();
      const current = items.indexOf(document.activeElement as HTMLElement);
      items[nextMenuIndex(current, items.length, event.key)]?.focus();
    };
    document.addEventListener("pointerdown", onPointerDown);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [open]);

  const profileHref = handle ? `/user/${handle}` : "/account";
  return (
    <div ref={containerRef} className="relative">
      <button
        ref={buttonRef}
        type="button"
        aria-label="Account menu"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
        className="focus-ring flex rounded-full ring-2 ring-transparent transition-[box-shadow] hover:ring-white/20"
      >
        <Avatar displayName={displayName} avatarUrl={avatarUrl} size="h-8 w-8 text-sm md:h-9 md:w-9" />
      </button>
      <AnimatePresence>
        {open && (
          <motion.div
            ref={menuRef}
            role="menu"
            aria-label="Account"
            initial={{ opacity: 0, y: -6 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: -6 }}
            transition={{ duration: 0.22, ease: [0.32, 0.72, 0, 1] }}
            style={{ maxHeight: "calc(100vh - 88px)", width: "min(19rem, calc(100vw - 24px))" }}
            className="liquid-chrome absolute top-full right-0 z-[250] mt-2 flex origin-top-right flex-col overflow-y-auto rounded-[18px] p-2 shadow-2xl"
          >
            <AppLink href={profileHref} role="menuitem" onClick={close} className={cn(itemClass, "gap-3 py-2.5 [@media(max-height:720px)]:py-1.5")}>
              <Avatar displayName={displayName} avatarUrl={avatarUrl} size="h-11 w-11 text-lg" />
              <span className="flex min-w-0 flex-col">
                <span className="truncate font-bold">{displayName}</span>
                <span className="truncate text-[13px] text-textMuted">{handle ? `@${handle} · View profile` : "View profile"}</span>
              </span>
            </AppLink>
            {userMenuSections.map((section) => (
              <MenuGroup key={section.title} title={section.title}>
                {section.links.map((link) => (
                  <UserMenuLink key={link.href} link={link} onClose={close} />
                ))}
              </MenuGroup>
            ))}
            <MenuGroup title="Account">
              {accountLinks.map((link) => (
                <UserMenuLink key={link.href} link={link} onClose={close} />
              ))}
            </MenuGroup>
            <div role="separator" className="my-1 h-px bg-white/10" />
            <form action={logOut}>
              <LogOutItem />
            </form>
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}

/**
 * "Log out" says that it is under way: the user's changes still on their way are answered before
 * the session ends, which on a slow network takes a while. A second press meanwhile does nothing.
 */
function LogOutItem() {
  const { pending } = useFormStatus();
  return (
    <button
      type="submit"
      role="menuitem"
      aria-disabled={pending || undefined}
      onClick={(event) => {
        if (pending) event.preventDefault();
      }}
      className={cn(itemClass, "aria-disabled:cursor-wait aria-disabled:opacity-70")}
    >
      <LogOut size={16} aria-hidden="true" className="shrink-0 text-textMuted" />
      {pending ? "Logging out…" : "Log out"}
    </button>
  );
}
