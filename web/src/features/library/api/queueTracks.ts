// The reads that turn an album, a playlist or Liked Songs into tracks for the queue; each
// answers no tracks on failure instead of throwing.
import { apiEndpoints, toTrackViews, type TrackView } from "@/api";

const isText = (value: unknown): value is string => typeof value === "string";

export async function getAlbumTracksAction(albumId: string): Promise<TrackView[]> {
  if (!isText(albumId)) return [];
  const result = await apiEndpoints.fetchAlbumDetail(albumId);
  return result.ok ? toTrackViews(result.value.tracks) : [];
}

export async function getLikedTracksAction(): Promise<TrackView[]> {
  const result = await apiEndpoints.fetchLikedTracks();
  return result.ok ? toTrackViews(result.value.entries.map((entry) => entry.track)) : [];
}

export async function getPlaylistTracksForQueueAction(playlistId: string): Promise<TrackView[]> {
  if (!isText(playlistId) || playlistId.trim() === "") return [];
  const result = await apiEndpoints.fetchPlaylistDetail(playlistId);
  if (!result.ok || result.value.detail === null) return [];
  return toTrackViews(result.value.detail.entries.map((entry) => entry.track));
}
