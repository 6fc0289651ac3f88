// The page's own copy of a track: exactly the fields of the track shape, so that the
// player and the screens never keep extra keys of an answer, and its texts bounded as
// every screen that lists tracks draws them.
import type { Track } from "./contracts";
import { clampNullableText, clampText } from "./displayBounds";

/** The most artists a track keeps: far past any real song's credits. */
export const trackArtistsMax = 50;

export interface TrackView {
  id: string;
  title: string;
  artists: { id: string; name: string }[];
  albumId: string | null;
  albumTitle: string | null;
  artworkUrl: string | null;
  durationMs: number;
  isExplicit: boolean;
  encodedTrack?: string | null;
  isrc?: string | null;
}

export function toTrackView(track: Track): TrackView {
  const view: TrackView = {
    id: track.id,
    title: clampText(track.title),
    artists: track.artists.slice(0, trackArtistsMax).map(({ id, name }) => ({ id, name: clampText(name) })),
    albumId: track.albumId,
    albumTitle: clampNullableText(track.albumTitle),
    artworkUrl: track.artworkUrl,
    durationMs: track.durationMs,
    isExplicit: track.isExplicit,
  };
  if (track.encodedTrack !== undefined) view.encodedTrack = track.encodedTrack;
  if (track.isrc !== undefined) view.isrc = track.isrc;
  return view;
}

export function toTrackViews(tracks: readonly Track[]): TrackView[] {
  return tracks.map(toTrackView);
}
