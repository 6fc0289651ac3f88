// Older paths that parts of the page still call, mapped to their current paths and sent
// with the client string and the bearer token. This road answers plain fetch answers: no
// time-out, no session renewal and no contract check. The older lyrics path is the
// exception: its track id is a path segment, so it goes through the client's own road,
// which encodes and checks the id and brings the deadline and the contract check.
import { z } from "zod";
import { apiTokenProvider } from "./apiClient";
import { LyricLine, lyricsMaxBytes, lyricsMaxLines } from "./contracts";
import { apiPath, call } from "./endpoints/call";
import { nativeSchemeFetch } from "./nativeFetch";
import { clientVersionString, serviceUrl } from "./service";
import type { ApiResult } from "./client";

interface LegacyRoute {
  match: string;
  to: (url: URL) => string;
}

export const legacyRoutes: readonly LegacyRoute[] = [
  { match: "/api/songs", to: (url) => "/api/v1/songs" + url.search },
  { match: "/api/search", to: (url) => "/api/v1/search" + url.search },
  { match: "/api/onboarding/artists", to: (url) => "/api/v1/onboarding/artists" + url.search },
  { match: "/api/now-playing", to: () => "/api/v1/me/now-playing" },
];

export const legacyLyricsPath = "/api/lyrics";

export const LegacyLyrics = z.union([
  z.object({ ok: z.literal(true), synced: z.boolean(), lines: z.array(LyricLine) }),
  z.object({ ok: z.literal(false), reason: z.string() }),
]);
export type LegacyLyrics = z.infer<typeof LegacyLyrics>;

const BodyWithLines = z.object({ synced: z.unknown(), lines: z.array(z.unknown()) });

/** The older form's answer for lyrics too large to show (beyond `lyricsMaxBytes` or `lyricsMaxLines`). */
export const lyricsTooLarge: LegacyLyrics = { ok: false, reason: "too_large" };

/**
 * The synced-lyrics answer in the older lyrics form: a body with a list of lines becomes
 * {ok, synced (true only when the body says so), lines}; more lines than `lyricsMaxLines` are
 * too large, any other body is not_found. Lines of the wrong shape fail the contract check.
 */
export const LegacyLyricsAnswer = z.unknown().transform((body, context): LegacyLyrics => {
  const withLines = BodyWithLines.safeParse(body);
  if (!withLines.success) return { ok: false, reason: "not_found" };
  if (withLines.data.lines.length > lyricsMaxLines) return lyricsTooLarge;
  const lines = z.array(LyricLine).safeParse(withLines.data.lines);
  if (!lines.success) {
    context.addIssue({ code: z.ZodIssueCode.custom, message: "The lyric lines are not valid." });
    return z.NEVER;
  }
  return { ok: true, synced: withLines.data.synced === true, lines: lines.data };
});

/**
 * The synced lyrics of a track (its bare id) in the older form, never from a cache. An id
 * that is empty, "." or ".." is refused without sending anything; an answer longer than
 * `lyricsMaxBytes` is not parsed and answers `lyricsTooLarge`.
 */
export async function fetchLegacyLyrics(trackId: string, signal?: AbortSignal): Promise<ApiResult<LegacyLyrics>> {
  const result = await call(apiPath`/api/v1/tracks/${trackId}/lyrics/lines`, LegacyLyricsAnswer, { cache: "no-store", signal, maxBytes: lyricsMaxBytes });
  return !result.ok && result.failure.code === "too_large" ? { ok: true, value: lyricsTooLarge } : result;
}

const publicPrefixes = ["/api/v1/auth/password/", "/api/v1/auth/oauth/providers"];

function jsonAnswer(body: unknown, status: number): Response {
  return new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
}

const localUnauthenticated = () => jsonAnswer({ error: { code: "unauthenticated", message: "Sign in to continue." } }, 401);

function inputText(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  return input instanceof URL ? input.href : input.url;
}

/**
 * The older lyrics path as a fetch answer: the lyrics form, or the service's refusal with
 * its status. A failure without a status of the service (a refused id, no connection, the
 * deadline, an answer of the wrong shape) rejects as a failed fetch does.
 */
async function legacyLyricsAnswer(url: URL, signal: AbortSignal | undefined): Promise<Response> {
  const result = await fetchLegacyLyrics(url.searchParams.get("track") ?? "", signal ?? undefined);
  if (result.ok) return jsonAnswer(result.value, 200);
  const { code, message, httpStatus } = result.failure;
  if (httpStatus === null) throw new Error(message);
  return jsonAnswer({ error: { code, message } }, httpStatus);
}

export async function desktopApiFetch(input: RequestInfo | URL, options?: RequestInit): Promise<Response> {
  const given = inputText(input);
  const url = new URL(given, "http://placeholder.invalid");
  if (url.pathname === legacyLyricsPath) return legacyLyricsAnswer(url, options?.signal ?? undefined);
  const route = legacyRoutes.find((candidate) => candidate.match === url.pathname);
  const resolved = route ? route.to(url) : url.pathname + url.search;
  if (!resolved.startsWith("/api/v1/")) throw new Error(`tarvello-desktop: no bearer route for "${given}".`);

  const headers = new Headers(options?.headers);
  headers.set("x-tarvello-client", clientVersionString);
  if (!publicPrefixes.some((prefix) => resolved.startsWith(prefix))) {
    const token = await apiTokenProvider().getAccessToken();
    if (token === null) return localUnauthenticated();
    headers.set("authorization", `Bearer ${token}`);
  }
  return nativeSchemeFetch(serviceUrl(resolved), { ...options, headers });
}
