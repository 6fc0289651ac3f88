import { z } from "zod";
import { count, nonEmpty, nullableText, positiveInt } from "./shared.ts";

// The session: tokens, the signed-in user and their preferences. Apart from the rest of the
// account's answers because the start checks the remembered user with it: the sign-in
// screen's first load carries these schemas and no others of the account.

export const TokenPair = z.object({
  accessToken: nonEmpty(),
  refreshToken: nonEmpty(),
  accessTokenExpiresAtMs: positiveInt(),
});
export type TokenPair = z.infer<typeof TokenPair>;

export const MeUser = z.object({
  id: z.string(),
  email: z.string(),
  displayName: nullableText(),
  handle: nullableText(),
  avatarUrl: nullableText(),
  bannerUrl: z.string().nullish(),
  role: z.string(),
  tier: z.string(),
});
export type MeUser = z.infer<typeof MeUser>;

/** Registration answer: the token pair and the refresh token's expiry. */
export const RegisterResponse = TokenPair.extend({ refreshTokenExpiresAtMs: positiveInt() });
export type RegisterResponse = z.infer<typeof RegisterResponse>;

/** Sign-in answer: as registration, with the signed-in user (no handle). */
export const LoginResponse = RegisterResponse.extend({ user: MeUser.omit({ handle: true }) });
export type LoginResponse = z.infer<typeof LoginResponse>;

export const UserPreferences = z.object({
  autoplay: z.boolean(),
  crossfadeSeconds: count(),
  gaplessPlayback: z.boolean(),
  volumeNormalization: z.boolean(),
  defaultVolume: z.number().int().min(0).max(100),
  autoResume: z.boolean(),
  rememberQueue: z.boolean(),
  theme: z.string(),
  locale: z.string(),
  timeZone: z.string(),
  profileVisibility: z.string(),
  listeningActivityVisibility: z.string(),
  recentlyPlayedVisibility: z.string(),
  topArtistsVisibility: z.string(),
  allowJamInvites: z.boolean(),
  allowBlendInvites: z.boolean(),
  analyticsOptIn: z.boolean(),
});
export type UserPreferences = z.infer<typeof UserPreferences>;

export const MeResponse = z.object({
  user: MeUser,
  preferences: UserPreferences.nullable(),
  onboardedAt: nullableText(),
});
export type MeResponse = z.infer<typeof MeResponse>;
