// A playlist's health check, and the clean-up that removes what it found.
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { fixPlaylistHealthAction, playlistHealthAction } from "../intelligence/libraryIntelligence";
import { libraryKeys } from "./keys";

/** The check as the service answers it; null when it could not be made (no retry: the panel says so). */
export const playlistHealthQuery = (playlistId: string) =>
  queryOptions({
    queryKey: libraryKeys.playlistHealth(playlistId),
    queryFn: () => playlistHealthAction(playlistId).catch(() => null),
    // Checked afresh each time the panel opens.
    staleTime: 0,
  });

export const usePlaylistHealth = (playlistId: string) => useQuery(playlistHealthQuery(playlistId));

/** Removes the songs the check found: the playlist's songs (its page and health) and the lists' counts change. */
export function useFixPlaylistHealth(playlistId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (options: { removeDuplicates: boolean; removeUnavailable: boolean }) => fixPlaylistHealthAction(playlistId, options).catch(() => null),
    onSuccess: (result) => {
      if (!result) return;
      void queryClient.invalidateQueries({ queryKey: libraryKeys.all, exact: true });
      // The service groups the playlists by their songs (smart folders).
      void queryClient.invalidateQueries({ queryKey: libraryKeys.smartFolders() });
      void queryClient.invalidateQueries({ queryKey: libraryKeys.playlist(playlistId) });
    },
  });
}
