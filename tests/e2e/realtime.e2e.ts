// The realtime links in the real host: a signed-in page keeps its session link beating while
// the window is hidden in the tray, and a presence report with keepalive goes through the
// "api" scheme.
import assert from "node:assert/strict";
import { it } from "node:test";
import { describeWithClient } from "./harness/index.ts";
import { delay } from "./harness/processes.ts";
import { servicePort } from "./harness/service.ts";

const serviceUrl = `http://127.0.0.1:${servicePort}`;

interface RecordedSocket {
  userId: string;
  jamSessionId: string | null;
  open: boolean;
  received: { type?: string }[];
}

async function sockets(): Promise<RecordedSocket[]> {
  const answer = await fetch(`${serviceUrl}/__test/ws`);
  return ((await answer.json()) as { sockets: RecordedSocket[] }).sockets;
}

async function until<T>(what: string, check: () => Promise<T | null | undefined | false>, ms = 30_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await delay(200);
  }
}

// Signs in through the host and tells the page, as the sign-in screen does.
const signInAsAda = `
  for (let i = 0; i < 100 && !window.__TARVELLO_IPC__; i++) await new Promise((r) => setTimeout(r, 100));
  const status = await window.__TARVELLO_IPC__.invoke("auth_login", { email: "ada@tarvello.test", password: "Ada-Friend-Pass-2024" });
  window.dispatchEvent(new Event("tarvello:auth-changed"));
  return status.signedIn;`;

const reportWithKeepalive = `
  const token = await window.__TARVELLO_IPC__.invoke("auth_access_token", {});
  const answer = await fetch("api://localhost/api/v1/me/now-playing", {
    method: "POST",
    keepalive: true,
    cache: "no-store",
    headers: { "content-type": "application/json", authorization: "Bearer " + token, "x-tarvello-client": "tarvello-desktop/1.13.1" },
    body: JSON.stringify({ trackId: "trk-15", positionMs: 1000, durationMs: 8000, isPlaying: true, deviceId: null, contextType: "album", contextId: null }),
  });
  return answer.status;`;

describeWithClient("realtime links in the host", { launch: { keyring: true } }, (suite) => {
  it("joins the host's session and keeps its heartbeat going for a minute with the window hidden", async () => {
    await fetch(`${serviceUrl}/__test/reset`, { method: "POST" });
    assert.equal(await suite.client.evalInPage(signInAsAda), true);
    const jamSocket = await until("the session link", async () => (await sockets()).find((s) => s.open && s.jamSessionId !== null && s.received.some((f) => f.type === "JAM_JOIN")));
    await suite.client.evalInPage('return await window.__TARVELLO_IPC__.invoke("plugin:window|hide")');
    await until("the window to hide", async () => !(await suite.client.windowState()).visible);
    const beatsBefore = jamSocket.received.filter((f) => f.type === "HEARTBEAT").length;
    await delay(61_000);
    const now = (await sockets()).filter((s) => s.jamSessionId !== null);
    const beats = now.reduce((n, s) => n + s.received.filter((f) => f.type === "HEARTBEAT").length, 0);
    assert.ok(beats - beatsBefore >= 4, `heartbeats while hidden: ${beats - beatsBefore}`);
    assert.ok(now.some((s) => s.open), "the session link is still open");
    assert.equal(await suite.client.evalInPage(reportWithKeepalive), 200, "a keepalive report passes the api scheme");
  });
});
