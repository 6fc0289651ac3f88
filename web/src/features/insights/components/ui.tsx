// Small pieces the insight screens share.
import { useEffect, type ReactNode, type RefObject } from "react";
import { ownArtistKeyPrefix, ownTrackKey, resolveArtworkUrl, type TrackView } from "@/api";
import { AppLink, cn } from "@/design";

export const focusRing = "outline-none focus-visible:ring-2 focus-visible:ring-brand";

/** A titled block of an insight screen, directly under the screen's own heading. */
export function Card({ title, children, className }: { title?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={cn("flex flex-col gap-3 rounded-2xl border border-white/8 bg-white/4 p-5", className)}>
      {title ? <h2 className="text-body font-bold text-textBright">{title}</h2> : null}
      {children}
    </section>
  );
}

export function Tile({ label, value, hint }: { label: string; value: ReactNode; hint?: ReactNode }) {
  return (
    <div className="flex flex-col gap-1 rounded-2xl border border-white/8 bg-white/4 p-4">
      <span className="text-caption text-textMuted">{label}</span>
      <span className="text-feature font-bold text-textBright">{value}</span>
      {hint ? <span className="text-caption text-textMuted">{hint}</span> : null}
    </div>
  );
}

/** A circular image, or the first letter of the name. */
export function ArtistAvatar({ name, imageUrl, size }: { name: string; imageUrl?: string | null; size: number }) {
  return imageUrl ? (
    <img src={resolveArtworkUrl(imageUrl)} alt="" width={size} height={size} className="shrink-0 rounded-full object-cover" style={{ width: size, height: size }} />
  ) : (
    <span
      aria-hidden="true"
      className="flex shrink-0 items-center justify-center rounded-full bg-white/10 font-bold text-textBright"
      style={{ width: size, height: size }}
    >
      {(name.charAt(0) || "?").toUpperCase()}
    </span>
  );
}

/**
 * A link to a path the service gave. Only in-app paths are followed; anything else (another
 * site, another scheme) is drawn without a link.
 */
export function InAppLink({ href, className, children, ...rest }: { href: string | null; className?: string; children: ReactNode; "aria-label"?: string }) {
  const inApp = href !== null && href.startsWith("/") && !href.startsWith("//") && !href.startsWith("/\\");
  return inApp ? (
    <AppLink href={href} className={cn(className, focusRing)} {...rest}>
      {children}
    </AppLink>
  ) : (
    <div className={className}>{children}</div>
  );
}

export const localeNumber = (n: number) => n.toLocaleString();

/** The local hour and minute of a time; "--:--" for one the service could not give. */
export const localTime = (iso: string | null) =>
  iso === null ? "--:--" : new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });

/** Closes a popup on a mouse press outside `ref` or on Escape, while it is open. */
export function useDismiss(open: boolean, ref: RefObject<HTMLElement | null>, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const outside = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("mousedown", outside);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", outside);
      document.removeEventListener("keydown", escape);
    };
  }, [open, ref, close]);
}

/** The queue's copy of a song the service names by id and artist names only. */
export function namedTrackView(
  id: string,
  song: { title: string; artistNames: string[]; artworkUrl: string | null; durationMs?: number | null; albumTitle?: string | null; isExplicit?: boolean },
): TrackView {
  return {
    id: ownTrackKey(id),
    title: song.title,
    artists: song.artistNames.map((name) => ({ id: ownArtistKeyPrefix + name, name })),
    albumId: null,
    albumTitle: song.albumTitle ?? null,
    artworkUrl: song.artworkUrl,
    durationMs: song.durationMs ?? 0,
    isExplicit: song.isExplicit ?? false,
  };
}
