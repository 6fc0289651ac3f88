// The songs of an album, artist, playlist, blend, genre or single song: an optional find
// field, the column header and the rows (drawn only while in view), with a right-click menu.
import { ListMusic, Search, Trash2, X } from "lucide-react";
import { useCallback, useMemo, useState, type CSSProperties, type MouseEvent } from "react";
import type { TrackView } from "@/api";
import { ContextMenu, EmptyState, useContextMenu, type ContextMenuItem } from "@/design";
import { entityContextTypes } from "../playback/contextTypes";
import { TrackListHeader, TrackRow, trackNumberWidth, type TrackRowContext, type TrackRowVariant } from "./TrackRow";
import { VirtualTrackRows } from "./VirtualTrackRows";

export type EntityTrackListVariant = "album" | "artist" | "playlist" | "track" | "blend" | "genre";


export interface EntityTrackListProps {
  tracks: readonly TrackView[];
  contextLabel: string;
  variant: EntityTrackListVariant;
  /** The id of the list's playback context (the album, the artist, the playlist, the genre's key). */
  contextId?: string | null;
  emptyTitle?: string;
  emptyDescription?: string;
  /** Index-aligned with `tracks`. */
  addedAtLabels?: readonly (string | null)[];
  addedByLabels?: readonly (string | null)[];
  playlistTrackIds?: readonly (string | null)[];
  /** Called with a playlist track id. */
  onRemoveTrack?: (playlistTrackId: string) => void;
}

/** Whether a song matches a find query: title, any artist or the album, ignoring case. */
export function matchesTrackQuery(track: TrackView, query: string): boolean {
  if (query === "") return true;
  const needle = query.toLowerCase();
  return (
    track.title.toLowerCase().includes(needle) ||
    track.artists.some((artist) => artist.name.toLowerCase().includes(needle)) ||
    (track.albumTitle ?? "").toLowerCase().includes(needle)
  );
}

function rowVariantOf(variant: EntityTrackListVariant): TrackRowVariant {
  return variant === "playlist" || variant === "blend" ? variant : "compact";
}

function FindInPlaylist({ query, onChange }: { query: string; onChange: (query: string) => void }) {
  return (
    <form role="search" onSubmit={(event) => event.preventDefault()} className="relative mb-2 w-64 max-w-full">
      <Search aria-hidden className="pointer-events-none absolute left-3 top-1/2 size-4 -translate-y-1/2 text-textMuted" />
      <input
        type="search"
        value={query}
        onChange={(event) => onChange(event.target.value)}
        placeholder="Find in playlist"
        aria-label="Search in playlist"
        className="h-9 w-full rounded-md bg-white/8 pl-9 pr-8 text-sm text-textBright placeholder:text-textMuted outline-none focus-visible:ring-2 focus-visible:ring-brand [&::-webkit-search-cancel-button]:hidden"
      />
      {query !== "" && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => onChange("")}
          className="absolute right-2 top-1/2 grid size-6 -translate-y-1/2 place-items-center rounded text-textMuted outline-none hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand"
        >
          <X aria-hidden className="size-4" />
        </button>
      )}
    </form>
  );
}

export function EntityTrackList({
  tracks,
  contextLabel,
  variant,
  contextId = null,
  emptyTitle = "No songs here yet",
  emptyDescription = "Tracks appear here once this release has been ingested.",
  addedAtLabels,
  addedByLabels,
  playlistTrackIds,
  onRemoveTrack,
}: EntityTrackListProps) {
  const [query, setQuery] = useState("");
  const menu = useContextMenu();
  const rowVariant = rowVariantOf(variant);
  const findable = variant === "playlist" && tracks.length > 0;

  // Positions in `tracks` of the rows shown; rows keep the numbers of those positions.
  const shown = useMemo(() => {
    const positions: number[] = [];
    tracks.forEach((track, position) => {
      if (!findable || matchesTrackQuery(track, query)) positions.push(position);
    });
    return positions;
  }, [tracks, query, findable]);

  const context = useMemo<TrackRowContext>(() => ({ type: entityContextTypes[variant], id: contextId, label: contextLabel }), [variant, contextId, contextLabel]);
  const openMenu = menu.open;

  const renderRow = useCallback(
    (at: number) => {
      const position = shown[at];
      const track = tracks[position];
      const playlistTrackId = playlistTrackIds?.[position] ?? null;
      const remove = playlistTrackId !== null && onRemoveTrack ? () => onRemoveTrack(playlistTrackId) : undefined;
      const requestMenu = (event: MouseEvent, items: ContextMenuItem[]) => {
        const removeItem: ContextMenuItem[] = remove ? [{ id: "remove", label: "Remove from this playlist", icon: Trash2, onSelect: remove }] : [];
        openMenu(event, [...removeItem, ...items]);
      };
      return (
        <TrackRow
          index={position}
          track={track}
          variant={rowVariant}
          albumTitle={track.albumTitle}
          addedAtLabel={addedAtLabels?.[position] ?? null}
          addedByLabel={addedByLabels?.[position] ?? null}
          contextTracks={tracks}
          playbackContext={context}
          showArtwork
          onRequestMenu={requestMenu}
          onRemoveTrack={remove}
        />
      );
    },
    [shown, tracks, playlistTrackIds, onRemoveTrack, openMenu, rowVariant, addedAtLabels, addedByLabels, context],
  );

  const rowKey = useCallback(
    (at: number) => {
      const position = shown[at];
      return `${playlistTrackIds?.[position] ?? tracks[position]?.id ?? position}-${at}`;
    },
    [shown, playlistTrackIds, tracks],
  );

  if (tracks.length === 0) return <EmptyState compact icon={ListMusic} title={emptyTitle} description={emptyDescription} />;

  return (
    <div className="flex flex-col">
      {findable && <FindInPlaylist query={query} onChange={setQuery} />}
      <div role="grid" aria-label={contextLabel} aria-rowcount={shown.length + 1} style={{ "--track-number-width": trackNumberWidth(tracks.length) } as CSSProperties}>
        <TrackListHeader variant={rowVariant} />
        <VirtualTrackRows count={shown.length} renderRow={renderRow} rowKey={rowKey} />
      </div>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </div>
  );
}
