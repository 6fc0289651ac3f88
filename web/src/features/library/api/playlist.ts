// A playlist's page: its details, access, suggestions and blend.
import { queryOptions, useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { fetchPlaylistView, unwrapResult } from "@/api";
import { libraryKeys } from "./keys";

export const playlistQuery = (id: string) =>
  queryOptions({
    queryKey: libraryKeys.playlist(id),
    queryFn: async () => unwrapResult(await fetchPlaylistView(id)),
    enabled: id !== "",
  });

export const usePlaylistQuery = (id: string) => useQuery(playlistQuery(id));

/** Marks the playlist's page stale after a change to its songs or details; a shown page reads it again. */
export function useRefreshPlaylist(id: string): () => void {
  const client = useQueryClient();
  return useCallback(() => void client.invalidateQueries({ queryKey: libraryKeys.playlist(id) }), [client, id]);
}
