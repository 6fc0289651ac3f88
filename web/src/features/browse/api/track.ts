// A song's page: its details, its plain lyrics and the songs recommended from it.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, toTrackViews, unwrapResult } from "@/api";
import { browseKeys } from "./keys";

export const trackQuery = (id: string) =>
  queryOptions({
    queryKey: browseKeys.track(id),
    queryFn: async () => unwrapResult(await apiEndpoints.fetchTrackDetail(id)),
    enabled: id !== "",
  });

export const useTrackQuery = (id: string) => useQuery(trackQuery(id));

const lyricsStaleMs = 3_600_000;

/** The lyrics text, or null when the song has none or the read failed. */
export const trackLyricsQuery = (id: string) =>
  queryOptions({
    queryKey: browseKeys.trackLyrics(id),
    queryFn: async () => {
      const result = await apiEndpoints.fetchTrackLyrics(id);
      return result.ok ? result.value.lyrics : null;
    },
    staleTime: lyricsStaleMs,
  });

export const useTrackLyricsQuery = (id: string) => useQuery(trackLyricsQuery(id));

/** Up to five songs; none when the read failed. */
export const trackRecommendationsQuery = (id: string) =>
  queryOptions({
    queryKey: browseKeys.trackRecommendations(id),
    queryFn: async () => {
      const result = await apiEndpoints.fetchTrackRecommendations(id, 5);
      return result.ok ? toTrackViews(result.value.tracks) : [];
    },
  });

export const useTrackRecommendationsQuery = (id: string) => useQuery(trackRecommendationsQuery(id));
