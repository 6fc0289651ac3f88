// Older paths that parts of the page still call, mapped to their current paths and sent
// with the client string and the bearer token. This road answers plain fetch answers: no
// time-out, no session renewal and no contract check.
import { getAccessToken } from "@/auth/tokenCache";
import { nativeSchemeFetch } from "./nativeFetch";
import { clientVersionString, serviceUrl } from "./service";

interface LegacyRoute {
  match: string;
  to: (url: URL) => string;
  reshape?: (answer: unknown) => unknown;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The older lyrics form: {ok, synced, lines}, or not_found without a list of lines. */
function reshapeLyrics(answer: unknown): unknown {
  if (!isRecord(answer) || !Array.isArray(answer.lines)) return { ok: false, reason: "not_found" };
  return { ok: true, synced: answer.synced === true, lines: answer.lines };
}

export const legacyRoutes: readonly LegacyRoute[] = [
  { match: "/api/songs", to: (url) => "/api/v1/songs" + url.search },
  { match: "/api/search", to: (url) => "/api/v1/search" + url.search },
  { match: "/api/onboarding/artists", to: (url) => "/api/v1/onboarding/artists" + url.search },
  { match: "/api/now-playing", to: () => "/api/v1/me/now-playing" },
  {
    match: "/api/lyrics",
    to: (url) => `/api/v1/tracks/${encodeURIComponent(url.searchParams.get("track") ?? "")}/lyrics/lines`,
    reshape: reshapeLyrics,
  },
];

const publicPrefixes = ["/api/v1/auth/password/", "/api/v1/auth/oauth/providers"];

const localUnauthenticatedBody = JSON.stringify({
  error: { code: "unauthenticated", message: "Sign in to continue." },
});

function localUnauthenticated(): Response {
  return new Response(localUnauthenticatedBody, { status: 401, headers: { "content-type": "application/json" } });
}

function inputText(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  return input instanceof URL ? input.href : input.url;
}

export async function desktopApiFetch(input: RequestInfo | URL, options?: RequestInit): Promise<Response> {
  const given = inputText(input);
  const url = new URL(given, "http://placeholder.invalid");
  const route = legacyRoutes.find((candidate) => candidate.match === url.pathname);
  const resolved = route ? route.to(url) : url.pathname + url.search;
  if (!resolved.startsWith("/api/v1/")) throw new Error(`tarvello-desktop: no bearer route for "${given}".`);

  const headers = new Headers(options?.headers);
  headers.set("x-tarvello-client", clientVersionString);
  if (!publicPrefixes.some((prefix) => resolved.startsWith(prefix))) {
    const token = await getAccessToken();
    if (token === null) return localUnauthenticated();
    headers.set("authorization", `Bearer ${token}`);
  }

  const answer = await nativeSchemeFetch(serviceUrl(resolved), { ...options, headers });
  if (!route?.reshape || !answer.ok) return answer;
  const reshaped = route.reshape(await answer.json());
  return new Response(JSON.stringify(reshaped), {
    status: answer.status,
    headers: { "content-type": "application/json" },
  });
}
