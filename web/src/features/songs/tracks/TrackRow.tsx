// One row of a song list, its column header, its like button and the explicit badge. Rows
// read single values from the stores, so in a long list only the rows whose song starts,
// whose like changes or whose download moves draw again.
import { Clock3, Music, Pause, Play, Trash2 } from "lucide-react";
import { memo, type KeyboardEvent, type MouseEvent } from "react";
import { bareTrackId, resolveArtworkUrl, type TrackView } from "@/api";
import type { PlaybackContextType } from "@/api/contracts";
import {
  AddToLibraryIcon,
  AppLink,
  cn,
  DownloadedIcon,
  DownloadIcon,
  NowPlayingBars,
  SavedInLibraryIcon,
  useAppNavigate,
  type ContextMenuItem,
} from "@/design";
import { formatDuration, isJamControlDenied, usePlayerStore } from "@/features/player";
import { useTrackDownload, useTrackLike } from "./trackServices";
import { artistPath, trackPath } from "../paths";
import { trackMenuItems } from "./trackMenu";

/** "queue": the playlist's columns without the date added, which a queued song does not have. */
export type TrackRowVariant = "playlist" | "blend" | "compact" | "queue";

export interface TrackRowContext {
  type: PlaybackContextType;
  id: string | null;
  label: string | null;
}

export interface TrackRowProps {
  index: number;
  track: TrackView;
  variant?: TrackRowVariant;
  albumTitle?: string | null;
  addedAtLabel?: string | null;
  addedByLabel?: string | null;
  contextTracks?: readonly TrackView[];
  playbackContext?: TrackRowContext;
  isUnavailable?: boolean;
  showArtwork?: boolean;
  onPlay?: () => void;
  onRequestMenu?: (event: MouseEvent, items: ContextMenuItem[]) => void;
  onRemoveTrack?: () => void;
}

/** Grid tracks shared by the header and the rows: number, title, album, added, actions. */
export function trackGridClass(variant: TrackRowVariant): string {
  if (variant === "compact") return "grid-cols-[var(--track-number-width,16px)_minmax(0,1fr)_auto]";
  if (variant === "queue") return "grid-cols-[var(--track-number-width,16px)_minmax(0,1fr)_auto] md:grid-cols-[var(--track-number-width,16px)_minmax(0,4fr)_minmax(0,3fr)_auto]";
  return "grid-cols-[var(--track-number-width,16px)_minmax(0,4fr)_minmax(0,2fr)_auto] md:grid-cols-[var(--track-number-width,16px)_minmax(0,4fr)_minmax(0,3fr)_minmax(0,2fr)_auto]";
}

/** The width of the number column for a list of `count` songs. */
export function trackNumberWidth(count: number): string {
  return `max(16px, ${String(Math.max(1, count)).length}ch)`;
}

const rowHover = "group-hover/row:opacity-100 group-focus-within/row:opacity-100";

export function ExplicitBadge({ className }: { className?: string }) {
  return (
    <span
      aria-label="Explicit"
      title="Explicit"
      className={cn("inline-grid size-4 shrink-0 place-items-center rounded-sm bg-textMuted/80 text-[10px] font-bold leading-none text-base", className)}
    >
      E
    </span>
  );
}

export function TrackListHeader({ variant = "playlist" }: { variant?: TrackRowVariant }) {
  return (
    <div
      role="row"
      className={cn(
        // Opaque: the rows scroll under it, and where no backdrop blur is drawn a see-through header reads as laid over the first row.
        "sticky top-0 z-10 grid items-center gap-4 border-b border-white/10 bg-[rgb(var(--tar-base))] px-4 py-2 text-xs uppercase tracking-wide text-textMuted",
        trackGridClass(variant),
      )}
    >
      <span role="columnheader" className="text-right">
        #
      </span>
      <span role="columnheader">Title</span>
      {variant !== "compact" && (
        <span role="columnheader" className="hidden truncate md:block">
          Album
        </span>
      )}
      {variant === "blend" && <span role="columnheader">Added by</span>}
      {variant === "playlist" && (
        <span role="columnheader" className="truncate">
          Date added
        </span>
      )}
      <span role="columnheader" className="flex justify-end pr-1">
        <Clock3 aria-label="Duration" role="img" className="size-4" />
      </span>
    </div>
  );
}

/** Likes and unlikes one song; the row does not take the click. */
export function TrackLikeButton({ trackId, size = 16, alwaysVisible = false }: { trackId: string; size?: number; alwaysVisible?: boolean }) {
  const like = useTrackLike(trackId);
  return (
    <button
      type="button"
      aria-label={like.isLiked ? "Remove from Liked Songs" : "Save to Liked Songs"}
      aria-pressed={like.isLiked}
      onClick={(event) => {
        event.stopPropagation();
        void like.toggle();
      }}
      className={cn(
        "grid place-items-center rounded-full outline-none transition hover:scale-105 focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-brand",
        like.isLiked ? "text-brand" : cn("text-textMuted hover:text-textBright", !alwaysVisible && cn("opacity-0", rowHover)),
      )}
    >
      {like.isLiked ? <SavedInLibraryIcon width={size} height={size} /> : <AddToLibraryIcon width={size} height={size} />}
    </button>
  );
}

/** Whether an event started on a link or button of the row rather than on the row itself. */
function fromControl(event: { target: EventTarget; currentTarget: EventTarget }): boolean {
  const target = event.target as Element | null;
  const control = target?.closest?.("a, button, input");
  return control != null && control !== event.currentTarget && (event.currentTarget as Element).contains(control);
}

function TrackRowView({
  index,
  track,
  variant = "playlist",
  albumTitle = null,
  addedAtLabel = null,
  addedByLabel = null,
  contextTracks,
  playbackContext,
  isUnavailable = false,
  showArtwork,
  onPlay,
  onRequestMenu,
  onRemoveTrack,
}: TrackRowProps) {
  const bare = bareTrackId(track.id);
  const isCurrent = usePlayerStore((state) => state.nowPlaying !== null && bareTrackId(state.nowPlaying.id) === bare);
  const isPlaying = usePlayerStore((state) => state.isPlaying) && isCurrent;
  const canControl = usePlayerStore((state) => !isJamControlDenied(state));
  const download = useTrackDownload(track.id);
  const navigate = useAppNavigate();
  const unavailable = isUnavailable || (download.offlineMode && download.state !== "done");
  const inert = unavailable || !canControl;
  const withArtwork = showArtwork ?? variant !== "compact";

  const play = () => {
    if (inert) return;
    if (onPlay) return onPlay();
    const player = usePlayerStore.getState();
    if (isCurrent) return isPlaying ? player.pause() : player.resume();
    player.playTrack(track, {
      contextTracks,
      context: playbackContext ?? { type: "playlist", id: null, label: albumTitle },
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Enter on a link or button inside the row is that control's own.
    if (event.key !== "Enter" || event.target !== event.currentTarget) return;
    event.preventDefault();
    play();
  };

  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    if (!onRequestMenu) return;
    const items = trackMenuItems(track, {
      navigate: navigate.push,
      unavailable,
      missing: isUnavailable,
      download: { state: download.state },
    });
    onRequestMenu(event, items);
  };

  const playLabel = unavailable ? `${track.title} is unavailable` : `${isPlaying ? "Pause" : "Play"} ${track.title}`;

  return (
    <div
      role="row"
      tabIndex={0}
      aria-disabled={unavailable || undefined}
      aria-current={isCurrent || undefined}
      aria-label={track.title}
      data-track-index={index}
      onDoubleClick={(event) => {
        if (!fromControl(event)) play();
      }}
      onKeyDown={onKeyDown}
      onContextMenu={onContextMenu}
      className={cn(
        "group/row grid h-14 items-center gap-4 rounded-md px-4 outline-none hover:bg-white/8 focus-visible:bg-white/8 focus-visible:ring-2 focus-visible:ring-brand",
        trackGridClass(variant),
        unavailable && "opacity-50",
      )}
    >
      <span role="gridcell" className={cn("relative grid h-8 place-items-center justify-end text-sm tabular-nums", isCurrent ? "text-brand" : "text-textMuted")}>
        <span className={cn("transition-opacity", "group-hover/row:opacity-0 group-focus-within/row:opacity-0")}>
          {isCurrent ? <NowPlayingBars playing={isPlaying} /> : index + 1}
        </span>
        <button
          type="button"
          aria-label={playLabel}
          disabled={inert}
          onClick={(event) => {
            event.stopPropagation();
            play();
          }}
          className={cn(
            "absolute inset-y-0 right-0 grid w-8 place-items-center rounded text-textBright opacity-0 outline-none focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-brand disabled:cursor-not-allowed",
            rowHover,
          )}
        >
          {isPlaying ? <Pause aria-hidden className="size-4" fill="currentColor" /> : <Play aria-hidden className="size-4" fill="currentColor" />}
        </button>
      </span>

      <span role="gridcell" className="flex min-w-0 items-center gap-3">
        {withArtwork &&
          (track.artworkUrl ? (
            <img src={resolveArtworkUrl(track.artworkUrl, 80)} alt="" loading="lazy" decoding="async" className="size-10 shrink-0 rounded object-cover" />
          ) : (
            <span aria-hidden className="grid size-10 shrink-0 place-items-center rounded bg-white/8 text-textMuted">
              <Music className="size-4" />
            </span>
          ))}
        <span className="min-w-0">
          <AppLink href={trackPath(track.id)} className={cn("block truncate font-medium link-focus hover:underline", isCurrent ? "text-brand" : "text-textBright")}>
            {track.title}
          </AppLink>
          <span className="flex min-w-0 items-center gap-1.5 text-sm text-textMuted">
            {download.state === "done" && <DownloadedIcon size={14} className="shrink-0" />}
            {download.state !== null && download.state !== "done" && (
              <span role="img" aria-label="Downloading" className="shrink-0 animate-pulse text-brand motion-reduce:animate-none">
                <DownloadIcon size={14} />
              </span>
            )}
            {track.isExplicit && <ExplicitBadge />}
            {unavailable && (
              <span className="shrink-0 rounded-sm border border-white/20 px-1 text-[10px] uppercase tracking-wide">
                {isUnavailable ? "Unavailable" : "Not downloaded"}
              </span>
            )}
            <span className="truncate">
              {track.artists.length === 0
                ? "Unknown artist"
                : track.artists.map((artist, position) => (
                    <span key={`${artist.id}-${position}`}>
                      {position > 0 && ", "}
                      <AppLink href={artistPath(artist.id)} className="link-focus hover:text-textBright hover:underline">
                        {artist.name}
                      </AppLink>
                    </span>
                  ))}
            </span>
          </span>
        </span>
      </span>

      {variant !== "compact" && (
        <span role="gridcell" className="hidden truncate text-sm text-textMuted md:block">
          {albumTitle ?? "—"}
        </span>
      )}
      {variant === "blend" && (
        <span role="gridcell" className="truncate text-sm text-textMuted">
          {addedByLabel ?? "—"}
        </span>
      )}
      {variant === "playlist" && (
        <span role="gridcell" className="truncate text-sm text-textMuted">
          {addedAtLabel ?? "—"}
        </span>
      )}

      <span role="gridcell" className="flex items-center justify-end gap-3">
        {onRemoveTrack && (
          <button
            type="button"
            aria-label="Remove from playlist"
            onClick={(event) => {
              event.stopPropagation();
              onRemoveTrack();
            }}
            className={cn("grid place-items-center rounded text-textMuted opacity-0 outline-none hover:text-textBright focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-brand", rowHover)}
          >
            <Trash2 aria-hidden className="size-4" />
          </button>
        )}
        <TrackLikeButton trackId={track.id} />
        <span className="w-10 text-right text-sm tabular-nums text-textMuted">{formatDuration(track.durationMs)}</span>
      </span>
    </div>
  );
}

/** A song row; memoised, so a list redraws only the rows whose inputs change. */
export const TrackRow = memo(TrackRowView);
