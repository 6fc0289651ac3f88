import { Loader2 } from "lucide-react";
import type { MouseEvent as ReactMouseEvent } from "react";
import { AppLink } from "./AppLink";
import { cn } from "./cn";
import { CollectionArtwork } from "./CollectionArtwork";
import { PlayIcon } from "./icons";
import { shownName } from "./names";

export interface MediaCardProps {
  href: string;
  title: string;
  subtitle?: string | null;
  artworkUrl?: string | null;
  first4Artworks?: readonly string[] | null;
  onPlay?: () => void;
  /** While a play of this card (or its shelf) is on its way: a spinner, and no second press. */
  playBusy?: boolean;
  isActive?: boolean;
  onRequestMenu?: (event: ReactMouseEvent) => void;
  className?: string;
  shape?: "square" | "circle";
}

/**
 * A card for an album, artist, playlist or track. A click anywhere follows the title link,
 * except on the play button, which appears on hover or focus (always on the active card)
 * and only when a play action is given.
 */
export function MediaCard({
  href,
  title,
  subtitle,
  artworkUrl,
  first4Artworks,
  onPlay,
  playBusy = false,
  isActive = false,
  onRequestMenu,
  className = "w-[140px] sm:w-[160px] md:w-[180px]",
  shape = "square",
}: MediaCardProps) {
  const subtitleText = subtitle ? subtitle : "\u00a0";
  const shownTitle = shownName(title);
  return (
    <div className={cn("group/card relative shrink-0 snap-start", className)} onContextMenu={onRequestMenu} data-active={isActive || undefined}>
      <div className="liquid-card relative rounded-[14px] bg-elevated p-[14px] transition-colors group-hover/card:bg-highlight group-focus-within/card:bg-highlight">
        <div className="relative">
          <CollectionArtwork
            artworkUrl={artworkUrl}
            first4Artworks={first4Artworks}
            className={cn("liquid-card-art aspect-square w-full", shape === "circle" ? "rounded-full" : "rounded-[10px]")}
          />
          {onPlay && (
            <button
              type="button"
              aria-label={`Play ${shownTitle}`}
              disabled={playBusy}
              aria-busy={playBusy || undefined}
              onClick={(event) => {
                event.preventDefault();
                event.stopPropagation();
                onPlay();
              }}
              className={cn(
                "focus-ring absolute right-2 bottom-2 z-10 flex h-12 w-12 items-center justify-center rounded-full bg-brand text-[#000] shadow-dialog disabled:cursor-wait",
                "transition-[opacity,translate,scale] duration-300 ease-[var(--liquid-ease)] hover:scale-[1.06] active:scale-[0.94]",
                isActive || playBusy
                  ? "translate-y-0 opacity-100"
                  : "translate-y-2 opacity-0 group-hover/card:translate-y-0 group-hover/card:opacity-100 group-focus-within/card:translate-y-0 group-focus-within/card:opacity-100",
              )}
            >
              {playBusy ? (
                <Loader2 aria-hidden size={20} className="animate-spin motion-reduce:animate-none" />
              ) : (
                <PlayIcon width={20} height={20} className="translate-x-[2px]" />
              )}
            </button>
          )}
        </div>
        <div className="mt-4 min-h-[44px]">
          <AppLink
            href={href}
            title={shownTitle}
            className="focus-ring block truncate rounded-subtle after:absolute after:inset-0 after:content-['']"
          >
            <span
              dir="auto"
              className={cn(
                "text-feature font-bold tracking-tight transition-colors group-hover/card:text-brandBright",
                isActive ? "text-brand" : "text-textBright",
              )}
            >
              {shownTitle}
            </span>
          </AppLink>
          <p className="mt-1 truncate text-caption font-medium text-textDim" title={subtitle ?? undefined}>
            {subtitleText}
          </p>
        </div>
      </div>
    </div>
  );
}
