import { apiEndpoints, type ApiResult } from "@/api";
import type { SmartFolderDimension } from "@/api/contracts";

// The reads and changes behind playlist insights, smart folders and the music archive: each
// answers a plain value, null on failure (or throws "request_failed" where a screen needs
// to tell a failure from nothing). None of them invalidates the query cache.

const valueOrNull = <T,>(result: ApiResult<T>): T | null => (result.ok ? result.value : null);

function valueOrThrow<T>(result: ApiResult<T>): T {
  if (!result.ok) throw new Error("request_failed");
  return result.value;
}

export const playlistHealthAction = async (playlistId: string) => valueOrNull(await apiEndpoints.fetchPlaylistHealth(playlistId));

export const fixPlaylistHealthAction = async (playlistId: string, options: { removeDuplicates: boolean; removeUnavailable: boolean }) =>
  valueOrNull(await apiEndpoints.fixPlaylistHealth(playlistId, options));

export const playlistSnapshotsAction = async (playlistId: string) => valueOrNull(await apiEndpoints.fetchPlaylistSnapshots(playlistId));

export const savePlaylistSnapshotAction = async (playlistId: string, label: string | null) =>
  valueOrNull(await apiEndpoints.savePlaylistSnapshot(playlistId, label));

export const restorePlaylistSnapshotAction = async (playlistId: string, snapshotId: string) =>
  valueOrNull(await apiEndpoints.restorePlaylistSnapshot(playlistId, snapshotId));

export const playlistActivityAction = async (playlistId: string, cursor: string | null) =>
  valueOrNull(await apiEndpoints.fetchPlaylistActivity(playlistId, cursor));

export const smartFoldersAction = async () => valueOrThrow(await apiEndpoints.fetchSmartFolders());

export const autoOrganizeAction = async (dimension: SmartFolderDimension) => valueOrNull(await apiEndpoints.autoOrganizeLibrary({ dimension }));

export const archiveMonthAction = async (month: string | null) => valueOrThrow(await apiEndpoints.fetchArchiveMonth(month));

export const archiveDayAction = async (date: string) => valueOrNull(await apiEndpoints.fetchArchiveDay(date));
