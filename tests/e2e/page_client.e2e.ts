// The page's road to the service in the real host: a request to the "api" scheme, with the
// token the host's session hands out, reaches the test service and answers the user's data.
import assert from "node:assert/strict";
import { it } from "node:test";
import { describeWithClient } from "./harness/index.ts";

// The body of an async function run in the page; it waits for the bridge, signs in through
// the host and asks for the library through the api scheme, as the page's client does.
const listLibraryThroughHost = `
  for (let i = 0; i < 100 && !window.__TARVELLO_IPC__; i++) await new Promise((r) => setTimeout(r, 100));
  const ipc = window.__TARVELLO_IPC__;
  const status = await ipc.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" });
  const token = await ipc.invoke("auth_access_token", {});
  const answer = await fetch("api://localhost/api/v1/library", {
    headers: { accept: "application/json", authorization: "Bearer " + token, "x-tarvello-client": "tarvello-desktop/1.13.1" },
  });
  const body = await answer.json();
  return {
    signedIn: status.signedIn,
    sameToken: status.accessToken === token,
    status: answer.status,
    playlists: (body.playlists ?? []).map((p) => p.name),
  };`;

describeWithClient("the page's road to the service", {}, (suite) => {
  it("lists the test user's library through the api scheme with the host's token", async () => {
    const outcome = await suite.client.evalInPage(listLibraryThroughHost);
    assert.deepEqual(
      { ...(typeof outcome === "object" ? outcome : { answer: outcome }), playlists: undefined },
      { signedIn: true, sameToken: true, status: 200, playlists: undefined },
    );
    const playlists = typeof outcome === "object" && outcome !== null && "playlists" in outcome ? outcome.playlists : null;
    assert.ok(Array.isArray(playlists), `the page answered ${JSON.stringify(outcome)}`);
    for (const name of ["Morning Focus", "Night Drive"]) assert.ok(playlists.includes(name), `playlists ${JSON.stringify(playlists)}`);
  });
});
