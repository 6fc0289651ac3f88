import assert from "node:assert/strict";
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { before, it } from "node:test";
import { type TarvelloClient, describeWithClient } from "./harness/index.ts";
import { delay } from "./harness/processes.ts";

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

describeWithClient("browser sign-in", { launch: { keyring: true } }, (suite) => {
  let opened: string;

  before(async () => {
    opened = await installTestBrowser(suite.client);
  });

  it("signs in through the browser and a second start carrying the callback link", async () => {
    assert.equal((await call(suite.client, "auth_status")).value.signedIn, false);
    await suite.client.evalInPage(`
      window.__signIn = window.__TARVELLO_IPC__.invoke("auth_oauth_start", { provider: "github" })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      return null;`);

    const authorizeUrl = await waitForOpenedUrl(opened);
    assert.ok(authorizeUrl.startsWith(`${suite.environment.service.url}/__oauth/github/authorize?state=`), authorizeUrl);
    const link = await followToCallback(authorizeUrl);
    assert.equal(await suite.client.secondStart([link]), 0);

    const outcome = (await suite.client.evalInPage("return await window.__signIn")) as Outcome;
    assert.equal(outcome.ok, true, JSON.stringify(outcome.value));
    assert.equal(outcome.value.signedIn, true);
    assert.equal(outcome.value.user.email, "listener@tarvello.test");

    const status = await call(suite.client, "auth_status");
    assert.equal(status.value.signedIn, true);
    assert.equal(status.value.user.email, "listener@tarvello.test");
    assert.equal(typeof status.value.accessToken, "string");
    assert.equal((await call(suite.client, "auth_has_session")).value, true);
  });

  it("ends with the refusal when the user declines at the provider", async () => {
    await call(suite.client, "auth_logout");
    await suite.client.evalInPage(`
      window.__signIn = window.__TARVELLO_IPC__.invoke("auth_oauth_start", { provider: "google" })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      return null;`);
    let authorizeUrl = "";
    for (const deadline = Date.now() + 15_000; Date.now() < deadline && !authorizeUrl.includes("/google/"); await delay(50)) {
      authorizeUrl = await waitForOpenedUrl(opened);
    }
    const link = await followToCallback(`${authorizeUrl}&deny=1`);
    assert.equal(await suite.client.secondStart([link]), 0);
    const outcome = (await suite.client.evalInPage("return await window.__signIn")) as Outcome;
    assert.deepEqual(outcome, { ok: false, value: "Sign in was not completed." });
    assert.equal((await call(suite.client, "auth_status")).value.signedIn, false);
  });
});
