// The account screens' tests: a fake service answering by method and path, and the screens
// rendered inside the page's providers.
import type { ReactElement } from "react";
import { vi } from "vitest";
import type { MeResponse, UserPreferences } from "@/api/contracts";
import { routeTableOf } from "@/design";
import { createFakeBridge } from "./bridge";
import { jsonResponse, recordingFetch, type RecordedRequest } from "./fetch";
import { renderRouted, testQueryClient } from "./routed";
import { clearAccessTokenCache } from "./session";
import { accountRoutes } from "@/features/account";

export type Handler = (request: RecordedRequest) => Response | Promise<Response>;

/** Answers "METHOD /path" from the table (query strings ignored); anything else is a 404. */
export function serveAccount(table: Record<string, Handler | unknown>, bridge: Parameters<typeof createFakeBridge>[0] = {}) {
  clearAccessTokenCache();
  createFakeBridge({ auth_access_token: () => "tok", ...bridge });
  const recorder = recordingFetch((request) => {
    const key = `${request.method} ${new URL(request.url).pathname}`;
    const entry = table[key];
    if (entry === undefined) return jsonResponse({ error: { code: "not_found", message: "Not found." } }, 404);
    return typeof entry === "function" ? (entry as Handler)(request) : jsonResponse(entry);
  });
  vi.stubGlobal("fetch", recorder.fetchImpl);
  return recorder.requests;
}

export const requestsTo = (requests: RecordedRequest[], method: string, path: string) =>
  requests.filter((request) => request.method === method && new URL(request.url).pathname === path);

export const bodyOf = (request: RecordedRequest) => JSON.parse(String(request.body)) as unknown;

export const probe = { location: "" };


export function renderAccount(element: ReactElement, path = "/account") {
  return renderRouted(element, { path, routeTable: routeTableOf(accountRoutes), client: testQueryClient(), probe, withSearch: true });
}

export const preferences: UserPreferences = {
  autoplay: true,
  crossfadeSeconds: 6,
  gaplessPlayback: true,
  volumeNormalization: false,
  defaultVolume: 70,
  autoResume: false,
  rememberQueue: true,
  theme: "dark",
  locale: "en",
  timeZone: "UTC",
  profileVisibility: "public",
  listeningActivityVisibility: "public",
  recentlyPlayedVisibility: "public",
  topArtistsVisibility: "public",
  allowJamInvites: true,
  allowBlendInvites: true,
  analyticsOptIn: false,
};

export function meAnswer(change: Partial<MeResponse> = {}): MeResponse {
  return {
    user: {
      id: "u1",
      email: "ada@example.com",
      displayName: "Ada Lovelace",
      handle: "ada",
      avatarUrl: null,
      bannerUrl: null,
      role: "user",
      tier: "free",
    },
    preferences,
    onboardedAt: "2026-01-01T00:00:00Z",
    ...change,
  };
}

export const onboardingOptions = (change: Record<string, unknown> = {}) => ({
  genres: ["Pop", "Rock", "Jazz", "Folk", "Soul", "Funk", "Metal", "Punk", "Disco", "House", "Techno", "Blues", "Reggae"],
  languages: ["English", "Hindi"],
  artists: [
    { id: "ar1", name: "Aurora Vale", imageUrl: null, subtitle: "" },
    { id: "ar2", name: "Blue Harbor", imageUrl: null, subtitle: "" },
    { id: "ar3", name: "Coral Drift", imageUrl: null, subtitle: "" },
  ],
  minGenres: 3,
  minLanguages: 1,
  minArtists: 3,
  maxPerKind: 12,
  ...change,
});
