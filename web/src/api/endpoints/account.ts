// Sign-in support, onboarding, personalisation, the account screens, linked accounts and import.
import { z } from "zod";
import {
  AccountProfile,
  AccountSecurity,
  AccountTaste,
  ConnectAuthorizeResponse,
  DiscordConnected,
  DiscordSettings,
  DiscordSharing,
  HandleAvailability,
  ImportDisconnected,
  ImportJobResponse,
  ImportOverview,
  ListeningPrivacy,
  MediaUploadResponse,
  MeResponse,
  NotificationPreferences,
  OAuthProvidersResponse,
  OkResponse,
  OnboardingDone,
  OnboardingOptions,
  PasswordChanged,
  PersonalizationResponse,
  PersonalizationSaved,
  ResetTokenStatusResponse,
  SpotifyPlaylistsPage,
  SpotifyProfileLinked,
  type ChangePasswordBody,
  type DeleteAccountBody,
  type ListeningPrivacyPatch,
  type NotificationKind,
  type PersonalizationPatch,
  type PlaybackPreferencesPatch,
  type SaveTasteBody,
  type UpdateProfileBody,
  type UpdateTasteBody,
} from "../contracts";
import { apiPath, call, queryPart } from "./call";

// Sign-in support

export const fetchResetTokenStatus = (token: string) =>
  call("/api/v1/auth/password/reset", ResetTokenStatusResponse, { query: { token }, authenticated: false });

export const fetchOAuthProviders = () =>
  call("/api/v1/auth/oauth/providers", OAuthProvidersResponse, { authenticated: false });

export const fetchMe = (options: { timeoutMs?: number } = {}) =>
  call("/api/v1/me", MeResponse, { timeoutMs: options.timeoutMs });

export const logoutEverywhere = () => call("/api/v1/auth/logout-all", OkResponse, { method: "POST" });

// Onboarding and personalisation

export const fetchOnboardingOptions = () => call("/api/v1/onboarding/options", OnboardingOptions);

export const saveTaste = (taste: SaveTasteBody) =>
  call("/api/v1/onboarding/taste", OnboardingDone, { method: "POST", body: taste, change: "your music taste" });

export const fetchPersonalization = () => call("/api/v1/account/personalization", PersonalizationResponse);

export const savePersonalization = (patch: PersonalizationPatch) =>
  call("/api/v1/account/personalization", PersonalizationSaved, { method: "PUT", body: patch, change: "your personalisation" });

// Account

export const fetchAccountSecurity = () => call("/api/v1/account/security", AccountSecurity);

export const changePassword = (form: ChangePasswordBody) =>
  call("/api/v1/account/password", PasswordChanged, { method: "POST", body: form });

export const updateAccountProfile = (profile: UpdateProfileBody) =>
  call("/api/v1/account/profile", AccountProfile, { method: "PATCH", body: profile, change: "your profile" });

export const checkHandleAvailability = (handle: string) =>
  call("/api/v1/account/handle", HandleAvailability, { query: { handle } });

export const fetchAccountTaste = () => call("/api/v1/account/taste", AccountTaste);

export const updateTaste = (taste: UpdateTasteBody) =>
  call("/api/v1/account/taste", OkResponse, { method: "PATCH", body: taste, change: "your music taste" });

export const deleteAccount = (confirmation: DeleteAccountBody) =>
  call("/api/v1/account", OkResponse, { method: "DELETE", body: confirmation });

export const updateUserPreferences = (patch: PlaybackPreferencesPatch) =>
  call("/api/v1/me", OkResponse, { method: "PATCH", body: patch, change: "your playback settings" });

export const fetchNotificationPreferences = () => call("/api/v1/account/notifications", NotificationPreferences);

export const updateNotificationPreference = (preference: { type: NotificationKind; enabled: boolean }) =>
  call("/api/v1/account/notifications", NotificationPreferences, { method: "PUT", body: preference, change: "your notification settings" });

export const fetchListeningPrivacy = () => call("/api/v1/me/listening-privacy", ListeningPrivacy);

export const updateListeningPrivacy = (patch: ListeningPrivacyPatch) =>
  call("/api/v1/me/listening-privacy", ListeningPrivacy, { method: "PATCH", body: patch, change: "your listening privacy" });

/** The four places a user can put an uploaded image. */
export const MediaSlot = z.enum(["avatar", "banner", "cover", "background"]);
export type MediaSlot = z.infer<typeof MediaSlot>;

export const uploadMediaTimeoutMs = 60_000;

function mediaPath(slot: string): string | null {
  return MediaSlot.safeParse(slot).success ? apiPath`/api/v1/media/${slot}` : null;
}

export const uploadMedia = (slot: MediaSlot, form: FormData) =>
  call(mediaPath(slot), MediaUploadResponse, { method: "POST", body: form, timeoutMs: uploadMediaTimeoutMs, change: "a new picture" });

export const deleteMedia = (slot: MediaSlot, playlistId?: string | null) =>
  call(mediaPath(slot), MediaUploadResponse, { method: "DELETE", query: { playlistId: playlistId ?? undefined }, change: "a removed picture" });

// Linked accounts and import

export const fetchDiscordSettings = () => call("/api/v1/me/discord", DiscordSettings);

export const updateDiscordSharing = (enabled: boolean) =>
  call("/api/v1/me/discord", DiscordSharing, { method: "PATCH", body: { enabled }, change: "your Discord sharing" });

export const disconnectDiscord = () => call("/api/v1/me/discord", OkResponse, { method: "DELETE" });

export const startDiscordConnect = (codeChallenge: string) =>
  call("/api/v1/me/discord/connect", ConnectAuthorizeResponse, { method: "POST", body: { codeChallenge } });

export const completeDiscordConnect = (handoff: string, codeVerifier: string) =>
  call("/api/v1/me/discord/complete", DiscordConnected, { method: "POST", body: { handoff, codeVerifier } });

export const fetchImportOverview = () => call("/api/v1/import", ImportOverview);

export const fetchSpotifyPlaylists = (offset: number, query: string) =>
  call(`/api/v1/import/playlists?offset=${queryPart(offset)}&query=${queryPart(query)}`, SpotifyPlaylistsPage);

export const startSpotifyImport = (spotifyPlaylistId: string) =>
  call("/api/v1/import/start", ImportJobResponse, { method: "POST", body: { spotifyPlaylistId } });

export const startSpotifyLinkImport = (spotifyUrl: string) =>
  call("/api/v1/import/start", ImportJobResponse, { method: "POST", body: { spotifyUrl } });

export const linkSpotifyProfile = (profile: string) =>
  call("/api/v1/import/spotify/profile", SpotifyProfileLinked, { method: "POST", body: { profile } });

export const fetchImportJob = (jobId: string) => call(apiPath`/api/v1/import/jobs/${jobId}`, ImportJobResponse);

export const disconnectSpotify = () =>
  call("/api/v1/import/disconnect", ImportDisconnected, { method: "POST", body: {} });
