import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { createApiClient, type TokenProvider } from "@/api";
import { createFakeBridge } from "@/testing/bridge";
import { jsonResponse, recordingFetch, type FetchAnswer } from "@/testing/fetch";
import { clearAccessTokenCache } from "./tokenCache";
import { authTokenProvider, setAuthLostHandler } from "./tokenProvider";

const Thing = z.object({ name: z.string() });
const base = "https://service.test";

function clientWith(answer: FetchAnswer, tokens: TokenProvider) {
  const recorder = recordingFetch(answer);
  const client = createApiClient({ baseUrl: base, fetchImpl: recorder.fetchImpl, tokens, clientVersion: "test/1" });
  return { client, requests: recorder.requests };
}

describe("session renewal on 401", () => {
  let lost: ReturnType<typeof vi.fn<() => void>>;

  beforeEach(() => {
    clearAccessTokenCache();
    lost = vi.fn<() => void>();
    setAuthLostHandler(lost);
  });
  afterEach(() => setAuthLostHandler(null));

  /** The service accepts only the token "new". */
  function serviceAccepting(token: string): FetchAnswer {
    return (request) =>
      request.headers.authorization === `Bearer ${token}`
        ? jsonResponse({ name: "ok" })
        : jsonResponse({ error: { code: "unauthenticated", message: "Sign in to continue." } }, 401);
  }

  it("shares one refresh among ten concurrent 401s and retries each once with the new token", async () => {
    const bridge = createFakeBridge({ auth_access_token: () => "old", auth_refresh: () => "new" });
    const { client, requests } = clientWith(serviceAccepting("new"), authTokenProvider);
    const results = await Promise.all(Array.from({ length: 10 }, () => client.request({ path: "/p", schema: Thing })));
    expect(results.every((r) => r.ok)).toBe(true);
    expect(bridge.calls.filter((c) => c.cmd === "auth_refresh")).toHaveLength(1);
    expect(requests.map((r) => r.headers.authorization).sort()).toEqual([
      ...Array<string>(10).fill("Bearer new"),
      ...Array<string>(10).fill("Bearer old"),
    ]);
    expect(lost).not.toHaveBeenCalled();
  });

  it("starts a new refresh for a 401 after the first one settled", async () => {
    const issued = ["new", "newer"];
    const bridge = createFakeBridge({ auth_access_token: () => "old", auth_refresh: () => issued.shift() });
    let accepted = "new";
    const { client } = clientWith((request) => serviceAccepting(accepted)(request), authTokenProvider);
    expect((await client.request({ path: "/p" })).ok).toBe(true);
    accepted = "newer";
    expect((await client.request({ path: "/p" })).ok).toBe(true);
    expect(bridge.calls.filter((c) => c.cmd === "auth_refresh")).toHaveLength(2);
  });

  it.each([
    ["a refresh that finds no session", () => null, "unauthenticated", "Your session expired. Sign in again.", 401, true],
    [
      "a refresh that cannot reach the service",
      () => {
        throw "Connection lost. Check your network and try again.";
      },
      "network",
      "Could not reach Tarvello. Try again.",
      null,
      false,
    ],
    ["a second 401 after the refresh", () => "still-bad", "unauthenticated", "Your session expired. Sign in again.", 401, true],
  ])("%s", async (_, refresh, code, message, httpStatus, signsOut) => {
    const bridge = createFakeBridge({ auth_access_token: () => "old", auth_refresh: refresh, auth_forget: () => null });
    const { client } = clientWith(serviceAccepting("new"), authTokenProvider);
    const result = await client.request({ path: "/p", schema: Thing });
    expect(result).toEqual({ ok: false, failure: { code, message, httpStatus, retryAfterSeconds: null } });
    expect(lost).toHaveBeenCalledTimes(signsOut ? 1 : 0);
    expect(bridge.calls.some((c) => c.cmd === "auth_forget")).toBe(signsOut);
  });

  it("reports a failed retry as a lost connection", async () => {
    createFakeBridge({ auth_access_token: () => "old", auth_refresh: () => "new" });
    const { client } = clientWith((request) =>
      request.headers.authorization === "Bearer new"
        ? Promise.reject(new TypeError("Failed to fetch"))
        : jsonResponse({}, 401),
      authTokenProvider,
    );
    expect(await client.request({ path: "/p" })).toMatchObject({
      ok: false,
      failure: { code: "network", message: "Connection lost. Try again." },
    });
  });
});
