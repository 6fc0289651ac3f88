import { beforeEach, describe, expect, it, vi } from "vitest";
import { clearAccessTokenCache } from "@/testing/session";
import { createFakeBridge } from "@/testing/bridge";
import { invalidRequestFailure } from "./endpoints/call";
import { desktopApiFetch, fetchLegacyLyrics } from "./legacyRoutes";
import { isLinuxUserAgent, nativeApiBase, nativeSchemeFetch, toNativeSchemeUrl, transportErrorHeader } from "./nativeFetch";
import { serviceOrigin } from "./service";
import { jsonResponse, recordingFetch, type FetchAnswer } from "@/testing/fetch";

const base = nativeApiBase();

function stubFetch(answer?: FetchAnswer) {
  const recorder = recordingFetch(answer);
  vi.stubGlobal("fetch", recorder.fetchImpl);
  return recorder.requests;
}

beforeEach(() => {
  vi.unstubAllGlobals();
  clearAccessTokenCache();
});

describe("the api scheme", () => {
  it.each([
    ["WebKitGTK on Linux", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "api://localhost"],
    ["macOS", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "api://localhost"],
    ["Android", "Mozilla/5.0 (Linux; Android 14)", "http://api.localhost"],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120", "http://api.localhost"],
  ])("is reached on %s through %s", (_, agent, expected) => {
    expect(nativeApiBase(agent)).toBe(expected);
    expect(isLinuxUserAgent(agent)).toBe(expected === "api://localhost" && !agent.includes("Macintosh"));
  });

  it.each([
    [`${serviceOrigin}/api/v1/me?x=1#f`, `${base}/api/v1/me?x=1#f`],
    [serviceOrigin, serviceOrigin],
    [`${serviceOrigin}.evil.example/api`, `${serviceOrigin}.evil.example/api`],
    ["https://other.example/api/v1/me", "https://other.example/api/v1/me"],
  ])("rewrites %s to %s", (url, expected) => {
    expect(toNativeSchemeUrl(url)).toBe(expected);
  });

  it("rewrites URL and request inputs alike", async () => {
    const requests = stubFetch();
    await nativeSchemeFetch(new URL(`${serviceOrigin}/api/v1/a`));
    await nativeSchemeFetch(new Request(`${serviceOrigin}/api/v1/b`, { method: "PUT" }));
    expect(requests.map((r) => r.url)).toEqual([`${base}/api/v1/a`, `${base}/api/v1/b`]);
  });

  it("encodes a form into bytes with the multipart type that names their boundary", async () => {
    const requests = stubFetch();
    const form = new FormData();
    form.append("crop", '{"x":1}');
    await nativeSchemeFetch(`${serviceOrigin}/api/v1/media/avatar`, { method: "POST", body: form, headers: { "content-type": "text/plain", accept: "a" } });
    const [request] = requests;
    const boundary = /^multipart\/form-data; boundary=(.+)$/.exec(request?.headers["content-type"] ?? "")?.[1];
    expect(boundary).toBeTruthy();
    expect(request?.headers.accept).toBe("a");
    expect(request?.body).toBeInstanceOf(Uint8Array);
    const text = new TextDecoder().decode(request?.body as Uint8Array);
    expect(text).toContain(`--${boundary}`);
    expect(text).toContain('name="crop"');
  });

  it("rejects the host's transport-error answer as a failed fetch, whatever its status", async () => {
    stubFetch(() => jsonResponse({ error: { code: "x" } }, 502, { [transportErrorHeader]: "1" }));
    await expect(nativeSchemeFetch(`${serviceOrigin}/api/v1/me`)).rejects.toThrow(new TypeError("Failed to fetch"));
  });
});

describe("the legacy road", () => {
  it.each([
    ["/api/search?q=a%20b", "/api/v1/search?q=a%20b"],
    ["/api/songs?ids=1,2", "/api/v1/songs?ids=1,2"],
    ["/api/onboarding/artists?q=x", "/api/v1/onboarding/artists?q=x"],
    ["/api/now-playing?x=1", "/api/v1/me/now-playing"],
    ["https://elsewhere.example/api/v1/playlists/x", "/api/v1/playlists/x"],
  ])("sends %s as %s with the client string and the token", async (input, path) => {
    createFakeBridge({ auth_access_token: () => "tok" });
    const requests = stubFetch(() => jsonResponse({ lines: [] }));
    await desktopApiFetch(input, { headers: { authorization: "Bearer forged", "x-tarvello-client": "forged", accept: "text/x" } });
    expect(requests[0]?.url).toBe(base + path);
    expect(requests[0]?.headers).toEqual({ authorization: "Bearer tok", "x-tarvello-client": "tarvello-desktop/1.13.1", accept: "text/x" });
  });

  it("refuses an unknown older path without sending anything", async () => {
    const requests = stubFetch();
    await expect(desktopApiFetch("/api/other")).rejects.toThrow('tarvello-desktop: no bearer route for "/api/other".');
    expect(requests).toHaveLength(0);
  });

  it("answers 401 itself without a session, but sends public paths without a token", async () => {
    createFakeBridge({ auth_access_token: () => null });
    const requests = stubFetch();
    const local = await desktopApiFetch("/api/search?q=x");
    expect(local.status).toBe(401);
    expect(await local.json()).toEqual({ error: { code: "unauthenticated", message: "Sign in to continue." } });
    await desktopApiFetch("/api/v1/auth/password/forgot", { method: "POST" });
    expect(requests.map((r) => [r.url, r.headers.authorization])).toEqual([[`${base}/api/v1/auth/password/forgot`, undefined]]);
  });

  it.each([
    ["synced lines", 200, { synced: true, lines: [{ timeMs: 0, text: "a" }] }, { ok: true, synced: true, lines: [{ timeMs: 0, text: "a" }] }],
    ["plain lines", 200, { synced: "yes", lines: [] }, { ok: true, synced: false, lines: [] }],
    ["no lines", 200, { lines: null }, { ok: false, reason: "not_found" }],
    ["an error status", 404, { error: { code: "not_found", message: "m" } }, { error: { code: "not_found", message: "m" } }],
  ])("reshapes a lyrics answer with %s", async (_, status, body, expected) => {
    createFakeBridge({ auth_access_token: () => "tok" });
    stubFetch(() => jsonResponse(body, status));
    const answer = await desktopApiFetch("/api/lyrics?track=t");
    expect(answer.status).toBe(status);
    expect(await answer.json()).toEqual(expected);
  });
});

describe("the older lyrics road", () => {
  it.each([
    ["trk-01", "/api/v1/tracks/trk-01/lyrics/lines"],
    ["a/b", "/api/v1/tracks/a%2Fb/lyrics/lines"],
  ])("sends the id %s as %s, on the client's road with its deadline and never from a cache", async (id, path) => {
    createFakeBridge({ auth_access_token: () => "tok" });
    const requests = stubFetch(() => jsonResponse({ synced: true, lines: [] }));
    expect(await fetchLegacyLyrics(id)).toEqual({ ok: true, value: { ok: true, synced: true, lines: [] } });
    expect(await (await desktopApiFetch(`/api/lyrics?track=${encodeURIComponent(id)}`)).json()).toEqual({ ok: true, synced: true, lines: [] });
    expect(requests).toHaveLength(2);
    for (const request of requests) {
      expect(request).toMatchObject({
        url: base + path,
        method: "GET",
        headers: { authorization: "Bearer tok", "x-tarvello-client": "tarvello-desktop/1.13.1" },
        cache: "no-store",
      });
      expect(request.signal).not.toBeNull();
    }
  });

  it.each(["..", ".", ""])("refuses the track id %j without sending anything", async (id) => {
    createFakeBridge({ auth_access_token: () => "tok" });
    const requests = stubFetch(() => jsonResponse({ synced: true, lines: [] }));
    expect(await fetchLegacyLyrics(id)).toEqual({ ok: false, failure: invalidRequestFailure() });
    await expect(desktopApiFetch(`/api/lyrics?track=${encodeURIComponent(id)}`)).rejects.toThrow("That request is not valid.");
    expect(requests).toHaveLength(0);
  });

  it("fails the contract check for lines of the wrong shape", async () => {
    createFakeBridge({ auth_access_token: () => "tok" });
    stubFetch(() => jsonResponse({ synced: true, lines: [{ text: 5 }] }));
    expect(await fetchLegacyLyrics("t")).toMatchObject({ ok: false, failure: { code: "contract_mismatch" } });
  });
});
