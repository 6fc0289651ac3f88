// The import screen's requests, the states of an import job and the screen's message tables.
import { apiEndpoints, type ApiFailure } from "@/api";
import type { ImportJob, SpotifyPlaylistsPage } from "@/api/contracts";

export const playlistPageSize = 20;
export const importPollMs = 2000;
export const importPollFailureLimit = 5;
export const spotifySearchDelayMs = 250;

/** The host name of Spotify's web player, named in the messages about links. */
const spotifyWebHost = "open.spotify.com";

export const finalImportStatuses: readonly string[] = ["completed", "completed_with_errors", "failed"];
export const isFinalImport = (job: Pick<ImportJob, "status">) => finalImportStatuses.includes(job.status);

export const importHeadlines: Readonly<Record<string, string>> = {
  queued: "Queued",
  running: "Importing",
  completed: "Import complete",
  completed_with_errors: "Import finished with issues",
  failed: "Import failed",
};

export const importHistoryLabels: Readonly<Record<string, string>> = {
  queued: "Queued",
  running: "Importing",
  completed: "Completed",
  completed_with_errors: "Partial",
  failed: "Failed",
};

export const lookUp = (table: Readonly<Record<string, string>>, key: string | null | undefined): string | undefined =>
  key != null && Object.hasOwn(table, key) ? table[key] : undefined;

export function importJobProgress(job: Pick<ImportJob, "status" | "totalTracks" | "processedTracks">): number {
  if (job.totalTracks <= 0) return job.status === "queued" ? 0 : 100;
  return Math.min(100, Math.round((job.processedTracks / job.totalTracks) * 100));
}

export const importReasons = [
  "unauthenticated",
  "not_connected",
  "rate_limited",
  "invalid_input",
  "not_found",
  "conflict",
  "short_link",
  "unsupported_link",
  "too_many_tracks",
  "invalid_profile",
  "profile_not_allowed",
  "not_configured",
] as const;
export type ImportReason = (typeof importReasons)[number] | "internal_error";

export function toImportReason(code: string, details?: ApiFailure["details"]): ImportReason {
  const known = (value: unknown): value is ImportReason => typeof value === "string" && (importReasons as readonly string[]).includes(value);
  const reason = details?.reason;
  if (known(reason)) return reason;
  return known(code) ? code : "internal_error";
}

export const importJobErrorMessages: Readonly<Record<string, string>> = {
  spotify_not_connected: "Your Spotify account is no longer connected.",
  spotify_unauthorized: "Spotify access expired. Reconnect your account to continue.",
  spotify_forbidden: "Spotify denied access to this playlist.",
  spotify_playlist_not_found: "That playlist is no longer available on Spotify.",
  spotify_rate_limited: "Spotify is rate limiting requests. Try again shortly.",
  spotify_unavailable: "Spotify is temporarily unavailable.",
  catalog_unavailable: "The Tarvello catalog is temporarily unavailable.",
  playlist_unavailable: "The destination playlist is no longer available.",
  too_many_tracks: "That playlist is too large to import.",
  internal_error: "Something went wrong during the import.",
};

export const importJobErrorMessage = (code: string | null) =>
  code === null ? null : (lookUp(importJobErrorMessages, code) ?? importJobErrorMessages.internal_error);

export const importFailureMessages: Readonly<Record<string, string>> = {
  not_connected: "Your Spotify connection expired. Reconnect to continue.",
  not_configured: "Spotify import is not configured on this server.",
  not_found: "That playlist is no longer available on Spotify.",
  profile_not_allowed: "Spotify doesn't let Tarvello read public profiles yet. Paste a playlist link instead.",
  rate_limited: "You are importing too quickly. Try again shortly.",
  invalid_input: "That playlist could not be read.",
  unauthenticated: "Sign in again to continue.",
  internal_error: "Something went wrong. Try again.",
};

export const importLinkMessages: Readonly<Record<string, string>> = {
  invalid_input: "Paste a Spotify playlist, album or song link.",
  short_link: `Short Spotify links can't be opened here. Open it in Spotify and copy the ${spotifyWebHost} link instead.`,
  unsupported_link: "Only Spotify playlists, albums and songs can be imported.",
  not_found: "That link didn't open. The playlist may be private or deleted: make it public in Spotify and try again.",
  too_many_tracks: "That playlist has more songs than Tarvello can import at once.",
};

export const importProfileMessages: Readonly<Record<string, string>> = {
  invalid_profile: `Paste your Spotify profile link (${spotifyWebHost}/user/…) or your user id.`,
  not_found: "No Spotify profile has that id.",
  profile_not_allowed: "Spotify doesn't let Tarvello read public profiles yet. Paste a playlist link instead.",
  not_configured: "Spotify isn't set up on this server.",
};

export const importConnectMessages: Readonly<Record<string, string>> = {
  denied: "Spotify authorization was cancelled.",
  invalid_state: "That sign-in link expired. Try connecting again.",
  authorization_expired: "Spotify authorization expired. Try connecting again.",
  account_not_allowed: "Spotify hasn't enabled Tarvello for this Spotify account yet. Paste a playlist link instead.",
  insufficient_scope: "Tarvello needs playlist read access to import your music.",
  provider_error: "Spotify could not complete the connection.",
  connect_failed: "Could not connect to Spotify. Try again.",
  rate_limited: "Too many attempts. Wait a moment and try again.",
  not_configured: "Spotify import is not configured on this server.",
  already_linked: "That Spotify account is already connected to another Tarvello account.",
};

export const importConnectMessage = (code: string) => lookUp(importConnectMessages, code) ?? "Could not connect to Spotify.";

type Outcome<T> = ({ ok: true } & T) | { ok: false; reason: ImportReason };

const refusal = (failure: ApiFailure, withDetails = true) =>
  ({ ok: false, reason: toImportReason(failure.code, withDetails ? failure.details : undefined) }) as const;

export async function listSpotifyPlaylistsAction(input: { offset?: unknown; query?: unknown }): Promise<Outcome<SpotifyPlaylistsPage>> {
  const offset = typeof input.offset === "number" && Number.isFinite(input.offset) && input.offset >= 0 ? input.offset : 0;
  const query = typeof input.query === "string" ? input.query : "";
  const result = await apiEndpoints.fetchSpotifyPlaylists(offset, query);
  return result.ok ? { ok: true, ...result.value } : refusal(result.failure);
}

export async function startImportAction(input: { spotifyUrl?: string; spotifyPlaylistId?: string }): Promise<Outcome<{ job: ImportJob }>> {
  const result = input.spotifyUrl
    ? await apiEndpoints.startSpotifyLinkImport(input.spotifyUrl)
    : input.spotifyPlaylistId
      ? await apiEndpoints.startSpotifyImport(input.spotifyPlaylistId)
      : null;
  if (result === null) return { ok: false, reason: "invalid_input" };
  return result.ok ? { ok: true, job: result.value.job } : refusal(result.failure);
}

export async function fetchImportJobAction(jobId: string): Promise<Outcome<{ job: ImportJob }>> {
  if (jobId === "") return { ok: false, reason: "invalid_input" };
  const result = await apiEndpoints.fetchImportJob(jobId);
  return result.ok ? { ok: true, job: result.value.job } : refusal(result.failure);
}

export async function linkSpotifyProfileAction(input: { profile: unknown }): Promise<Outcome<{ connectedAccountLabel: string }>> {
  if (typeof input.profile !== "string") return { ok: false, reason: "invalid_profile" };
  const result = await apiEndpoints.linkSpotifyProfile(input.profile);
  return result.ok ? { ok: true, connectedAccountLabel: result.value.connectedAccountLabel } : refusal(result.failure);
}

export async function disconnectSpotifyAction(): Promise<Outcome<object>> {
  const result = await apiEndpoints.disconnectSpotify();
  return result.ok ? { ok: true } : refusal(result.failure);
}
