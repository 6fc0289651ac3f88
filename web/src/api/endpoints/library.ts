// The library, likes, follows, recents, folders, and playlists.
import type { z } from "zod";
import {
  AlbumSaveState,
  ArtistFollowState,
  AutoOrganizeResult,
  CopiedPlaylist,
  CreatedFolder,
  CreatedPlaylist,
  FollowState,
  LibraryResponse,
  LikedMapResponse,
  LikedTracksResponse,
  LikeState,
  OkResponse,
  PlaylistActivityPage,
  PlaylistFixResult,
  PlaylistHealth,
  PlaylistSaveState,
  PlaylistSnapshotsResponse,
  PlaylistTracksChanged,
  PlaylistUpdated,
  RecentsPage,
  SmartFoldersResponse,
  SnapshotRestored,
  type AutoOrganizeBody,
  type FixPlaylistHealthBody,
  type PlaylistTrackInput,
  type ToggleAlbumSaveBody,
  type ToggleArtistFollowBody,
  type UpdateFolderBody,
  type UpdatePlaylistBody,
} from "../contracts";
import { apiPath, call, queryPart } from "./call";

export const fetchLibrary = () => call("/api/v1/library", LibraryResponse);

export const fetchLikedTracks = () => call("/api/v1/library/liked", LikedTracksResponse);

export const toggleLike = (trackId: string) =>
  call("/api/v1/library/likes", LikeState, { method: "POST", body: { trackId }, change: "a like" });

export const fetchLikedMap = (trackIds: readonly string[]) =>
  call("/api/v1/library/likes/batch", LikedMapResponse, { method: "POST", body: { trackIds } });

export const toggleArtistFollow = (request: z.input<typeof ToggleArtistFollowBody>) =>
  call("/api/v1/library/artists/follow", FollowState, { method: "POST", body: request, change: "an artist you follow" });

export function fetchArtistFollowState(id: string, name?: string | null) {
  const path = apiPath`/api/v1/library/artists/${id}`;
  const withName = path !== null && name ? `${path}?name=${queryPart(name)}` : path;
  return call(withName, ArtistFollowState);
}

export const setArtistPin = (id: string, isPinned: boolean) =>
  call(apiPath`/api/v1/library/artists/${id}`, OkResponse, { method: "PATCH", body: { isPinned }, change: "a pinned artist" });

export const toggleAlbumSave = (request: z.input<typeof ToggleAlbumSaveBody>) =>
  call("/api/v1/library/albums/save", AlbumSaveState, { method: "POST", body: request, change: "a saved album" });

export const fetchRecents = (offset: number, limit: number) =>
  call(`/api/v1/library/recents?offset=${queryPart(offset)}&limit=${queryPart(limit)}`, RecentsPage);

export const createFolder = (name: string) =>
  call("/api/v1/library/folders", CreatedFolder, { method: "POST", body: { name }, change: "a new folder" });

export const updateFolder = (id: string, patch: z.input<typeof UpdateFolderBody>) =>
  call(apiPath`/api/v1/library/folders/${id}`, OkResponse, { method: "PATCH", body: patch, change: "a folder's new name" });

export const deleteFolder = (id: string) =>
  call(apiPath`/api/v1/library/folders/${id}`, OkResponse, { method: "DELETE", change: "a deleted folder" });

export const addPlaylistToFolder = (folderId: string, playlistId: string) =>
  call(apiPath`/api/v1/library/folders/${folderId}/playlists`, OkResponse, { method: "POST", body: { playlistId }, change: "a playlist moved into a folder" });

export const removePlaylistFromFolder = (folderId: string, playlistId: string) =>
  call(apiPath`/api/v1/library/folders/${folderId}/playlists`, OkResponse, { method: "DELETE", body: { playlistId }, change: "a playlist taken out of a folder" });

export const saveSidebarOrder = (order: readonly string[]) =>
  call("/api/v1/library/sidebar-order", OkResponse, { method: "PUT", body: { order: [...order] }, change: "the order of your library" });

export const fetchSmartFolders = () => call("/api/v1/library/smart-folders", SmartFoldersResponse);

export const autoOrganizeLibrary = (request: z.input<typeof AutoOrganizeBody>) =>
  call("/api/v1/library/auto-organize", AutoOrganizeResult, { method: "POST", body: request, change: "your organised library" });

// Playlists

export const createPlaylist = (name: string) => call("/api/v1/playlists", CreatedPlaylist, { method: "POST", body: { name }, change: "a new playlist" });

export const updatePlaylist = (id: string, patch: z.input<typeof UpdatePlaylistBody>) =>
  call(apiPath`/api/v1/playlists/${id}`, PlaylistUpdated, {
    method: "PATCH",
    body: patch,
    change: patch.name !== undefined ? "a playlist's new name" : "a playlist's new details",
  });

export const deletePlaylist = (id: string) => call(apiPath`/api/v1/playlists/${id}`, OkResponse, { method: "DELETE", change: "a deleted playlist" });

export const addPlaylistTrack = (id: string, track: z.input<typeof PlaylistTrackInput>) =>
  call(apiPath`/api/v1/playlists/${id}/tracks`, PlaylistTracksChanged, { method: "POST", body: { track }, change: "a song added to a playlist" });

export const removePlaylistTrack = (id: string, playlistTrackId: string) =>
  call(apiPath`/api/v1/playlists/${id}/tracks`, PlaylistTracksChanged, { method: "DELETE", body: { playlistTrackId }, change: "a song removed from a playlist" });

export const togglePlaylistSave = (id: string) =>
  call(apiPath`/api/v1/playlists/${id}/save`, PlaylistSaveState, { method: "POST", body: {}, change: "a saved playlist" });

export const copyPlaylist = (id: string) =>
  call(apiPath`/api/v1/playlists/${id}/copy`, CopiedPlaylist, { method: "POST", body: {}, change: "a copied playlist" });

export const fetchPlaylistHealth = (id: string) => call(apiPath`/api/v1/playlists/${id}/health`, PlaylistHealth);

export const fixPlaylistHealth = (id: string, request: z.input<typeof FixPlaylistHealthBody>) =>
  call(apiPath`/api/v1/playlists/${id}/health`, PlaylistFixResult, { method: "POST", body: request, change: "a playlist's repair" });

export const fetchPlaylistSnapshots = (id: string) =>
  call(apiPath`/api/v1/playlists/${id}/snapshots`, PlaylistSnapshotsResponse);

export const savePlaylistSnapshot = (id: string, label: string | null) =>
  call(apiPath`/api/v1/playlists/${id}/snapshots`, PlaylistSnapshotsResponse, { method: "POST", body: { label }, change: "a playlist snapshot" });

export const restorePlaylistSnapshot = (id: string, snapshotId: string) =>
  call(apiPath`/api/v1/playlists/${id}/snapshots/${snapshotId}/restore`, SnapshotRestored, { method: "POST", body: {}, change: "a restored playlist snapshot" });

export function fetchPlaylistActivity(id: string, cursor: string | null) {
  const path = apiPath`/api/v1/playlists/${id}/activity`;
  return call(path !== null && cursor !== null ? `${path}?cursor=${queryPart(cursor)}` : path, PlaylistActivityPage);
}
