import { apiEndpoints, toTrackView, toTrackViews, type TrackView } from "@/api";

export type EntityKind = "album" | "artist" | "playlist" | "genre" | "liked";

export type ResolvedTracks = { ok: true; tracks: TrackView[]; label: string } | { ok: false; reason: "not_found" | "empty" };

export type ResolvedTrack =
  | { ok: true; created: false; track: TrackView }
  | { ok: false; reason: "not_found" | "unauthenticated" };

const maxTrackIdLength = 128;

/** The text after the last ":" of a catalogue id; the whole id when it has none. */
export function bareId(id: string): string {
  return id.slice(id.lastIndexOf(":") + 1);
}

/** One track by id; ids that are empty or too long are refused without a request. */
export async function resolveTrackById(id: unknown): Promise<ResolvedTrack> {
  const trimmed = typeof id === "string" ? id.trim() : "";
  if (!trimmed || trimmed.length > maxTrackIdLength) return { ok: false, reason: "not_found" };
  const result = await apiEndpoints.fetchTrackDetail(trimmed);
  if (result.ok) return { ok: true, created: false, track: toTrackView(result.value.track) };
  return { ok: false, reason: result.failure.code === "unauthenticated" ? "unauthenticated" : "not_found" };
}

function found(tracks: TrackView[], label: string): ResolvedTracks {
  return tracks.length === 0 ? { ok: false, reason: "empty" } : { ok: true, tracks, label };
}

/** The tracks an entity plays as a whole, with the label of its playback context. */
export async function resolveEntityTracks(kind: EntityKind | "track", id: string): Promise<ResolvedTracks> {
  switch (kind) {
    case "album": {
      const result = await apiEndpoints.fetchAlbumDetail(id);
      return result.ok ? found(toTrackViews(result.value.tracks), result.value.title) : { ok: false, reason: "not_found" };
    }
    case "artist": {
      const result = await apiEndpoints.fetchArtistDetail(id);
      return result.ok ? found(toTrackViews(result.value.topTracks), result.value.name) : { ok: false, reason: "not_found" };
    }
    case "genre": {
      const result = await apiEndpoints.fetchGenreFeed(bareId(id), 1);
      return result.ok ? found(toTrackViews(result.value.tracks), result.value.genre.name) : { ok: false, reason: "not_found" };
    }
    default: {
      const result = await apiEndpoints.fetchPlaylistDetail(id);
      if (!result.ok || result.value.detail === null) return { ok: false, reason: "not_found" };
      const detail = result.value.detail;
      return found(
        detail.entries.map((entry) => toTrackView(entry.track)),
        detail.name,
      );
    }
  }
}
