import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { useService } from "./helpers.ts";

// The stand-in authorisation pages of the linked accounts and the import by link.

const service = useService();
const challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

async function signIn(): Promise<string> {
  const res = await fetch(`${service().url}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "listener@tarvello.test", password: "Listener-Pass-2024" }),
  });
  return ((await res.json()) as { accessToken: string }).accessToken;
}

async function call(token: string, method: string, path: string, body?: unknown): Promise<Response> {
  return fetch(`${service().url}${path}`, {
    method,
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

const follow = (url: string) => fetch(url, { redirect: "manual" });

describe("connection pages", () => {
  for (const [provider, start, callbackHost] of [
    ["discord", "/api/v1/me/discord/connect", "discord"],
    ["spotify", "/api/v1/import/spotify/authorize", "import"],
  ] as const) {
    it(`send the browser back to the ${provider} callback link with the state and a hand-off`, async () => {
      const token = await signIn();
      const { authorizeUrl, state } = (await (await call(token, "POST", start, { codeChallenge: challenge })).json()) as { authorizeUrl: string; state: string };
      const page = await follow(authorizeUrl);
      assert.equal(page.status, 302);
      const link = new URL(page.headers.get("location") ?? "");
      assert.equal(`${link.protocol}//${link.host}${link.pathname}`, `tarvello://${callbackHost}/callback`);
      assert.equal(link.searchParams.get("state"), state);
      assert.match(link.searchParams.get("handoff") ?? "", /^[A-Za-z0-9_-]{43}$/);

      const denied = new URL((await follow(`${authorizeUrl}&deny`)).headers.get("location") ?? "");
      assert.equal(denied.searchParams.get(`${provider}_error`), "denied");
      assert.equal(denied.searchParams.get("handoff"), null);
    });
  }

  it("refuses a state nobody is waiting for", async () => {
    const page = await follow(`${service().url}/__connect/discord/authorize?state=forged`);
    assert.equal(page.status, 400);
  });
});

describe("import by link", () => {
  it("needs no Spotify connection and leaves a new playlist in the library", async () => {
    const token = await signIn();
    const res = await call(token, "POST", "/api/v1/import/start", { spotifyUrl: "https://open.spotify.com/playlist/abc123" });
    assert.equal(res.status, 200);
    const { job } = (await res.json()) as { job: { status: string; targetPlaylistId: string } };
    assert.equal(job.status, "completed");
    const library = (await (await call(token, "GET", "/api/v1/library")).json()) as { playlists: { id: string; name: string }[] };
    assert.ok(library.playlists.some((p) => p.id === job.targetPlaylistId && p.name === "Shared playlist"));
    const byId = await call(token, "POST", "/api/v1/import/start", { spotifyPlaylistId: "sp-1" });
    assert.equal(byId.status, 409);
  });
});
