import type { QueryKey } from "@tanstack/react-query";
import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient } from "@/api";
import { socialKeys } from "@/features/social";
import { jsonResponse } from "@/testing/fetch";
import { runWrite } from "@/testing/writes";
import { failure, fakeApi, okResponse, type FakeApi, type Route } from "@/testing/fakeApi";
import { useChangePassword } from "./changePassword";
import { useRemoveDiscordConnection, useSetDiscordSharing } from "./discordConnection";
import { accountKeys } from "./keys";
import { useSaveNotificationPreference } from "./saveNotificationPreference";
import { useDisconnectSpotify, useLinkSpotifyProfile } from "./spotifyConnection";
import { useStartImport } from "./startImport";
import { useSubmitTaste } from "./submitTaste";
import { useUpdateProfile } from "./updateProfile";
import { useUpdateTaste } from "./updateTaste";

// Each account write marks the reads whose data it changes, and only those, where it once had
// every read on screen fetched again.

const reads: Record<string, QueryKey> = {
  me: accountKeys.me(),
  taste: accountKeys.taste(),
  notifications: accountKeys.notifications(),
  blocked: socialKeys.blocked(),
  security: accountKeys.security(),
  discord: accountKeys.discord(),
  importOverview: accountKeys.importOverview(),
  publicProfile: socialKeys.profile("ada"),
  library: ["library"],
};

const form = (entries: [string, string][]) => {
  const data = new FormData();
  for (const [name, value] of entries) data.append(name, value);
  return data;
};

type Write = () => { mutateAsync: (variables: never) => Promise<object> };

const writes: { name: string; use: Write; variables: () => unknown; route: string; answer: () => Response; marks: string[] }[] = [
  {
    name: "saving the profile",
    use: useUpdateProfile,
    variables: () => form([["displayName", "Ada"], ["handle", "ada"]]),
    route: "PATCH /api/v1/account/profile",
    answer: () => jsonResponse({ displayName: "Ada", handle: "ada", bio: null }),
    marks: ["me", "publicProfile"],
  },
  { name: "saving the taste", use: useUpdateTaste, variables: () => form([["genres", "jazz"]]), route: "PATCH /api/v1/account/taste", answer: okResponse, marks: ["taste"] },
  {
    name: "changing the password",
    use: useChangePassword,
    variables: () => form([["currentPassword", "old"], ["newPassword", "new-Passw0rd"], ["confirmPassword", "new-Passw0rd"]]),
    route: "POST /api/v1/account/password",
    answer: () => jsonResponse({ ok: true, sessionsRevoked: true }),
    marks: ["security"],
  },
  { name: "Discord sharing", use: useSetDiscordSharing, variables: () => false, route: "PATCH /api/v1/me/discord", answer: () => jsonResponse({ enabled: false }), marks: ["discord"] },
  { name: "disconnecting Discord", use: useRemoveDiscordConnection, variables: () => undefined, route: "DELETE /api/v1/me/discord", answer: okResponse, marks: ["discord"] },
  {
    name: "showing a Spotify profile",
    use: useLinkSpotifyProfile,
    variables: () => ({ profile: "https://open.spotify.com/user/ada" }),
    route: "POST /api/v1/import/spotify/profile",
    answer: () => jsonResponse({ connected: true, connectedAccountLabel: "Ada" }),
    marks: ["importOverview"],
  },
  { name: "starting an import", use: useStartImport, variables: () => ({ spotifyPlaylistId: "sp-1" }), route: "POST /api/v1/import/start", answer: () => jsonResponse({ job: { id: "job-1", spotifyPlaylistId: "sp-1", spotifyPlaylistName: "Mix", spotifyPlaylistImageUrl: null, targetPlaylistId: null, status: "queued", totalTracks: 0, processedTracks: 0, matchedTracks: 0, unmatchedTracks: 0, failedTracks: 0, errorCode: null, createdAtIso: "2026-01-01T00:00:00Z", completedAtIso: null } }), marks: ["importOverview"] },
  {
    name: "sending the onboarding taste",
    use: useSubmitTaste,
    variables: () => form([["genre", "jazz"], ["artist", JSON.stringify({ id: "ar-1", name: "Ada" })]]),
    route: "POST /api/v1/onboarding/taste",
    answer: () => jsonResponse({ onboardedAt: "2026-01-01T00:00:00Z" }),
    marks: ["taste"],
  },
  { name: "disconnecting Spotify", use: useDisconnectSpotify, variables: () => undefined, route: "POST /api/v1/import/disconnect", answer: () => jsonResponse({ disconnected: true }), marks: ["importOverview"] },
];

let api: FakeApi | undefined;
afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  api = undefined;
});

async function run(use: Write, variables: unknown, routes: Record<string, Route>) {
  api = fakeApi(routes);
  return runWrite(use, variables, createQueryClient(), reads);
}

// The onboarding form answers "idle" once its choices are sent.
const succeeded = (answer: object | undefined) =>
  answer !== undefined && ("success" in answer || ("ok" in answer && answer.ok === true) || ("status" in answer && answer.status === "idle"));

describe("the account writes", () => {
  it.each(writes)("$name marks exactly the reads it changes", async ({ use, variables, route, answer, marks }) => {
    const outcome = await run(use, variables(), { [route]: answer });
    expect(succeeded(outcome.answer)).toBe(true);
    expect(outcome.marked.sort()).toEqual([...marks].sort());
  });

  it.each(writes)("$name refused by the service marks nothing", async ({ use, variables, route }) => {
    const outcome = await run(use, variables(), { [route]: () => failure("rate_limited", 429) });
    expect(succeeded(outcome.answer)).toBe(false);
    expect(outcome.marked).toEqual([]);
  });

  it("a notification switch puts the service's list in the cache, marking nothing", async () => {
    const preferences = [{ type: "jam_invite", enabled: false }];
    const outcome = await run(useSaveNotificationPreference, { type: "jam_invite", enabled: false }, {
      "PUT /api/v1/account/notifications": () => jsonResponse({ preferences }),
    });
    expect(outcome.marked).toEqual([]);
    expect(outcome.client.getQueryData(accountKeys.notifications())).toEqual(preferences);
  });
});
