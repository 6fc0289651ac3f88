// @vitest-environment node
import { describe } from "vitest";
import {
  DiscordSettings,
  handlePattern,
  ImportJob,
  OAuthProvidersResponse,
  passwordRule,
  PersonalizationResponse,
} from "./account.ts";
import { MeResponse, TokenPair } from "./session.ts";
import { runSchemaCases } from "@/testing/schemaCases";

const discord = {
  configured: true,
  connected: true,
  enabled: true,
  needsReconnect: false,
  sharingLive: false,
  username: "listener",
  avatarUrl: null,
};

const job = {
  id: "j1",
  spotifyPlaylistId: "sp1",
  spotifyPlaylistName: "Road trip",
  spotifyPlaylistImageUrl: null,
  targetPlaylistId: null,
  status: "paused_by_provider",
  totalTracks: 10,
  processedTracks: 5,
  matchedTracks: 5,
  unmatchedTracks: 0,
  failedTracks: 0,
  errorCode: null,
  createdAtIso: "2026-01-01T00:00:00Z",
  completedAtIso: null,
};

const me = {
  user: { id: "u1", email: "a@b.test", displayName: null, handle: null, avatarUrl: null, role: "user", tier: "free" },
  preferences: null,
  onboardedAt: null,
};

describe("session and sign-in support", () => {
  runSchemaCases([
    { name: "a token pair", schema: TokenPair, value: { accessToken: "a", refreshToken: "r", accessTokenExpiresAtMs: 1 }, accepts: true },
    { name: "a fractional expiry", schema: TokenPair, value: { accessToken: "a", refreshToken: "r", accessTokenExpiresAtMs: 1.5 }, accepts: false },
    { name: "a new user", schema: MeResponse, value: me, accepts: true },
    { name: "a user without onboardedAt", schema: MeResponse, value: { ...me, onboardedAt: undefined }, accepts: false },
    { name: "three providers", schema: OAuthProvidersResponse, value: { providers: ["google", "github", "discord"] }, accepts: true },
    { name: "a fourth provider", schema: OAuthProvidersResponse, value: { providers: ["google", "apple"] }, accepts: false },
    { name: "a strong password", schema: passwordRule, value: "Listen-Test-2024", accepts: true },
    { name: "a password without a digit", schema: passwordRule, value: "Listen-Test-Now", accepts: false },
    { name: "an 11-character password", schema: passwordRule, value: "Abcdefghij1", accepts: false },
    { name: "a handle, trimmed and lower-cased", schema: handlePattern, value: " Test_User ", accepts: true, result: "test_user" },
    { name: "a handle with a dash", schema: handlePattern, value: "test-user", accepts: false },
  ]);
});

describe("personalisation and linked accounts", () => {
  runSchemaCases([
    { name: "effects null, no appearance", schema: PersonalizationResponse, value: { audioEffects: null }, accepts: true },
    { name: "no effects key at all", schema: PersonalizationResponse, value: { appearance: { theme: "dark" } }, accepts: true },
    {
      name: "documents pass as stored",
      schema: PersonalizationResponse,
      value: { audioEffects: { eq: [1, 2] }, appearance: null },
      accepts: true,
      result: { audioEffects: { eq: [1, 2] }, appearance: null },
    },
    { name: "no avatar", schema: DiscordSettings, value: discord, accepts: true },
    { name: "a relative avatar URL", schema: DiscordSettings, value: { ...discord, avatarUrl: "/avatar.png" }, accepts: false },
    { name: "an import of an unknown status", schema: ImportJob, value: job, accepts: true },
    { name: "an import with a negative count", schema: ImportJob, value: { ...job, failedTracks: -1 }, accepts: false },
  ]);
});
