import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { useService } from "./helpers.ts";

// The session faults a client meets: a 401 that a refresh cures, and one that it does not.

const service = useService();

async function post(path: string, body: unknown, token?: string): Promise<Response> {
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (token) headers.authorization = `Bearer ${token}`;
  return fetch(`${service().url}${path}`, { method: "POST", headers, body: JSON.stringify(body) });
}

async function signIn(): Promise<{ accessToken: string; refreshToken: string }> {
  const res = await post("/api/v1/auth/login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" });
  return (await res.json()) as { accessToken: string; refreshToken: string };
}

const me = (token: string) => fetch(`${service().url}/api/v1/me`, { headers: { authorization: `Bearer ${token}` } });

describe("sign-in and refresh", () => {
  it("refuses a wrong password with the service's error body", async () => {
    const res = await post("/api/v1/auth/login", { email: "listener@tarvello.test", password: "nope" });
    assert.equal(res.status, 401);
    assert.equal(((await res.json()) as { error: { code: string } }).error.code, "invalid_credentials");
  });

  it("401 once, then a working refresh: the retry with the new token succeeds", async () => {
    const pair = await signIn();
    await post("/__test/faults", { mode: "unauthorized", path: "/api/v1/me", times: 1 });
    assert.equal((await me(pair.accessToken)).status, 401);
    const refreshed = (await (await post("/api/v1/auth/refresh", { refreshToken: pair.refreshToken })).json()) as { accessToken: string };
    assert.equal((await me(refreshed.accessToken)).status, 200);
  });

  it("401 twice: the retry after the refresh fails again", async () => {
    const pair = await signIn();
    await post("/__test/faults", { mode: "unauthorized", path: "/api/v1/me", times: 2 });
    assert.equal((await me(pair.accessToken)).status, 401);
    const refreshed = (await (await post("/api/v1/auth/refresh", { refreshToken: pair.refreshToken })).json()) as { accessToken: string };
    assert.equal((await me(refreshed.accessToken)).status, 401);
    assert.equal((await me(refreshed.accessToken)).status, 200);
  });

  it("expired access tokens need a refresh, and a refresh token works once", async () => {
    const pair = await signIn();
    await post("/__test/expire-tokens", {});
    assert.equal((await me(pair.accessToken)).status, 401);
    const first = await post("/api/v1/auth/refresh", { refreshToken: pair.refreshToken });
    assert.equal(first.status, 200);
    assert.equal((await post("/api/v1/auth/refresh", { refreshToken: pair.refreshToken })).status, 401);
  });

  it("signing out ends the access token", async () => {
    const pair = await signIn();
    assert.equal((await post("/api/v1/auth/logout", {}, pair.accessToken)).status, 200);
    assert.equal((await me(pair.accessToken)).status, 401);
  });
});

describe("state the client changes", () => {
  it("a like shows in the library and the reset restores the seed", async () => {
    const { accessToken } = await signIn();
    const library = async () =>
      ((await (await fetch(`${service().url}/api/v1/library`, { headers: { authorization: `Bearer ${accessToken}` } })).json()) as { likedTracksCount: number }).likedTracksCount;
    const before = await library();
    const like = await post("/api/v1/library/likes", { trackId: "trk-50" }, accessToken);
    assert.deepEqual(await like.json(), { isLiked: true });
    assert.equal(await library(), before + 1);
    await post("/__test/reset", {});
    const again = await signIn();
    const res = await fetch(`${service().url}/api/v1/library`, { headers: { authorization: `Bearer ${again.accessToken}` } });
    assert.equal(((await res.json()) as { likedTracksCount: number }).likedTracksCount, before);
  });
});
