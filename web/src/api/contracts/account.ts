import { z } from "zod";
import { UserPreferences } from "./session.ts";
import { count, nonEmpty, nullableText, positiveInt } from "./shared.ts";

// The account, onboarding, linked accounts and playlist import (the session's answers are in session.ts).

/** Body of PATCH /api/v1/me: any of the playback preferences. */
export const PlaybackPreferencesPatch = UserPreferences.pick({
  autoplay: true,
  crossfadeSeconds: true,
  gaplessPlayback: true,
  volumeNormalization: true,
  defaultVolume: true,
  autoResume: true,
  rememberQueue: true,
}).partial();
export type PlaybackPreferencesPatch = z.infer<typeof PlaybackPreferencesPatch>;

// Passwords, handles and sign-in support.

export const passwordTooShortMessage = "Use at least 12 characters.";
export const passwordClassesMessage = "Include an uppercase letter, a lowercase letter, and a number.";

export const passwordRule = z
  .string()
  .min(12, passwordTooShortMessage)
  .max(1024)
  .refine((p) => /[a-z]/.test(p) && /[A-Z]/.test(p) && /[0-9]/.test(p), passwordClassesMessage);

export const handlePattern = z
  .string()
  .trim()
  .toLowerCase()
  .regex(/^[a-z0-9_]{3,32}$/);

export const ResetTokenStatus = z.enum(["valid", "invalid", "expired", "used"]);
export type ResetTokenStatus = z.infer<typeof ResetTokenStatus>;
export const ResetTokenStatusResponse = z.object({ status: ResetTokenStatus });
export type ResetTokenStatusResponse = z.infer<typeof ResetTokenStatusResponse>;

export const OAuthProvider = z.enum(["google", "github", "discord"]);
export type OAuthProvider = z.infer<typeof OAuthProvider>;
export const OAuthProvidersResponse = z.object({ providers: z.array(OAuthProvider) });
export type OAuthProvidersResponse = z.infer<typeof OAuthProvidersResponse>;

// Onboarding and personalisation.

export const OnboardingArtist = z.object({
  id: z.string().min(1).max(128),
  name: z.string().min(1).max(80),
  imageUrl: z.string().url().nullable(),
  subtitle: z.string().max(120),
});
export type OnboardingArtist = z.infer<typeof OnboardingArtist>;

export const OnboardingOptions = z.object({
  genres: z.array(z.string()),
  languages: z.array(z.string()),
  artists: z.array(OnboardingArtist),
  minGenres: positiveInt(),
  minLanguages: positiveInt(),
  minArtists: positiveInt(),
  maxPerKind: positiveInt(),
});
export type OnboardingOptions = z.infer<typeof OnboardingOptions>;

/** Answer of the onboarding artist search (legacy path). */
export const OnboardingArtistSearch = z.object({ query: z.string(), artists: z.array(OnboardingArtist) });
export type OnboardingArtistSearch = z.infer<typeof OnboardingArtistSearch>;

export const SaveTasteBody = z.object({
  genres: z.array(z.string().min(1).max(80)).max(12),
  languages: z.array(z.string().min(1).max(80)).max(12),
  artists: z.array(z.object({ id: z.string().min(1).max(128), name: z.string().min(1).max(80) })).max(12),
});
export type SaveTasteBody = z.infer<typeof SaveTasteBody>;

export const OnboardingDone = z.object({ onboardedAt: nonEmpty() });
export type OnboardingDone = z.infer<typeof OnboardingDone>;

/**
 * The two documents are stored as sent; their own stores check their shapes.
 * `audioEffects` may also be absent: one reading of the answer makes it optional.
 */
export const PersonalizationResponse = z.object({
  audioEffects: z.unknown(),
  appearance: z.unknown(),
});
export type PersonalizationResponse = z.infer<typeof PersonalizationResponse>;

/** One document per call. */
export const PersonalizationPatch = z.union([
  z.object({ audioEffects: z.unknown().refine((v) => v !== undefined) }).strict(),
  z.object({ appearance: z.unknown().refine((v) => v !== undefined) }).strict(),
]);
export type PersonalizationPatch = z.infer<typeof PersonalizationPatch>;

export const PersonalizationSaved = z.object({ updatedAt: z.number() });
export type PersonalizationSaved = z.infer<typeof PersonalizationSaved>;

export const MediaUploadResponse = z.object({ url: z.string().url().nullable() });
export type MediaUploadResponse = z.infer<typeof MediaUploadResponse>;

// Account.

export const LoginSession = z.object({
  id: nonEmpty(),
  ipAddress: nullableText(),
  userAgent: nullableText(),
  client: z.string().nullish(),
  approximateLocation: z.string().nullish(),
  lastSeenAtMs: count(),
});
export type LoginSession = z.infer<typeof LoginSession>;

export const AccountSecurity = z.object({
  email: nullableText(),
  hasPassword: z.boolean(),
  logins: z.array(LoginSession),
});
export type AccountSecurity = z.infer<typeof AccountSecurity>;

export const ChangePasswordBody = z.object({
  currentPassword: z.string().min(1).max(1024),
  newPassword: z.string().min(1).max(1024),
  confirmPassword: z.string().min(1).max(1024),
});
export type ChangePasswordBody = z.infer<typeof ChangePasswordBody>;

export const PasswordChanged = z.object({ ok: z.literal(true), sessionsRevoked: z.boolean() });
export type PasswordChanged = z.infer<typeof PasswordChanged>;

export const AccountProfile = z.object({ displayName: z.string(), handle: z.string(), bio: nullableText() });
export type AccountProfile = z.infer<typeof AccountProfile>;

export const UpdateProfileBody = z.object({ displayName: z.string(), handle: z.string(), bio: z.string().optional() });
export type UpdateProfileBody = z.infer<typeof UpdateProfileBody>;

export const HandleAvailability = z.object({
  status: z.enum(["available", "yours", "invalid", "reserved", "taken"]),
  handle: nullableText(),
  message: nullableText(),
});
export type HandleAvailability = z.infer<typeof HandleAvailability>;

export const AccountTaste = z.object({
  genres: z.array(z.string()),
  artists: z.array(z.string()),
  availableGenres: z.array(z.string()),
});
export type AccountTaste = z.infer<typeof AccountTaste>;

export const UpdateTasteBody = z.object({
  genres: z.array(z.string()),
  artists: z.array(z.object({ id: z.string().optional(), name: z.string() })),
});
export type UpdateTasteBody = z.infer<typeof UpdateTasteBody>;

export const DeleteAccountBody = z.object({ confirmText: z.string(), currentPassword: z.string().optional() });
export type DeleteAccountBody = z.infer<typeof DeleteAccountBody>;

export const NotificationKind = z.enum([
  "playlist_collaboration_invite",
  "jam_invite",
  "blend_ready",
  "sound_capsule_ready",
  "import_done",
]);
export type NotificationKind = z.infer<typeof NotificationKind>;

/** The update body of one notification preference. */
export const NotificationPreference = z.object({ type: NotificationKind, enabled: z.boolean() });
export type NotificationPreference = z.infer<typeof NotificationPreference>;

export const NotificationPreferences = z.object({
  preferences: z.array(z.object({ type: z.string(), enabled: z.boolean() })),
});
export type NotificationPreferences = z.infer<typeof NotificationPreferences>;

// Discord.

const pkceVerifier = /^[A-Za-z0-9\-._~]{43,128}$/;
const pkceChallenge = /^[A-Za-z0-9\-._~]{43}$/;
const handoffCode = /^[A-Za-z0-9_-]{43}$/;

export const DiscordSettings = z.object({
  configured: z.boolean(),
  connected: z.boolean(),
  enabled: z.boolean(),
  needsReconnect: z.boolean(),
  sharingLive: z.boolean(),
  username: nullableText(),
  avatarUrl: z.string().url().nullable(),
});
export type DiscordSettings = z.infer<typeof DiscordSettings>;

export const DiscordSharing = z.object({ enabled: z.boolean() });
export type DiscordSharing = z.infer<typeof DiscordSharing>;

export const ConnectStartBody = z.object({ codeChallenge: z.string().regex(pkceChallenge) });
export type ConnectStartBody = z.infer<typeof ConnectStartBody>;

export const ConnectAuthorizeResponse = z.object({ authorizeUrl: z.string().url(), state: nonEmpty() });
export type ConnectAuthorizeResponse = z.infer<typeof ConnectAuthorizeResponse>;

export const ConnectCompleteBody = z.object({
  handoff: z.string().regex(handoffCode),
  codeVerifier: z.string().regex(pkceVerifier),
});
export type ConnectCompleteBody = z.infer<typeof ConnectCompleteBody>;

export const DiscordConnected = z.object({ connected: z.literal(true) });
export type DiscordConnected = z.infer<typeof DiscordConnected>;

// Spotify import.

export const ImportJob = z.object({
  id: z.string(),
  spotifyPlaylistId: z.string(),
  spotifyPlaylistName: z.string(),
  spotifyPlaylistImageUrl: nullableText(),
  targetPlaylistId: nullableText(),
  status: z.string(),
  totalTracks: count(),
  processedTracks: count(),
  matchedTracks: count(),
  unmatchedTracks: count(),
  failedTracks: count(),
  errorCode: nullableText(),
  createdAtIso: z.string(),
  completedAtIso: nullableText(),
});
export type ImportJob = z.infer<typeof ImportJob>;

export const ImportOverview = z.object({
  configured: z.boolean(),
  connected: z.boolean(),
  connectedAccountLabel: nullableText(),
  connectionKind: z.enum(["account", "profile"]).nullish(),
  history: z.array(ImportJob),
});
export type ImportOverview = z.infer<typeof ImportOverview>;

export const SpotifyProfileLinked = z.object({ connected: z.literal(true), connectedAccountLabel: z.string() });
export type SpotifyProfileLinked = z.infer<typeof SpotifyProfileLinked>;

export const SpotifyPlaylist = z.object({
  id: z.string(),
  name: z.string(),
  ownerName: nullableText(),
  trackCount: count(),
  imageUrl: nullableText(),
  isCollaborative: z.boolean(),
});
export type SpotifyPlaylist = z.infer<typeof SpotifyPlaylist>;

export const SpotifyPlaylistsPage = z.object({
  items: z.array(SpotifyPlaylist),
  total: count(),
  offset: count(),
  limit: count(),
});
export type SpotifyPlaylistsPage = z.infer<typeof SpotifyPlaylistsPage>;

export const StartImportBody = z.union([
  z.object({ spotifyPlaylistId: z.string().min(1).max(64) }),
  z.object({ spotifyUrl: z.string().min(1).max(500) }),
]);
export type StartImportBody = z.infer<typeof StartImportBody>;

export const LinkSpotifyProfileBody = z.object({ profile: z.string().min(1).max(300) });
export type LinkSpotifyProfileBody = z.infer<typeof LinkSpotifyProfileBody>;

export const ImportJobResponse = z.object({ job: ImportJob, reused: z.boolean().optional() });
export type ImportJobResponse = z.infer<typeof ImportJobResponse>;

export const ImportDisconnected = z.object({ disconnected: z.boolean() });
export type ImportDisconnected = z.infer<typeof ImportDisconnected>;

export const SpotifyAuthorizeBody = z.object({ codeChallenge: z.string().regex(pkceChallenge).optional() });
export type SpotifyAuthorizeBody = z.infer<typeof SpotifyAuthorizeBody>;

/** Unlike `ConnectAuthorizeResponse`, neither field is checked for form or length. */
export const SpotifyAuthorizeResponse = z.object({ authorizeUrl: z.string(), state: z.string() });
export type SpotifyAuthorizeResponse = z.infer<typeof SpotifyAuthorizeResponse>;

export const SpotifyConnected = z.object({ connected: z.literal(true) });
export type SpotifyConnected = z.infer<typeof SpotifyConnected>;

// Bodies of the account requests (sent by the host and the password screens).

export const LoginBody = z.object({ email: z.string().min(1), password: z.string().min(1) });
export type LoginBody = z.infer<typeof LoginBody>;

export const RegisterBody = z.object({
  displayName: z.string().trim().min(1).max(80),
  email: z.string().trim().toLowerCase().email(),
  password: passwordRule,
});
export type RegisterBody = z.infer<typeof RegisterBody>;

export const RefreshBody = z.object({ refreshToken: z.string().min(1) });
export type RefreshBody = z.infer<typeof RefreshBody>;

export const ForgotPasswordBody = z.object({ email: z.string().trim().min(1) });
export type ForgotPasswordBody = z.infer<typeof ForgotPasswordBody>;

export const ResetPasswordBody = z.object({ token: z.string().min(1), password: passwordRule });
export type ResetPasswordBody = z.infer<typeof ResetPasswordBody>;
