// An artist's page, and whether the user follows the artist.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import type { ArtistDetail } from "@/api/contracts";
import { browseKeys } from "./keys";

export const artistQuery = (id: string) =>
  queryOptions({
    queryKey: browseKeys.artist(id),
    queryFn: async () => unwrapResult(await apiEndpoints.fetchArtistDetail(id)),
    enabled: id !== "",
  });

export const useArtistQuery = (id: string) => useQuery(artistQuery(id));

export const notFollowing = { isFollowing: false, isPinned: false };

/** Asked once the artist is known; a failed read counts as not following. */
export const artistFollowQuery = (id: string, artist: ArtistDetail | undefined) =>
  queryOptions({
    queryKey: browseKeys.artistFollow(id, artist?.name ?? null),
    queryFn: async () => {
      const result = await apiEndpoints.fetchArtistFollowState(id, artist?.name).catch(() => null);
      return result?.ok ? result.value : notFollowing;
    },
    enabled: artist !== undefined,
  });

export const useArtistFollowQuery = (id: string, artist: ArtistDetail | undefined) => useQuery(artistFollowQuery(id, artist));
