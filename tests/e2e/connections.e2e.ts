// Linked accounts, the playlist import and the security dialogs in the real client: the system
// browser is a stand-in that writes down what it is asked to open, and the test plays the
// browser by following the test service's authorisation page to the callback link, which a
// second start of the client hands over.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir } from "node:fs/promises";
import { promisify } from "node:util";
import path from "node:path";
import { before, it } from "node:test";
import { installTestBrowser, waitForOpenedUrl } from "./harness/browser.ts";
import { describeWithClient, imageStats, openPage, pressInNewestWindow, pollPage as waitFor } from "./harness/index.ts";
import { delay } from "./harness/processes.ts";

const listener = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
const shots = path.resolve(import.meta.dirname, "../../build/e2e-screenshots");

describeWithClient("linked accounts, import and security", { launch: { keyring: true } }, (suite) => {
  let opened: string;

  const waitInPage = (what: string, script: string, ms?: number) => waitFor(suite.client, what, script, ms);

  const buttonNamed = (name: string) => `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(name)} && !b.disabled)`;
  const waitForButton = (name: string) => waitInPage(`no enabled "${name}" button`, `return Boolean(${buttonNamed(name)})`);
  async function press(name: string) {
    await waitForButton(name);
    await suite.client.evalInPage(`${buttonNamed(name)}.click(); return null;`);
  }
  // A toast's words, without its dismiss button.
  const toastWords = `(node) => node.querySelector("span")?.textContent.trim() ?? ""`;
  const toastText = () =>
    suite.client.evalInPage(`const node = document.querySelector('[data-testid="toast-viewport"] [role]'); return node ? (${toastWords})(node) : "";`) as Promise<string>;
  // Toasts seen since the page loaded (the viewport keeps one at a time).
  const recordToasts = () =>
    suite.client.evalInPage(`
      window.__toasts = [];
      new MutationObserver(() => {
        for (const node of document.querySelectorAll('[data-testid="toast-viewport"] [role]')) {
          const text = (${toastWords})(node);
          if (text && window.__toasts.at(-1) !== text) window.__toasts.push(text);
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
      return null;`);
  const toasts = () => suite.client.evalInPage("return window.__toasts") as Promise<string[]>;

  async function open(address: string, ready: string) {
    await openPage(suite.client, address);
    await waitForButton(ready);
    await recordToasts();
  }

  async function screenshot(name: string) {
    // framer-motion's opacity and transform run as web animations; a panel mid-fade says nothing.
    await waitInPage("the screen kept animating", `return document.getAnimations().every((a) => a.playState !== "running")`);
    await delay(300);
    await mkdir(shots, { recursive: true });
    const file = path.join(shots, `${name}.png`);
    await suite.client.screenshot(file);
    assert.ok((await imageStats(file)).luminanceVariance > 5, `${name} looks blank`);
  }

  /** Waits for the browser to be sent to a provider's page; answers where that page sends it back. */
  async function authorisation(provider: string, seen: string): Promise<{ url: string; link: string }> {
    let url = seen;
    for (const deadline = Date.now() + 15_000; url === seen && Date.now() < deadline; await delay(50)) url = await waitForOpenedUrl(opened).catch(() => seen);
    assert.ok(url.startsWith(`${suite.environment.service.url}/__connect/${provider}/authorize?state=`), url);
    const page = await fetch(url, { redirect: "manual" });
    assert.equal(page.status, 302);
    return { url, link: page.headers.get("location") ?? "" };
  }

  before(async () => {
    opened = await installTestBrowser(suite.client);
    const status = (await suite.client.evalInPage(
      `return await window.__TARVELLO_IPC__.invoke("auth_login", ${JSON.stringify(listener)})`,
    )) as { signedIn: boolean };
    assert.equal(status.signedIn, true);
  });

  it("links Discord through the browser, reporting nothing before the link is complete, and unlinks it", async () => {
    await open("/account?tab=connections", "Connect Discord");
    await screenshot("account-connections");
    await press("Connect Discord");
    const { link } = await authorisation("discord", "");
    assert.match(link, /^tarvello:\/\/discord\/callback\?state=[^&]+&handoff=/);
    await delay(500);
    assert.doesNotMatch(await toastText(), /Discord connected/);

    assert.equal(await suite.client.secondStart([link]), 0);
    await waitForButton("Disconnect Discord");
    assert.deepEqual(await toasts(), []);
    await screenshot("account-connections-linked");

    await press("Disconnect Discord");
    await press("Confirm disconnect");
    await waitForButton("Connect Discord");
    assert.deepEqual(await toasts(), ["Discord disconnected. Your listening activity is no longer shared."]);
  });

  it("keeps waiting for Spotify through a forged error link, then links it and imports by link", async () => {
    await open("/import", "Sign in with Spotify");
    await screenshot("import");
    const before = await waitForOpenedUrl(opened);
    await press("Sign in with Spotify");
    const { link } = await authorisation("spotify", before);
    assert.match(link, /^tarvello:\/\/import\/callback\?state=/);

    // Any program can open this link; without the flow's state it cannot end the flow.
    assert.equal(await suite.client.secondStart(["tarvello://import/callback?spotify_error=denied"]), 0);
    await waitInPage("the forged link was not reported by the import screen", `return window.__toasts.includes("Spotify authorization was cancelled.")`);
    assert.equal(await suite.client.secondStart([link]), 0);
    await waitForButton("Disconnect");
    assert.ok(!(await toasts()).includes("The connection was cancelled."));

    await suite.client.evalInPage(`
      const field = document.querySelector('input[placeholder="Paste a Spotify playlist, album or song link"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "https://open.spotify.com/playlist/e2eMix1");
      field.dispatchEvent(new Event("input", { bubbles: true }));
      return null;`);
    await press("Import");
    await waitInPage("the finished import was not reported", `return window.__toasts.includes('Imported "Shared playlist" — 5 tracks.')`);
    await waitInPage("no link to the new playlist", `return [...document.querySelectorAll("a")].some((a) => a.textContent === "Open playlist")`);
    await screenshot("import-finished");

    const token = (await suite.client.evalInPage(`return await window.__TARVELLO_IPC__.invoke("auth_access_token", {})`)) as string;
    const library = (await (await fetch(`${suite.environment.service.url}/api/v1/library`, { headers: { authorization: `Bearer ${token}` } })).json()) as {
      playlists: { name: string }[];
    };
    assert.ok(library.playlists.some((p) => p.name === "Shared playlist"));
  });

  it("changes the password, WebKitGTK's own alert showing until a key closes it", async () => {
    const newPassword = "Listener-Pass-2025-new";
    await open("/account?tab=security", "Delete Account");
    await suite.client.evalInPage(`[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Change Password")).click(); return null;`);
    await waitInPage("no password form", `return document.querySelector('input[name="confirmPassword"]') !== null`);
    // Submitted from a timer, so that this script has answered before the alert holds the page.
    await suite.client.evalInPage(`
      const set = (name, value) => { document.querySelector('input[name="' + name + '"]').value = value; };
      set("currentPassword", ${JSON.stringify(listener.password)});
      set("newPassword", ${JSON.stringify(newPassword)});
      set("confirmPassword", ${JSON.stringify(newPassword)});
      setTimeout(() => document.querySelector('input[name="confirmPassword"]').form.requestSubmit(), 0);
      return null;`);
    const signIn = (password: string) =>
      fetch(`${suite.environment.service.url}/api/v1/auth/login`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ email: listener.email, password }),
      });
    for (const deadline = Date.now() + 15_000; (await signIn(newPassword)).status !== 200; await delay(100)) {
      assert.ok(Date.now() < deadline, "the service never saw the new password");
    }
    // While the alert is up the page runs no script: a probe then waits for the dialog to close.
    let probe: Promise<unknown> = Promise.resolve();
    for (const deadline = Date.now() + 15_000; ; ) {
      probe = suite.client.evalInPage("return true");
      if ((await Promise.race([probe, delay(2000).then(() => "held")])) === "held") break;
      assert.ok(Date.now() < deadline, "the page never stopped for the alert");
    }
    // The web view cannot draw a snapshot while the alert holds it: the whole display is taken.
    await mkdir(shots, { recursive: true });
    await promisify(execFile)("import", ["-window", "root", path.join(shots, "password-alert.png")], { env: suite.client.env, timeout: 15_000 });
    await pressInNewestWindow(suite.client, "Return");
    await probe;
    await waitInPage("the password dialog did not close", `return document.querySelector('[role="dialog"]') === null`);
  });

  it("signs out everywhere from the security tab and lands on the sign-in screen", async () => {
    await open("/account?tab=security", "Delete Account");
    await screenshot("account-security");
    await suite.client.evalInPage(`[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Active Sessions")).click(); return null;`);
    await press("Sign Out Everywhere");
    await waitInPage("the client did not end at the sign-in screen", `return location.pathname === "/login"`);
    const status = (await suite.client.evalInPage(`return await window.__TARVELLO_IPC__.invoke("auth_status", {})`)) as { signedIn: boolean };
    assert.equal(status.signedIn, false);
  });
});
