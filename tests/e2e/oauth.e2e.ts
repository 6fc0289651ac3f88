import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { clientBinary } from "./harness/client.ts";
import { installTestBrowser, waitForOpenedUrl } from "./harness/browser.ts";
import { recoverAfterFailedCases, startE2eEnvironment, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";
import { delay, startProcess, withTimeout } from "./harness/processes.ts";

type Outcome = { ok: boolean; value: any };

async function call(client: TarvelloClient, cmd: string, args: Record<string, unknown> = {}): Promise<Outcome> {
  return (await client.evalInPage(`
    return await window.__TARVELLO_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})
      .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`)) as Outcome;
}

/** Runs a program in the client's session; resolves with its exit status. */
async function runInSession(client: TarvelloClient, name: string, command: string, args: string[], env = client.env) {
  const run = startProcess(name, command, args, { env });
  try {
    return await withTimeout(run.exited, 60_000, name);
  } finally {
    await run.stop();
  }
}

/**
 * Installs the client under test into a prefix in its folders, as `cmake --install` does for a
 * user, and answers the environment of a desktop that knows that prefix.
 */
async function installClient(client: TarvelloClient): Promise<NodeJS.ProcessEnv> {
  const prefix = path.join(client.root, "prefix");
  const status = await runInSession(client, "cmake --install", "cmake", ["--install", path.dirname(clientBinary()), "--prefix", prefix]);
  assert.equal(status, 0, "the client installs");
  return { ...client.env, XDG_DATA_DIRS: path.join(prefix, "share") };
}

// What the browser does with the authorisation page: the provider sends it back to the
// application's callback link.
async function followToCallback(authorizeUrl: string): Promise<string> {
  const response = await fetch(authorizeUrl, { redirect: "manual" });
  assert.equal(response.status, 302);
  const link = response.headers.get("location") ?? "";
  assert.match(link, /^tarvello:\/\/auth\/callback\?/);
  return link;
}

describe("browser sign-in", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let opened: string;

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient([], { keyring: true });
    opened = await installTestBrowser(client);
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases();

  it("signs in through the browser, the desktop handing the callback link to the installed client", async () => {
    const desktop = await installClient(client);
    assert.equal((await call(client, "auth_status")).value.signedIn, false);
    await client.evalInPage(`
      window.__signIn = window.__TARVELLO_IPC__.invoke("auth_oauth_start", { provider: "github" })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      return null;`);

    const authorizeUrl = await waitForOpenedUrl(opened);
    assert.ok(authorizeUrl.startsWith(`${environment.service.url}/__oauth/github/authorize?state=`), authorizeUrl);
    const link = await followToCallback(authorizeUrl);
    // What a browser does with a tarvello: link: the desktop's handler (the installed entry)
    // starts the client with it, which hands it to the one already running.
    // Not in a process group of its own: the client it starts must outlive `gio`.
    await promisify(execFile)("gio", ["open", link], { env: desktop, timeout: 30_000 });

    const outcome = (await client.evalInPage("return await window.__signIn")) as Outcome;
    assert.equal(outcome.ok, true, JSON.stringify(outcome.value));
    assert.equal(outcome.value.signedIn, true);
    assert.equal(outcome.value.user.email, "listener@tarvello.test");

    const status = await call(client, "auth_status");
    assert.equal(status.value.signedIn, true);
    assert.equal(status.value.user.email, "listener@tarvello.test");
    assert.equal(typeof status.value.accessToken, "string");
    assert.equal((await call(client, "auth_has_session")).value, true);
  });

  it("ends with the refusal when the user declines at the provider", async () => {
    await call(client, "auth_logout");
    await client.evalInPage(`
      window.__signIn = window.__TARVELLO_IPC__.invoke("auth_oauth_start", { provider: "google" })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      return null;`);
    let authorizeUrl = "";
    for (const deadline = Date.now() + 15_000; Date.now() < deadline && !authorizeUrl.includes("/google/"); await delay(50)) {
      authorizeUrl = await waitForOpenedUrl(opened);
    }
    const link = await followToCallback(`${authorizeUrl}&deny=1`);
    assert.equal(await client.secondStart([link]), 0);
    const outcome = (await client.evalInPage("return await window.__signIn")) as Outcome;
    assert.deepEqual(outcome, { ok: false, value: "Sign in was not completed." });
    assert.equal((await call(client, "auth_status")).value.signedIn, false);
  });
});
