// Liked Songs as the liked screen lists them.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import { libraryKeys } from "./keys";

export const likedTracksQuery = queryOptions({
  queryKey: libraryKeys.liked(),
  queryFn: async () => unwrapResult(await apiEndpoints.fetchLikedTracks()),
});

export const useLikedTracksQuery = () => useQuery(likedTracksQuery);
