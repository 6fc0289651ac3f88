// A playlist's saved versions: the list, saving one and putting one back.
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { PlaylistSnapshotsResponse } from "@/api/contracts";
import { playlistSnapshotsAction, restorePlaylistSnapshotAction, savePlaylistSnapshotAction } from "../intelligence/libraryIntelligence";
import { libraryKeys } from "./keys";

/** The versions; null when the service shows them to none but the playlist's editors (or fails). */
export const playlistVersionsQuery = (playlistId: string) =>
  queryOptions({
    queryKey: libraryKeys.playlistVersions(playlistId),
    queryFn: () => playlistSnapshotsAction(playlistId).catch(() => null),
    // Read afresh each time the panel opens.
    staleTime: 0,
  });

export const usePlaylistVersions = (playlistId: string) => useQuery(playlistVersionsQuery(playlistId));

/** Saving a version answers the new list, which goes into the cache; null when refused. */
export function useSavePlaylistVersion(playlistId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (label: string | null) => savePlaylistSnapshotAction(playlistId, label).catch(() => null),
    onSuccess: (list) => {
      if (list) queryClient.setQueryData<PlaylistSnapshotsResponse | null>(libraryKeys.playlistVersions(playlistId), list);
    },
  });
}

/** Putting a version back changes the playlist's songs: its reads (page, health, versions) and the lists' counts. */
export function useRestorePlaylistVersion(playlistId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (snapshotId: string) => restorePlaylistSnapshotAction(playlistId, snapshotId).catch(() => null),
    onSuccess: (result) => {
      if (!result) return;
      void queryClient.invalidateQueries({ queryKey: libraryKeys.all, exact: true });
      // The service groups the playlists by their songs (smart folders).
      void queryClient.invalidateQueries({ queryKey: libraryKeys.smartFolders() });
      void queryClient.invalidateQueries({ queryKey: libraryKeys.playlist(playlistId) });
    },
  });
}
