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
  call("/api/v1/library/likes", LikeState, { method: "POST", body: { trackId } });

export const fetchLikedMap = (trackIds: readonly string[]) =>
  call("/api/v1/library/likes/batch", LikedMapResponse, { method: "POST", body: { trackIds } });

export const toggleArtistFollow = (request: z.input<typeof ToggleArtistFollowBody>) =>
  call("/api/v1/library/artists/follow", FollowState, { method: "POST", body: request });

export function fetchArtistFollowState(id: string, name?: string | null) {
  const path = apiPath`/api/v1/library/artists/${id}`;
  const withName = path !== null && name ? `${path}?name=${queryPart(name)}` : path;
  return call(withName, ArtistFollowState);
}

export const setArtistPin = (id: string, isPinned: boolean) =>
  call(apiPath`/api/v1/library/artists/${id}`, OkResponse, { method: "PATCH", body: { isPinned } });

export const toggleAlbumSave = (request: z.input<typeof ToggleAlbumSaveBody>) =>
  call("/api/v1/library/albums/save", AlbumSaveState, { method: "POST", body: request });

export const fetchRecents = (offset: number, limit: number) =>
  call(`/api/v1/library/recents?offset=${queryPart(offset)}&limit=${queryPart(limit)}`, RecentsPage);

export const createFolder = (name: string) =>
  call("/api/v1/library/folders", CreatedFolder, { method: "POST", body: { name } });

export const updateFolder = (id: string, patch: z.input<typeof UpdateFolderBody>) =>
  call(apiPath`/api/v1/library/folders/${id}`, OkResponse, { method: "PATCH", body: patch });

export const deleteFolder = (id: string) =>
  call(apiPath`/api/v1/library/folders/${id}`, OkResponse, { method: "DELETE" });

export const addPlaylistToFolder = (folderId: string, playlistId: string) =>
  call(apiPath`/api/v1/library/folders/${folderId}/playlists`, OkResponse, { method: "POST", body: { playlistId } });

export const removePlaylistFromFolder = (folderId: string, playlistId: string) =>
  call(apiPath`/api/v1/library/folders/${folderId}/playlists`, OkResponse, { method: "DELETE", body: { playlistId } });

export const saveSidebarOrder = (order: readonly string[]) =>
  call("/api/v1/library/sidebar-order", OkResponse, { method: "PUT", body: { order: [...order] } });

export const fetchSmartFolders = () => call("/api/v1/library/smart-folders", SmartFoldersResponse);

export const autoOrganizeLibrary = (request: z.input<typeof AutoOrganizeBody>) =>
  call("/api/v1/library/auto-organize", AutoOrganizeResult, { method: "POST", body: request });

// Playlists

export const createPlaylist = (name: string) => call("/api/v1/playlists", CreatedPlaylist, { method: "POST", body: { name } });

export const updatePlaylist = (id: string, patch: z.input<typeof UpdatePlaylistBody>) =>
  call(apiPath`/api/v1/playlists/${id}`, PlaylistUpdated, { method: "PATCH", body: patch });

export const deletePlaylist = (id: string) => call(apiPath`/api/v1/playlists/${id}`, OkResponse, { method: "DELETE" });

export const addPlaylistTrack = (id: string, track: z.input<typeof PlaylistTrackInput>) =>
  call(apiPath`/api/v1/playlists/${id}/tracks`, PlaylistTracksChanged, { method: "POST", body: { track } });

export const removePlaylistTrack = (id: string, playlistTrackId: string) =>
  call(apiPath`/api/v1/playlists/${id}/tracks`, PlaylistTracksChanged, { method: "DELETE", body: { playlistTrackId } });

export const togglePlaylistSave = (id: string) =>
  call(apiPath`/api/v1/playlists/${id}/save`, PlaylistSaveState, { method: "POST", body: {} });

export const copyPlaylist = (id: string) =>
  call(apiPath`/api/v1/playlists/${id}/copy`, CopiedPlaylist, { method: "POST", body: {} });

export const fetchPlaylistHealth = (id: string) => call(apiPath`/api/v1/playlists/${id}/health`, PlaylistHealth);

export const fixPlaylistHealth = (id: string, request: z.input<typeof FixPlaylistHealthBody>) =>
  call(apiPath`/api/v1/playlists/${id}/health`, PlaylistFixResult, { method: "POST", body: request });

export const fetchPlaylistSnapshots = (id: string) =>
  call(apiPath`/api/v1/playlists/${id}/snapshots`, PlaylistSnapshotsResponse);

export const savePlaylistSnapshot = (id: string, label: string | null) =>
  call(apiPath`/api/v1/playlists/${id}/snapshots`, PlaylistSnapshotsResponse, { method: "POST", body: { label } });

export const restorePlaylistSnapshot = (id: string, snapshotId: string) =>
  call(apiPath`/api/v1/playlists/${id}/snapshots/${snapshotId}/restore`, SnapshotRestored, { method: "POST", body: {} });

export function fetchPlaylistActivity(id: string, cursor: string | null) {
  const path = apiPath`/api/v1/playlists/${id}/activity`;
  return call(path !== null && cursor !== null ? `${path}?cursor=${queryPart(cursor)}` : path, PlaylistActivityPage);
}
