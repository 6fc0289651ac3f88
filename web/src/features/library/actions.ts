import { apiEndpoints, queryClient } from "@/api";
import type { PlaylistTrackInput } from "@/api/contracts";

// The library changes that cards and menus start. Each resolves to a result record and never
// throws; a success refreshes every query on screen.

export type ActionResult<T extends object = object> = ({ ok: true } & T) | { ok: false; reason: string };

function refreshActive(): void {
  void queryClient.invalidateQueries({ type: "active" });
}

export async function createPlaylistAction({ name }: { name: string }): Promise<ActionResult<{ playlistId: string }>> {
  const trimmed = typeof name === "string" ? name.trim() : "";
  if (!trimmed) return { ok: false, reason: "invalid_input" };
  const result = await apiEndpoints.createPlaylist(trimmed);
  if (!result.ok) return { ok: false, reason: result.failure.code };
  refreshActive();
  return { ok: true, playlistId: result.value.id };
}

export async function addTrackToPlaylistAction({
  playlistId,
  track,
}: {
  playlistId: string;
  track: PlaylistTrackInput;
}): Promise<ActionResult<{ version: number; trackCount: number }>> {
  if (!playlistId || !track) return { ok: false, reason: "invalid_input" };
  const result = await apiEndpoints.addPlaylistTrack(playlistId, track);
  if (!result.ok) return { ok: false, reason: result.failure.code };
  refreshActive();
  return { ok: true, version: result.value.version, trackCount: result.value.trackCount };
}

export interface AlbumSaveRequest {
  albumId: string;
  albumTitle: string;
  artworkUrl: string | null;
  /** Whether the album was saved before this toggle. */
  isSaved: boolean;
}

export async function toggleAlbumSaveAction(request: AlbumSaveRequest): Promise<{ ok: boolean }> {
  const result = await apiEndpoints.toggleAlbumSave(request);
  return { ok: result.ok };
}

const likeFailureReasons = new Set(["unauthenticated", "invalid_input", "not_found", "rate_limited"]);

/** Flips the like of one song on the service and answers the state it now has. */
export async function toggleLikedTrack({ trackId }: { trackId: string }): Promise<ActionResult<{ isLiked: boolean }>> {
  if (typeof trackId !== "string" || !trackId) return { ok: false, reason: "invalid_input" };
  const result = await apiEndpoints.toggleLike(trackId);
  if (!result.ok) {
    const code = result.failure.code;
    return { ok: false, reason: likeFailureReasons.has(code) ? code : "internal_error" };
  }
  return { ok: true, isLiked: result.value.isLiked };
}
