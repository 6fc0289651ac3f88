import type { InvalidateQueryFilters } from "@tanstack/react-query";
import { apiEndpoints, queryClient, type ApiFailure, type ApiResult } from "@/api";
import { bareId } from "@/features/songs";
import { artistReadsKey, libraryKeys } from "./api/keys";
import { getLibrarySnapshotAction } from "./api/library";
import { checkIfLikedBatch } from "./api/likedMap";
import { getAlbumTracksAction, getLikedTracksAction, getPlaylistTracksForQueueAction } from "./api/queueTracks";
import { reloadLibrary, useLibraryStore } from "./libraryStore";
import { createWriteHold, heldWrite } from "./writeHold";

// The changes to the user's library on the service (the reads that turn an album, a playlist
// or Liked Songs into tracks for the queue live in api/). None of them throws: a write answers
// a result record. Callers change their stores optimistically and roll back on {ok: false}.

export type ActionResult<T extends object = object> = ({ ok: true } & T) | { ok: false; reason: string; retryAfterSeconds?: number };

export const tooManyChangesMessage = "Too many changes at once. Try again in a moment.";

/**
 * What a refused write tells the user: a refusal for too many changes says so and, when the
 * service said how long to wait, names the wait; any other the write's own `general` message.
 */
export function writeFailureMessage(failure: { reason: string; retryAfterSeconds?: number }, general: string): string {
  if (failure.reason !== "rate_limited") return general;
  const wait = failure.retryAfterSeconds;
  return wait !== undefined && wait > 0 ? `Too many changes at once. Try again in ${wait} s.` : tooManyChangesMessage;
}

/** A failure's code, where a 429 without the service's own error body still counts as "rate_limited". */
export const failureCode = (failure: { code: string; httpStatus: number | null }) => (failure.httpStatus === 429 ? "rate_limited" : failure.code);

/** The wait the service asked for after a refusal, when it named one. */
export const retryAfterOf = (failure: { retryAfterSeconds: number | null }) => (failure.retryAfterSeconds !== null ? { retryAfterSeconds: failure.retryAfterSeconds } : {});

/** {ok} of an API result: true on any answer that matched its contract. */
export function toActionResult(result: ApiResult<unknown>): { ok: boolean } {
  return { ok: result.ok };
}

/**
 * The library lists alone (playlists, folders, albums, artists, the liked count), not the reads
 * under them. They are read again even while no screen observes them: the side bar's store and
 * the copy kept for the next start follow that read.
 */
export const libraryListsOnly: InvalidateQueryFilters = { queryKey: libraryKeys.all, exact: true, refetchType: "all" };

/**
 * The library's playlists changed (one made, copied, deleted, its songs): the lists, and the
 * service's grouping of the playlists (smart folders), which is drawn from them.
 */
export const libraryListsChanged: readonly InvalidateQueryFilters[] = [libraryListsOnly, { queryKey: libraryKeys.smartFolders(), exact: true }];

/**
 * The library lists marked stale without a read now: for the changes the store shows at once
 * (pins, taste, the side bar's order), where a read answering before another such change is
 * taken would put the old pin or order back on screen. The next observer reads afresh.
 */
export const libraryListsStale: InvalidateQueryFilters = { queryKey: libraryKeys.all, exact: true, refetchType: "none" };

/** One playlist's page. */
export const playlistChanged = (playlistId: string): InvalidateQueryFilters => ({ queryKey: libraryKeys.playlist(playlistId) });

/** After a success, marks the reads the change made stale (those `changed` names). The result passes through. */
export function invalidateOnSuccess<R extends { ok: boolean }>(result: R, changed: readonly InvalidateQueryFilters[]): R {
  if (!result.ok) return result;
  for (const filters of changed) void queryClient.invalidateQueries(filters);
  return result;
}

/** The failure codes a like toggle passes through; any other becomes "internal_error". */
export const likeFailureReasons: readonly string[] = ["unauthenticated", "invalid_input", "not_found", "rate_limited"];

const isText = (value: unknown): value is string => typeof value === "string";
const invalid = { ok: false, reason: "invalid_input" } as const;
const notSent = { ok: false } as const;

/**
 * A toggle the service took adds or takes one song from Liked Songs: the side bar's count
 * follows at once, and the library is read again so the count is the service's own.
 */
function keepLikedCountInStep(isLiked: boolean): void {
  useLibraryStore.setState((state) => ({ likedTracksCount: Math.max(0, state.likedTracksCount + (isLiked ? 1 : -1)) }));
  void reloadLibrary().catch(() => undefined);
}

/** The waits the service asked for after refusing a like; the like buttons read it before they change. */
export const likeHold = createWriteHold();

export const toggleLikedTrack = heldWrite(likeHold, async (input: string | { trackId: string }): Promise<ActionResult<{ isLiked: boolean }>> => {
  const trackId = typeof input === "string" ? input : input?.trackId;
  if (!isText(trackId) || trackId === "") return invalid;
  const result = invalidateOnSuccess(await apiEndpoints.toggleLike(trackId), [{ queryKey: libraryKeys.liked() }]);
  if (result.ok) {
    keepLikedCountInStep(result.value.isLiked);
    return { ok: true, isLiked: result.value.isLiked };
  }
  const code = failureCode(result.failure);
  return { ok: false, reason: likeFailureReasons.includes(code) ? code : "internal_error", ...retryAfterOf(result.failure) };
});

/** A refused write's reason, a 429 counted as too many changes, with the wait the service named. */
const refusal = (failure: ApiFailure) => ({ ok: false, reason: failureCode(failure), ...retryAfterOf(failure) }) as const;

export interface AlbumSaveRequest {
  albumId: string;
  albumTitle: string;
  artworkUrl: string | null;
  /** Whether the album was saved before this toggle. */
  isSaved: boolean;
}

export const toggleAlbumSaveAction = heldWrite(createWriteHold(), async (request: AlbumSaveRequest): Promise<ActionResult> => {
  if (!isText(request?.albumId)) return invalid;
  const result = invalidateOnSuccess(await apiEndpoints.toggleAlbumSave(request), [libraryListsOnly]);
  return result.ok ? { ok: true } : refusal(result.failure);
});

export interface ArtistFollowRequest {
  artistId: string;
  artistName: string;
  imageUrl: string | null;
  /** Whether the artist was followed before this toggle. */
  isFollowing: boolean;
}

export const toggleFollowArtistAction = heldWrite(
  createWriteHold(),
  async (request: ArtistFollowRequest): Promise<ActionResult<{ isFollowing: boolean }>> => {
    if (!isText(request?.artistId)) return invalid;
    // The artist's page is read again (its followers and follow state), under either form of its id.
    const artistReads = [...new Set([request.artistId, bareId(request.artistId)])].map((id) => ({ queryKey: artistReadsKey(id) }));
    const result = invalidateOnSuccess(await apiEndpoints.toggleArtistFollow(request), [libraryListsOnly, ...artistReads]);
    if (!result.ok) return refusal(result.failure);
    return { ok: true, isFollowing: result.value.isFollowing };
  },
);

export async function togglePinArtistAction({ artistId, isPinned }: { artistId: string; isPinned: boolean }): Promise<{ ok: boolean }> {
  if (!isText(artistId)) return notSent;
  return invalidateOnSuccess(toActionResult(await apiEndpoints.setArtistPin(artistId, isPinned)), [libraryListsStale]);
}

export async function createPlaylistFolderAction({ name }: { name: string }): Promise<{ ok: boolean }> {
  if (!isText(name)) return notSent;
  return toActionResult(await apiEndpoints.createFolder(name));
}

export async function renameFolderAction({ folderId, name }: { folderId: string; name: string }): Promise<{ ok: boolean }> {
  if (!isText(folderId) || !isText(name)) return notSent;
  return toActionResult(await apiEndpoints.updateFolder(folderId, { name }));
}

export async function toggleFolderPinAction({ folderId, isPinned }: { folderId: string; isPinned: boolean }): Promise<{ ok: boolean }> {
  if (!isText(folderId)) return notSent;
  return invalidateOnSuccess(toActionResult(await apiEndpoints.updateFolder(folderId, { isPinned })), [libraryListsStale]);
}

export async function deleteFolderAction({ folderId }: { folderId: string }): Promise<{ ok: boolean }> {
  if (!isText(folderId)) return notSent;
  return toActionResult(await apiEndpoints.deleteFolder(folderId));
}

export async function movePlaylistToFolderAction({ playlistId, folderId }: { playlistId: string; folderId: string }): Promise<{ ok: boolean }> {
  if (!isText(playlistId) || !isText(folderId)) return notSent;
  return toActionResult(await apiEndpoints.addPlaylistToFolder(folderId, playlistId));
}

export async function removePlaylistFromFolderAction({ playlistId, folderId }: { playlistId: string; folderId: string }): Promise<{ ok: boolean }> {
  if (!isText(playlistId) || !isText(folderId)) return notSent;
  return toActionResult(await apiEndpoints.removePlaylistFromFolder(folderId, playlistId));
}

export async function togglePlaylistPinAction({ playlistId, isPinned }: { playlistId: string; isPinned: boolean }): Promise<{ ok: boolean }> {
  if (!isText(playlistId)) return notSent;
  return invalidateOnSuccess(toActionResult(await apiEndpoints.updatePlaylist(playlistId, { isPinned })), [libraryListsStale]);
}

export async function toggleTasteProfileAction({ playlistId, excludeFromTaste }: { playlistId: string; excludeFromTaste: boolean }): Promise<{ ok: boolean }> {
  if (!isText(playlistId)) return notSent;
  return invalidateOnSuccess(toActionResult(await apiEndpoints.updatePlaylist(playlistId, { excludeFromTaste })), [libraryListsStale]);
}

export async function updateSidebarOrderAction(order: readonly string[]): Promise<{ ok: boolean }> {
  if (!Array.isArray(order)) return notSent;
  return invalidateOnSuccess(toActionResult(await apiEndpoints.saveSidebarOrder([...order])), [libraryListsStale]);
}

/** The library's changes and reads as one module of named operations. */
export const libraryActions = {
  toggleLikedTrack,
  checkIfLikedBatch,
  getAlbumTracksAction,
  getLibrarySnapshotAction,
  getLikedTracksAction,
  getPlaylistTracksForQueueAction,
  toggleAlbumSaveAction,
  toggleFollowArtistAction,
  togglePinArtistAction,
  createPlaylistFolderAction,
  renameFolderAction,
  toggleFolderPinAction,
  deleteFolderAction,
  movePlaylistToFolderAction,
  removePlaylistFromFolderAction,
  togglePlaylistPinAction,
  toggleTasteProfileAction,
  updateSidebarOrderAction,
};
