import type { MouseEvent } from "react";
import { AppLink } from "@/design";
import { Artwork, type ArtworkIcon } from "./Artwork";
import { PlayButton } from "./PlayButton";
import { cardWidth, focusRing } from "./styles";

export interface BrowseCardProps {
  href: string;
  title: string;
  subtitle: string;
  artworkUrl: string | null;
  shape?: "square" | "circle";
  icon?: ArtworkIcon;
  isActive?: boolean;
  /** Without it the card has no play button (for example while a shared session forbids control). */
  onPlay?: () => void;
  playBusy?: boolean;
  onContextMenu?: (event: MouseEvent) => void;
}

/** A card of a shelf or grid: artwork, a play button, and a title linking to the item. */
export function BrowseCard({ href, title, subtitle, artworkUrl, shape = "square", icon, isActive = false, onPlay, playBusy, onContextMenu }: BrowseCardProps) {
  return (
    <div onContextMenu={onContextMenu} className={`group relative ${cardWidth}`}>
      <div className="rounded-2xl bg-white/4 p-3.5 transition-colors group-focus-within:bg-white/10 group-hover:bg-white/10">
        <div className="relative">
          <Artwork url={artworkUrl} size={180} round={shape === "circle"} icon={icon} className="w-full shadow-md" />
          {onPlay && (
            <PlayButton
              label={`Play ${title}`}
              busy={playBusy}
              onClick={onPlay}
              className={`absolute right-2 bottom-2 z-10 transition-all ${isActive ? "" : "translate-y-2 opacity-0 group-focus-within:translate-y-0 group-focus-within:opacity-100 group-hover:translate-y-0 group-hover:opacity-100"}`}
            />
          )}
        </div>
        <div className="mt-4 min-h-11">
          <AppLink
            href={href}
            title={title}
            className={`block truncate rounded font-bold tracking-tight after:absolute after:inset-0 after:content-[''] group-hover:text-accent ${isActive ? "text-accent" : ""} ${focusRing}`}
          >
            {title}
          </AppLink>
          <p title={subtitle} className="mt-1 truncate text-sm font-medium text-textMuted">
            {subtitle || "\u00a0"}
          </p>
        </div>
      </div>
    </div>
  );
}
