import { ListMusic } from "lucide-react";
import type { TrackView } from "@/api";
import { EmptyState } from "@/design";
import { TrackRow, type TrackRowContext } from "@/features/library";
import { genreKey } from "./genres";

export type EntityTrackListVariant = "album" | "artist" | "track" | "genre";

export interface EntityTrackListProps {
  tracks: TrackView[];
  contextLabel: string;
  /** The id of the list's playback context (the album, the artist, the genre's slug key). */
  contextId?: string | null;
  variant: EntityTrackListVariant;
  emptyTitle?: string;
  emptyDescription?: string;
}

/** The playback context a list's rows play under. */
export function trackListContext(variant: EntityTrackListVariant, contextId: string | null, label: string, track: TrackView): TrackRowContext {
  switch (variant) {
    case "album":
      return { type: "album", id: contextId ?? track.albumId, label };
    case "artist":
      return { type: "artist", id: contextId, label };
    case "genre":
      return { type: "radio", id: contextId ?? genreKey(label), label };
    default:
      return { type: "album", id: track.albumId, label };
  }
}

/** The songs of an entity page; each row plays within the list under the variant's context. */
export function EntityTrackList({ tracks, contextLabel, contextId = null, variant, emptyTitle, emptyDescription }: EntityTrackListProps) {
  if (tracks.length === 0) {
    return emptyTitle ? <EmptyState compact icon={ListMusic} title={emptyTitle} description={emptyDescription} /> : null;
  }
  return (
    <ol aria-label={contextLabel} className="flex flex-col">
      {tracks.map((track, index) => (
        <TrackRow
          key={`${track.id}-${index}`}
          index={index}
          track={track}
          contextTracks={tracks}
          variant={variant === "album" ? "default" : "compact"}
          showArtwork={variant !== "album"}
          playbackContext={trackListContext(variant, contextId, contextLabel, track)}
        />
      ))}
    </ol>
  );
}
