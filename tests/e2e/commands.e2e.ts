import assert from "node:assert/strict";
import { it } from "node:test";
import { type TarvelloClient, type WindowState, describeWithClient, pageWaitMs } from "./harness/index.ts";

type Outcome = { ok: boolean; value: unknown; pending?: boolean };

// Calls commands from the page through the bridge and reports each outcome; a call still
// unanswered after `waitMs` is reported as pending.
async function callAll(
  client: TarvelloClient,
  calls: [string, Record<string, unknown>][],
  waitMs = 10_000,
): Promise<Outcome[]> {
  return (await client.evalInPage(`
    const calls = ${JSON.stringify(calls)};
    const one = ([cmd, args]) => Promise.race([
      window.__TARVELLO_IPC__.invoke(cmd, args).then((value) => ({ ok: true, value }), (value) => ({ ok: false, value })),
      new Promise((resolve) => setTimeout(() => resolve({ ok: false, value: null, pending: true }), ${waitMs})),
    ]);
    return await Promise.all(calls.map(one));`)) as Outcome[];
}

async function call(client: TarvelloClient, cmd: string, args: Record<string, unknown> = {}): Promise<Outcome> {
  const [outcome] = await callAll(client, [[cmd, args]]);
  return outcome;
}

async function waitForWindow(client: TarvelloClient, check: (state: WindowState) => boolean): Promise<WindowState> {
  let state = await client.windowState();
  for (const deadline = Date.now() + pageWaitMs; !check(state) && Date.now() < deadline; ) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    state = await client.windowState();
  }
  return state;
}

const isRecord = (value: unknown) =>
  typeof value === "object" && value !== null && JSON.stringify(Object.keys(value)) === '["code","message"]';

// What each own command may answer once its arguments are decoded, and how it may reject.
const ownCommands: { cmd: string; args: Record<string, unknown>; answer: (v: unknown) => boolean; rejects: "never" | "text" | "record" }[] = [
  { cmd: "window_chrome", args: { background: [18, 18, 18], dark: true }, answer: (v) => v === null, rejects: "text" },
  { cmd: "deep_link_ready", args: {}, answer: (v) => v === null || typeof v === "string", rejects: "never" },
  {
    cmd: "media_update",
    args: {
      playing: { title: "T", artist: "A", album: "B", artworkUrl: null, isPlaying: true, positionMs: 0, durationMs: 1000 },
    },
    answer: (v) => v === null,
    rejects: "text",
  },
  { cmd: "media_clear", args: {}, answer: (v) => v === null, rejects: "text" },
  { cmd: "auth_has_session", args: {}, answer: (v) => typeof v === "boolean", rejects: "never" },
  { cmd: "offline_directory", args: {}, answer: (v) => typeof v === "string" && v.endsWith("/offline"), rejects: "record" },
  { cmd: "offline_free_bytes", args: {}, answer: (v) => v === null || (typeof v === "number" && v >= 0), rejects: "never" },
  { cmd: "offline_cancel", args: { trackId: "t1" }, answer: (v) => v === null, rejects: "never" },
  { cmd: "auth_status", args: {}, answer: (v) => typeof v === "object" && v !== null, rejects: "text" },
  {
    cmd: "auth_login",
    args: { email: "nobody@example.com", password: "not-the-password" },
    answer: (v) => typeof v === "object" && v !== null,
    rejects: "text",
  },
  {
    cmd: "auth_register",
    args: { email: "", password: "", displayName: "" },
    answer: (v) => typeof v === "object" && v !== null,
    rejects: "text",
  },
  { cmd: "auth_access_token", args: {}, answer: (v) => v === null || typeof v === "string", rejects: "text" },
  { cmd: "auth_refresh", args: {}, answer: (v) => v === null || typeof v === "string", rejects: "text" },
  { cmd: "auth_logout", args: {}, answer: (v) => v === null, rejects: "never" },
  { cmd: "auth_logout_all", args: {}, answer: (v) => v === null, rejects: "never" },
  { cmd: "auth_forget", args: {}, answer: (v) => v === null, rejects: "never" },
  { cmd: "offline_files", args: {}, answer: (v) => Array.isArray(v), rejects: "text" },
  { cmd: "offline_verify", args: { fileName: "missing.mp3", bytes: 10 }, answer: (v) => v === false, rejects: "never" },
  { cmd: "offline_remove", args: { fileName: "missing.mp3" }, answer: (v) => v === null, rejects: "record" },
  {
    cmd: "offline_download",
    args: { trackId: "no-such-track", url: "http://127.0.0.1:47831/no-such-file.mp3" },
    answer: (v) => typeof v === "object" && v !== null && "fileName" in v && "bytes" in v,
    rejects: "record",
  },
  {
    cmd: "offline_save_artwork",
    args: { trackId: "no-such-track", url: "http://127.0.0.1:47831/no-such-image.jpg" },
    answer: (v) => typeof v === "string",
    rejects: "record",
  },
];

describeWithClient("own commands and the window's shell commands", {}, (suite) => {
  it("answers every own command through the bridge in its own form", async () => {
    const outcomes = await callAll(
      suite.client,
      ownCommands.map(({ cmd, args }) => [cmd, args]),
    );
    ownCommands.forEach(({ cmd, answer, rejects }, i) => {
      const { ok, value, pending } = outcomes[i];
      assert.ok(!pending, `${cmd} was not answered`);
      if (ok) {
        assert.ok(answer(value), `${cmd} answered ${JSON.stringify(value)}`);
        return;
      }
      assert.notEqual(rejects, "never", `${cmd} never rejects, but rejected with ${JSON.stringify(value)}`);
      if (rejects === "text") assert.equal(typeof value, "string", `${cmd} rejected with ${JSON.stringify(value)}`);
      else assert.ok(isRecord(value), `${cmd} rejected with ${JSON.stringify(value)}`);
    });
  });

  it("starts a browser sign-in that rejects with a message or waits for the browser", async () => {
    const outcome = await call(suite.client, "auth_oauth_start", { provider: "google" });
    assert.ok(outcome.pending || (!outcome.ok && typeof outcome.value === "string"), JSON.stringify(outcome));
  });

  it("rejects bad arguments and unknown names with a text naming them", async () => {
    const [twoChannels, wrongType, missing, wrongCase, blank] = await callAll(suite.client, [
      ["window_chrome", { background: [18, 18], dark: true }],
      ["window_set_fullscreen", { enter: "yes" }],
      ["offline_remove", {}],
      ["Auth_status", {}],
      ["auth_status ", {}],
    ]);
    assert.equal(twoChannels.ok, false);
    assert.match(String(twoChannels.value), /`background`.*`window_chrome`/);
    assert.match(String(wrongType.value), /`enter`.*`window_set_fullscreen`/);
    assert.match(String(missing.value), /`fileName`.*`offline_remove`/);
    assert.equal(wrongCase.ok, false);
    assert.match(String(wrongCase.value), /Auth_status/);
    assert.equal(blank.ok, false);
    assert.match(String(blank.value), /not found/);
  });

  it("minimises, maximises and restores the window as the window manager reports it", async () => {
    assert.equal((await call(suite.client, "plugin:window|maximize")).ok, true);
    assert.equal((await waitForWindow(suite.client, (s) => s.maximized)).maximized, true);
    assert.deepEqual(await call(suite.client, "plugin:window|is_maximized"), { ok: true, value: true });

    assert.equal((await call(suite.client, "plugin:window|unmaximize")).ok, true);
    assert.equal((await waitForWindow(suite.client, (s) => !s.maximized)).maximized, false);

    assert.equal((await call(suite.client, "plugin:window|toggle_maximize")).ok, true);
    assert.equal((await waitForWindow(suite.client, (s) => s.maximized)).maximized, true);
    assert.equal((await call(suite.client, "plugin:window|toggle_maximize")).ok, true);
    assert.equal((await waitForWindow(suite.client, (s) => !s.maximized)).maximized, false);

    assert.equal((await call(suite.client, "plugin:window|minimize")).ok, true);
    assert.equal((await waitForWindow(suite.client, (s) => s.minimized)).minimized, true);
    assert.equal((await call(suite.client, "plugin:window|set_focus")).ok, true);
    assert.equal((await waitForWindow(suite.client, (s) => !s.minimized)).minimized, false);
  });

  it("answers the window's size, position and monitor", async () => {
    const state = await suite.client.windowState();
    const size = await call(suite.client, "plugin:window|outer_size");
    assert.equal(size.ok, true);
    const { width, height } = size.value as { width: number; height: number };
    assert.ok(width >= state.width && height >= state.height, JSON.stringify({ size: size.value, state }));
    const monitor = await call(suite.client, "plugin:window|current_monitor");
    const { scaleFactor, workArea } = monitor.value as { scaleFactor: number; workArea: { size: { width: number } } };
    assert.equal(scaleFactor, 1);
    assert.ok(workArea.size.width > 0 && workArea.size.width <= 1920);
    const fullscreen = await call(suite.client, "plugin:window|is_fullscreen");
    assert.deepEqual(fullscreen, { ok: true, value: false });
  });

  it("answers the notification permission as a boolean", async () => {
    const [granted, requested] = await callAll(suite.client, [
      ["plugin:notification|is_permission_granted", {}],
      ["plugin:notification|request_permission", {}],
    ]);
    assert.equal(granted.ok, true);
    assert.equal(typeof granted.value, "boolean");
    assert.equal(requested.value, granted.value ? "granted" : "denied");
  });

  it("refuses shell commands outside the grant and URLs outside the opener's scope", async () => {
    const [exit, title, menu, http, lookAlike, port] = await callAll(suite.client, [
      ["plugin:process|exit", { code: 3 }],
      ["plugin:window|set_title", { value: "x" }],
      ["plugin:menu|new", {}],
      ["plugin:opener|open_url", { url: "http://discord.com/" }],
      ["plugin:opener|open_url", { url: "https://discord.com.evil.example/" }],
      ["plugin:opener|open_url", { url: "https://discord.com:8443/" }],
    ]);
    assert.deepEqual([exit.ok, title.ok, menu.ok, http.ok, lookAlike.ok, port.ok], [false, false, false, false, false, false]);
    assert.match(String(exit.value), /not allowed/);
    assert.match(String(title.value), /not allowed/);
    assert.match(String(menu.value), /not available/);
    for (const refused of [http, lookAlike, port]) assert.match(String(refused.value), /not allowed/);
    // The refused exit did not end the program.
    assert.equal((await call(suite.client, "plugin:app|version")).ok, true);
  });

  it("ends the program with app_quit", async () => {
    // The program may end before the control socket answers.
    await suite.client.evalInPage("window.__TARVELLO_IPC__.invoke('app_quit').catch(() => {}); return null;").catch(() => null);
    const running = () => {
      try {
        process.kill(suite.client.pid, 0);
        return true;
      } catch {
        return false;
      }
    };
    for (let i = 0; i < 100 && running(); i++) await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(running(), false, "the program still runs after app_quit");
  });
});
