// Catalogue, search, playback sources, recommendations and radio.
import {
  AlbumDetail,
  ArtistDetail,
  ArtistTracksPage,
  DiscoverResponse,
  GenreFeedResponse,
  GenresResponse,
  HomeResponse,
  PlaylistDetailResponse,
  RadioStationsResponse,
  RadioStationTracks,
  RecentlyPlayedResponse,
  RecommendationPrefs,
  RecommendationsResponse,
  RetunedStation,
  SearchResponse,
  SongsResponse,
  StationDeleted,
  TrackDetail,
  TrackLyrics,
  browseMaxBytes,
  lyricsMaxBytes,
  type RadioSeedType,
  type RadioTune,
  type RecommendationPrefsPatch,
} from "../contracts";
import { apiPath, call } from "./call";

export const fetchSongs = (ids: readonly string[]) => call("/api/v1/songs", SongsResponse, { query: { ids } });

export const fetchOfflineSource = (id: string) =>
  call("/api/v1/songs", SongsResponse, { query: { ids: id, purpose: "offline" } });

// Reads drawn whole by the browsing screens.
const drawnWhole = { maxBytes: browseMaxBytes };

export const search = (q: string) => call("/api/v1/search", SearchResponse, { ...drawnWhole, query: { q } });

export const fetchHome = () => call("/api/v1/home", HomeResponse, drawnWhole);

export const fetchRecentlyPlayed = () => call("/api/v1/home/recently-played", RecentlyPlayedResponse, drawnWhole);

export const fetchDiscover = () => call("/api/v1/discover", DiscoverResponse, drawnWhole);

export const fetchGenres = () => call("/api/v1/genres", GenresResponse, drawnWhole);

export const fetchGenreFeed = (slug: string, page: number) =>
  call(apiPath`/api/v1/genres/${slug}`, GenreFeedResponse, { ...drawnWhole, query: { page } });

export const fetchTrackDetail = (id: string) => call(apiPath`/api/v1/tracks/${id}`, TrackDetail);

export const fetchTrackLyrics = (id: string) => call(apiPath`/api/v1/tracks/${id}/lyrics`, TrackLyrics, { maxBytes: lyricsMaxBytes });

export const fetchAlbumDetail = (id: string) => call(apiPath`/api/v1/albums/${id}`, AlbumDetail);

export const fetchArtistDetail = (id: string) => call(apiPath`/api/v1/artists/${id}`, ArtistDetail);

export const fetchArtistTracksPage = (id: string, cursor: number) =>
  call(apiPath`/api/v1/artists/${id}/tracks`, ArtistTracksPage, { query: { cursor } });

export const fetchPlaylistDetail = (id: string) => call(apiPath`/api/v1/playlists/${id}`, PlaylistDetailResponse);

// Recommendations and radio

export interface RecommendationOptions {
  station?: string;
  mode?: string;
  exclude?: readonly string[];
}

export const fetchRecommendations = (seeds: readonly string[], limit: number, options: RecommendationOptions = {}) =>
  call("/api/v1/recommendations", RecommendationsResponse, {
    query: {
      seeds,
      limit,
      station: options.station,
      mode: options.mode,
      exclude: options.exclude && options.exclude.length > 0 ? options.exclude : undefined,
    },
  });

export const fetchTrackRecommendations = (id: string, limit: number) =>
  call(apiPath`/api/v1/tracks/${id}/recommendations`, RecommendationsResponse, { query: { limit } });

export const fetchRecommendationPrefs = () => call("/api/v1/me/recommendation-prefs", RecommendationPrefs);

export const updateRecommendationPrefs = (patch: RecommendationPrefsPatch) =>
  call("/api/v1/me/recommendation-prefs", RecommendationPrefs, { method: "PATCH", body: patch, change: "your recommendation settings" });

export const startRadioStation = (seedType: RadioSeedType, seedId: string, tune?: RadioTune) =>
  call("/api/v1/radio", RadioStationTracks, {
    method: "POST",
    body: tune === undefined ? { seedType, seedId } : { seedType, seedId, tune },
  });

export const radioExcludeLimit = 300;

export const fetchRadioNext = (id: string, exclude: readonly string[], limit: number) =>
  call(apiPath`/api/v1/radio/${id}/next`, RadioStationTracks, {
    query: { limit, exclude: exclude.length > 0 ? exclude.slice(0, radioExcludeLimit) : undefined },
  });

export const retuneRadioStation = (id: string, tune: RadioTune) =>
  call(apiPath`/api/v1/radio/${id}`, RetunedStation, { method: "PATCH", body: tune, change: "a radio station's tuning" });

export const fetchRadioStations = () => call("/api/v1/radio", RadioStationsResponse);

export const deleteRadioStation = (id: string) => call(apiPath`/api/v1/radio/${id}`, StationDeleted, { method: "DELETE", change: "a deleted radio station" });
