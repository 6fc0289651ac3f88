// The shared reads of the query cache: one definition per key, used by hooks, prefetching
// and invalidation alike.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { fetchAlbumDetail, fetchArtistDetail, fetchDiscover, fetchGenreFeed, fetchHome, fetchTrackDetail } from "./endpoints/catalog";
import { fetchLibrary, fetchLikedTracks } from "./endpoints/library";
import { fetchPlaylistView } from "./endpoints/outside";
import { fetchActiveJam } from "./endpoints/social";
import { unwrapResult } from "./queryClient";
import { toTrackViews } from "./trackView";

export const homeQuery = queryOptions({
  queryKey: ["home"],
  queryFn: async () => {
    const home = unwrapResult(await fetchHome());
    return {
      recentlyPlayed: toTrackViews(home.recentlyPlayed),
      suggested: toTrackViews(home.suggested),
      madeForYou: home.madeForYou,
      shelves: home.shelves,
    };
  },
});
export const useHomeQuery = () => useQuery(homeQuery);

export const discoverQuery = queryOptions({
  queryKey: ["discover"],
  queryFn: async () => unwrapResult(await fetchDiscover()),
});
export const useDiscoverQuery = () => useQuery(discoverQuery);

export const useLibraryQuery = () =>
  useQuery({ queryKey: ["library"], queryFn: async () => unwrapResult(await fetchLibrary()) });

export const useLikedTracksQuery = () =>
  useQuery({ queryKey: ["library", "liked"], queryFn: async () => unwrapResult(await fetchLikedTracks()) });

export const usePlaylistQuery = (id: string) =>
  useQuery({
    queryKey: ["playlist", id],
    queryFn: async () => unwrapResult(await fetchPlaylistView(id)),
    enabled: id !== "",
  });

export const useAlbumQuery = (id: string) =>
  useQuery({ queryKey: ["album", id], queryFn: async () => unwrapResult(await fetchAlbumDetail(id)), enabled: id !== "" });

export const useGenreQuery = (slug: string) =>
  useQuery({
    queryKey: ["genre", slug],
    queryFn: async () => unwrapResult(await fetchGenreFeed(slug, 1)),
    enabled: slug !== "",
  });

export const useArtistQuery = (id: string) =>
  useQuery({ queryKey: ["artist", id], queryFn: async () => unwrapResult(await fetchArtistDetail(id)), enabled: id !== "" });

export const useTrackQuery = (id: string) =>
  useQuery({ queryKey: ["track", id], queryFn: async () => unwrapResult(await fetchTrackDetail(id)), enabled: id !== "" });

export const activeJamQuery = queryOptions({
  queryKey: ["jam", "active"],
  queryFn: async () => unwrapResult(await fetchActiveJam()),
});

