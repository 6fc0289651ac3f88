import { apiEndpoints, type ApiResult, type TrackView } from "@/api";
import type { PlaylistTrackInput, PlaylistVisibility } from "@/api/contracts";
import type { InvalidateQueryFilters } from "@tanstack/react-query";
import { failureCode, invalidateOnSuccess, libraryListsChanged, libraryListsOnly, playlistChanged, retryAfterOf, type ActionResult } from "./actions";

// The changes to the user's playlists. Each answers {ok: true, ...} or {ok: false, reason}
// and never throws; a success marks the library lists and the changed playlist's page stale.

export type PlaylistFailureReason =
  | "duplicate_name"
  | "unauthenticated"
  | "invalid_input"
  | "not_found"
  | "forbidden"
  | "rate_limited"
  | "owner"
  | "internal_error";

const keptReasons = ["unauthenticated", "invalid_input", "not_found", "forbidden", "rate_limited"] as const;

export function playlistFailureReason(code: string): PlaylistFailureReason {
  if (code === "conflict") return "duplicate_name";
  return (keptReasons as readonly string[]).includes(code) ? (code as PlaylistFailureReason) : "internal_error";
}

function reasonFrom(code: string, kept: readonly string[]): PlaylistFailureReason {
  return kept.includes(code) ? (code as PlaylistFailureReason) : "internal_error";
}

const visibilityReasons = ["unauthenticated", "invalid_input", "not_found", "rate_limited"];
const saveReasons = ["unauthenticated", "invalid_input", "not_found", "owner", "rate_limited"];

type PlaylistResult<T extends object> = Promise<ActionResult<T> & ({ ok: true } | { ok: false; reason: PlaylistFailureReason; retryAfterSeconds?: number })>;

const invalid = { ok: false, reason: "invalid_input" } as const;
const isText = (value: unknown): value is string => typeof value === "string";

/** The action's answer: the fields of a success, or the failure's reason. */
function settle<V, T extends object>(
  result: ApiResult<V>,
  changed: readonly InvalidateQueryFilters[],
  fields: (value: V) => T,
  reason: (code: string) => PlaylistFailureReason = playlistFailureReason,
): ActionResult<T> & ({ ok: true } | { ok: false; reason: PlaylistFailureReason; retryAfterSeconds?: number }) {
  const checked = invalidateOnSuccess(result, changed);
  return checked.ok ? { ok: true, ...fields(checked.value) } : { ok: false, reason: reason(failureCode(checked.failure)), ...retryAfterOf(checked.failure) };
}

/** The lists (with the grouping of the playlists drawn from them), and the page of the playlist changed. */
const listsAnd = (playlistId: string) => [...libraryListsChanged, playlistChanged(playlistId)];

/** A change to a playlist's own details (its name, who sees it): the lists and its page, not the grouping. */
const detailsOf = (playlistId: string) => [libraryListsOnly, playlistChanged(playlistId)];

/** The playlist form of a track: its provider's own id and plain-text metadata. */
export function toPlaylistTrackInput(track: TrackView): PlaylistTrackInput {
  const separator = track.id.lastIndexOf(":");
  return {
    providerTrackId: separator >= 0 ? track.id.slice(separator + 1) : track.id,
    title: track.title,
    artistNames: (track.artists ?? []).map((artist) => artist.name).join(", "),
    durationMs: track.durationMs,
    artworkUrl: track.artworkUrl,
  };
}

export async function createPlaylistAction({ name }: { name: string }): PlaylistResult<{ playlistId: string }> {
  const trimmed = isText(name) ? name.trim() : "";
  if (!trimmed) return invalid;
  return settle(await apiEndpoints.createPlaylist(trimmed), libraryListsChanged, (value) => ({ playlistId: value.id }));
}

export async function renamePlaylistAction({
  playlistId,
  name,
  description,
}: {
  playlistId: string;
  name: string;
  /** Text to set, null to clear it, undefined to leave it as it is. */
  description?: string | null;
}): PlaylistResult<{ version: number; trackCount: number }> {
  if (!isText(playlistId) || !isText(name)) return invalid;
  // A cleared description is sent as null, so that emptying it really removes it.
  const patch = isText(description) || description === null ? { name, description } : { name };
  return settle(await apiEndpoints.updatePlaylist(playlistId, patch), detailsOf(playlistId), (value) => ({ version: value.version ?? 0, trackCount: 0 }));
}

export async function deletePlaylistAction({ playlistId }: { playlistId: string }): PlaylistResult<{ version: number; trackCount: number }> {
  if (!isText(playlistId)) return invalid;
  return settle(await apiEndpoints.deletePlaylist(playlistId), listsAnd(playlistId), () => ({ version: 0, trackCount: 0 }));
}

export async function copyPlaylistAction({ playlistId }: { playlistId: string }): PlaylistResult<{ playlistId: string; trackCount: number }> {
  if (!isText(playlistId)) return invalid;
  return settle(await apiEndpoints.copyPlaylist(playlistId), libraryListsChanged, (value) => ({ playlistId: value.id, trackCount: value.trackCount }));
}

export async function addTrackToPlaylistAction({
  playlistId,
  track,
}: {
  playlistId: string;
  track: PlaylistTrackInput;
}): PlaylistResult<{ version: number; trackCount: number }> {
  if (!isText(playlistId) || track === null || typeof track !== "object") return invalid;
  return settle(await apiEndpoints.addPlaylistTrack(playlistId, track), listsAnd(playlistId), (value) => ({ version: value.version, trackCount: value.trackCount }));
}

export async function removeTrackFromPlaylistAction({
  playlistId,
  playlistTrackId,
}: {
  playlistId: string;
  playlistTrackId: string;
}): PlaylistResult<{ version: number; trackCount: number }> {
  if (!isText(playlistId) || !isText(playlistTrackId)) return invalid;
  return settle(await apiEndpoints.removePlaylistTrack(playlistId, playlistTrackId), listsAnd(playlistId), (value) => ({
    version: value.version,
    trackCount: value.trackCount,
  }));
}

export async function updatePlaylistVisibility({
  playlistId,
  visibility,
}: {
  playlistId: string;
  visibility: PlaylistVisibility;
}): PlaylistResult<{ visibility: PlaylistVisibility; version: number }> {
  if (!isText(playlistId) || !isText(visibility)) return invalid;
  return settle(
    await apiEndpoints.updatePlaylist(playlistId, { visibility }),
    detailsOf(playlistId),
    (value) => ({ visibility: value.visibility ?? visibility, version: value.version ?? 0 }),
    (code) => reasonFrom(code, visibilityReasons),
  );
}

export async function togglePlaylistVisibilityAction(request: { playlistId: string; visibility: PlaylistVisibility }): Promise<{ ok: boolean }> {
  return { ok: (await updatePlaylistVisibility(request)).ok };
}

export async function toggleSavedPlaylist({ playlistId }: { playlistId: string }): PlaylistResult<{ isSaved: boolean; followerCount: number }> {
  if (!isText(playlistId)) return invalid;
  return settle(
    await apiEndpoints.togglePlaylistSave(playlistId),
    listsAnd(playlistId),
    (value) => ({ isSaved: value.isSaved, followerCount: value.followerCount }),
    (code) => reasonFrom(code, saveReasons),
  );
}

export const playlistActions = {
  createPlaylistAction,
  renamePlaylistAction,
  deletePlaylistAction,
  copyPlaylistAction,
  addTrackToPlaylistAction,
  removeTrackFromPlaylistAction,
  updatePlaylistVisibility,
  togglePlaylistVisibilityAction,
  toggleSavedPlaylist,
};

