// Requests of the page's client that serve one caller each, beside the catalogue: the
// Spotify connection, the playlist view with blend details, statistics and the play log.
import {
  BlendPlaylistDetail,
  OkResponse,
  SpotifyAuthorizeResponse,
  SpotifyConnected,
  StatsQueryResponse,
  type PlayLogEntry,
  type StatsPeriod,
} from "../contracts";
import { apiPath, call, queryPart } from "./call";

export const requestSpotifyAuthorize = (codeChallenge?: string) =>
  call("/api/v1/import/spotify/authorize", SpotifyAuthorizeResponse, {
    method: "POST",
    body: codeChallenge === undefined ? {} : { codeChallenge },
  });

export const completeSpotifyConnect = (handoff: string, codeVerifier: string) =>
  call("/api/v1/import/spotify/complete", SpotifyConnected, { method: "POST", body: { handoff, codeVerifier } });

export const fetchPlaylistView = (id: string) => call(apiPath`/api/v1/playlists/${id}`, BlendPlaylistDetail);

export const fetchStats = (period: StatsPeriod) =>
  call(`/api/v1/stats?period=${queryPart(period)}`, StatsQueryResponse);

/** The player's play log; the player counts only the logs the service took. */
export const logPlay = (entry: PlayLogEntry) =>
  call("/api/v1/analytics/plays", OkResponse, { method: "POST", body: entry });
