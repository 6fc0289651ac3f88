import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import { promisify } from "node:util";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { clientBinary } from "./harness/client.ts";
import { startE2eEnvironment, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";
import { delay, startProcess, withTimeout } from "./harness/processes.ts";

type Outcome = { ok: boolean; value: any };

async function call(client: TarvelloClient, cmd: string, args: Record<string, unknown> = {}): Promise<Outcome> {
  return (await client.evalInPage(`
    return await window.__TARVELLO_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})
      .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));`)) as Outcome;
}

/**
 * A stand-in browser in the client's own folders: the desktop's default handler of http and
 * https links, which only writes down each address it is asked to open. GIO finds it through the
 * client's XDG folders exactly as it would find a real browser.
 */
async function installTestBrowser(client: TarvelloClient): Promise<string> {
  const opened = path.join(client.root, "browser-opened.txt");
  const program = path.join(client.root, "home", "test-browser");
  await writeFile(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(program, 0o755);
  const applications = path.join(client.root, "data", "applications");
  await mkdir(applications, { recursive: true });
  await writeFile(
    path.join(applications, "test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${program} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await writeFile(
    path.join(client.root, "config", "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=test-browser.desktop\nx-scheme-handler/https=test-browser.desktop\n",
  );
  return opened;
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

async function waitForOpenedUrl(file: string, ms = 15_000): Promise<string> {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    const text = await readFile(file, "utf8").catch(() => "");
    const last = text.trim().split("\n").filter(Boolean).at(-1);
    if (last) return last;
    await delay(50);
  }
  throw new Error(`the browser was not asked to open anything within ${ms} ms`);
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
