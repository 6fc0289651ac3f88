import { BadgeCheck } from "lucide-react";
import type { ReactNode } from "react";
import { largeArtworkWidth, resolveArtworkUrl } from "@/api";
import { cn, CollectionArtwork, shownName } from "@/design";
import { useHeaderTint } from "./headerTint";

export interface EntityHeaderProps {
  tintSeed: string;
  eyebrow: string;
  title: string;
  artworkUrl: string | null;
  first4Artworks?: readonly string[];
  shape: "square" | "circle";
  meta: string[];
  description?: string | null;
  ownerSlot?: ReactNode;
  action?: ReactNode;
  isVerified?: boolean;
  backgroundImageUrl?: string | null;
  onEditClick?: () => void;
  children?: ReactNode;
}

/** The top of an entity page: tinted wash, artwork, title, meta line and action row. */
export function EntityHeader({
  tintSeed,
  eyebrow,
  title,
  artworkUrl,
  first4Artworks,
  shape,
  meta,
  description = null,
  ownerSlot,
  action,
  isVerified = false,
  backgroundImageUrl = null,
  onEditClick,
  children,
}: EntityHeaderProps) {
  const tint = useHeaderTint(tintSeed, artworkUrl);
  // The wash under the header's text: the tint a little darker in the dark theme, a pastel of it in the light.
  const wash = `color-mix(in srgb, ${tint} var(--tar-header-wash, 100%), rgb(var(--tar-paper)))`;
  const [firstMeta, ...restMeta] = meta;
  const titleClass = "font-black leading-[1.08] tracking-tight text-textBright [font-size:clamp(3rem,5vw,6rem)]";
  // A long name (up to 120 characters) stops after three lines with an ellipsis, the whole of it
  // in the tooltip, so the play button and the songs stay in the first screen; a long unbroken
  // word wraps wherever it must. Its own direction: a right-to-left name keeps its punctuation
  // on its left and is cut at its end, not at its first word.
  const clampClass = "line-clamp-3 pb-[0.06em] text-start [overflow-wrap:anywhere]";
  const shownTitle = shownName(title);
  return (
    // No stacking context of its own: the tint layers below then sit behind the whole page's
    // content, the action row under the header included, instead of being painted over it.
    <header className="relative">
      <div
        aria-hidden
        data-testid="header-tint"
        data-tint={tint}
        className="pointer-events-none absolute -inset-x-4 -top-6 -z-10 h-[500px] md:-inset-x-8"
        style={{ background: `linear-gradient(to bottom, ${wash}, transparent)` }}
      />
      <div
        aria-hidden
        className="pointer-events-none absolute -inset-x-4 -top-6 -z-10 h-[332px] [mask-image:linear-gradient(to_bottom,black_55%,transparent)] md:-inset-x-8"
        style={{ backgroundColor: wash }}
      >
        {backgroundImageUrl && (
          <div
            className="absolute inset-0 bg-cover"
            style={{
              backgroundImage: `linear-gradient(rgb(0 0 0 / 0.15), rgb(0 0 0 / 0.65)), url("${resolveArtworkUrl(backgroundImageUrl, largeArtworkWidth)}")`,
              backgroundPosition: "center 20%",
            }}
          />
        )}
      </div>
      <div className="flex flex-col gap-6 pt-6 md:flex-row md:items-end">
        <CollectionArtwork
          artworkUrl={artworkUrl}
          first4Artworks={first4Artworks}
          className={cn("size-48 shrink-0 shadow-2xl xl:size-58", shape === "circle" ? "rounded-full" : "rounded-[14px]")}
        />
        <div className="flex min-w-0 flex-col gap-3">
          {isVerified ? (
            <span className="flex items-center gap-1.5 text-sm font-semibold text-textBright">
              <BadgeCheck aria-hidden className="size-5 text-sky-400 [[data-theme=light]_&]:text-sky-700" /> Verified Artist
            </span>
          ) : (
            <span className="text-xs font-bold uppercase tracking-widest text-textBright">{eyebrow}</span>
          )}
          {onEditClick ? (
            <h1 className={titleClass}>
              {/* The clamp sits on the text inside: WebKit clamps no lines of a button itself, so
                  the owner's long name ran on for ten lines and pushed the play button off screen.
                  The button keeps the whole name as its label and tooltip. */}
              <button type="button" onClick={onEditClick} title={shownTitle} className="block w-full text-start">
                <span dir="auto" className={clampClass}>
                  {shownTitle}
                </span>
              </button>
            </h1>
          ) : (
            <h1 className={cn(titleClass, clampClass)} dir="auto" title={shownTitle}>
              {shownTitle}
            </h1>
          )}
          {description &&
            (onEditClick ? (
              <button type="button" onClick={onEditClick} className="text-left text-sm text-textBase/85 [overflow-wrap:anywhere]">
                {description}
              </button>
            ) : (
              <p className="text-sm text-textBase/85 [overflow-wrap:anywhere]">{description}</p>
            ))}
          {(ownerSlot || meta.length > 0) && (
            // Every entry leads with its separator, and the line is drawn one separator further
            // left inside a box that clips sideways: the entry that starts a line (the first, or
            // one that wrapped) shows none. The box reaches 4 px past the title's edge for focus rings.
            <div className="-ml-1 pl-1 [overflow-x:clip]">
              <p className="-ml-5 flex flex-wrap items-center text-sm text-textBase" data-testid="entity-meta">
                {ownerSlot && <MetaEntry>{ownerSlot}</MetaEntry>}
                {firstMeta !== undefined && <MetaEntry className="font-bold">{firstMeta}</MetaEntry>}
                {restMeta.map((entry, index) => (
                  <MetaEntry key={index}>{entry}</MetaEntry>
                ))}
              </p>
            </div>
          )}
        </div>
      </div>
      {action && <div className="mt-6 flex flex-wrap items-center gap-4">{action}</div>}
      {children}
    </header>
  );
}

function MetaEntry({ className, children }: { className?: string; children: ReactNode }) {
  return (
    <span className={cn("flex items-center", className)}>
      <span aria-hidden className="w-5 shrink-0 text-center font-normal">
        •
      </span>
      {children}
    </span>
  );
}
