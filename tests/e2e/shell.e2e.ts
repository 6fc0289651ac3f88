// The signed-in shell in the real host with real input (xdotool on the test display): a
// sign-in typed into the screen, the title bar moving and maximising the window, the window
// buttons, full screen by F11 and Escape, Ctrl + "-", and screenshots of the screens in the
// dark and light themes and on a narrow window.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { toneSong } from "./harness/audio.ts";
import {
  accounts,
  click,
  goTo,
  hasDbusmock,
  pageWaitMs,
  recoverAfterFailedCases,
  reloadPage,
  shotsFolder,
  signedInShell,
  signIn,
  startE2eEnvironment,
  startTrayWatcher,
  type E2eEnvironment,
  type TarvelloClient,
  type WindowState,
} from "./harness/index.ts";
import { childProcesses, delay, startProcess } from "./harness/processes.ts";

const hasXdotool = spawnSync("xdotool", ["version"]).error === undefined;
const testAccount = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };
export const screenshotDir = shotsFolder("shell");

async function waitFor<T>(read: () => Promise<T>, check: (value: T) => boolean, ms = pageWaitMs): Promise<T> {
  const deadline = Date.now() + ms;
  let value = await read();
  while (!check(value) && Date.now() < deadline) {
    await delay(100);
    value = await read();
  }
  return value;
}

async function xdotool(display: string, ...args: string[]): Promise<void> {
  const run = startProcess("xdotool", "xdotool", args, { env: { ...process.env, DISPLAY: display } });
  await run.exited;
  await run.stop();
}

/** Waits for a window button with this label; answers whether it came. */
async function hasButton(client: TarvelloClient, label: string): Promise<boolean> {
  const script = `return document.querySelector('header button[aria-label="${label}"]') !== null`;
  return (await waitFor(() => client.evalInPage(script), Boolean)) === true;
}

async function clickAt(display: string, [x, y]: [number, number], repeat = 1): Promise<void> {
  await xdotool(display, "mousemove", String(x), String(y));
  await delay(150);
  await xdotool(display, "click", "--repeat", String(repeat), "--delay", "80", "1");
  await delay(150);
}

/** Waits until the page has been laid out at the window's size. */
async function pageFitsWindow(client: TarvelloClient, window: WindowState): Promise<void> {
  await waitFor(() => client.evalInPage("return innerWidth"), (width) => width === window.width);
  await delay(300);
}

const heading = `return document.querySelector("h1")?.textContent ?? null`;
const signedInLayout = `return document.querySelector('[data-testid="app-layout"]') !== null && location.pathname === "/home"`;

describe("the signed-in shell in the host", { skip: !hasXdotool && "xdotool is not installed" }, () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let display: string;
  const state = () => client.windowState();
  const pageFits = (window: WindowState) => pageFitsWindow(client, window);
  const shot = async (name: string) => {
    await client.evalInPage("await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return null");
    await delay(700);
    const file = path.join(screenshotDir, `${name}.png`);
    await client.screenshot(file);
    return file;
  };

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    environment = await startE2eEnvironment();
    display = environment.display.name;
    client = await environment.launchClient([], { keyring: true });
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases();

  /**
   * The signed-in shell in a plain window, neither full screen, maximised nor minimised: what
   * each case leaves for the next, put back here when one failed part-way.
   */
  const signedInInAPlainWindow = async () => {
    if (!(await client.evalInPage(`return ${signedInShell}`))) await signIn(client, accounts.listener);
    const now = await state();
    if (now.fullscreen) {
      await client.evalInPage(`await window.__TARVELLO_IPC__.invoke("window_set_fullscreen", { enter: false }); return null`);
      await waitFor(state, (s) => !s.fullscreen);
    }
    if (now.maximized) {
      await client.evalInPage(`await window.__TARVELLO_IPC__.invoke("plugin:window|unmaximize"); return null`);
      await waitFor(state, (s) => !s.maximized);
    }
    if (now.minimized || !now.visible) {
      await client.evalInPage(`await window.__TARVELLO_IPC__.invoke("plugin:window|unminimize").catch(() => null);
        await window.__TARVELLO_IPC__.invoke("plugin:window|show"); await window.__TARVELLO_IPC__.invoke("plugin:window|set_focus"); return null`);
      await waitFor(state, (s) => !s.minimized && s.visible);
    }
  };

  it("signs in through the screen by typing", async () => {
    assert.equal(await waitFor(() => client.evalInPage(heading), (h) => h === "Log in to Tarvello"), "Log in to Tarvello");
    await shot("sign-in-dark");
    // The harness's click waits until the field stands still and is within reach: the form is
    // held while the service names its sign-in providers.
    await click(client, 'input[name="email"]');
    await xdotool(display, "type", "--delay", "20", testAccount.email);
    await click(client, 'input[name="password"]');
    await xdotool(display, "type", "--delay", "20", testAccount.password);
    await xdotool(display, "key", "Return");
    assert.equal(await waitFor(() => client.evalInPage(signedInLayout), Boolean), true);
    await waitFor(() => client.evalInPage(heading), (h) => typeof h === "string" && /^Good /.test(h));
    await shot("shell-dark");
  });

  it("moves with a drag of the title bar and maximises on its double-click", async () => {
    await signedInInAPlainWindow();
    const start = await state();
    const [x, y] = [start.x + 300, start.y + 32];
    await xdotool(display, "mousemove", String(x), String(y));
    await xdotool(display, "mousedown", "1");
    for (let step = 1; step <= 5; step++) {
      await delay(60);
      await xdotool(display, "mousemove", String(x + step * 20), String(y + step * 10));
    }
    await delay(200);
    await xdotool(display, "mouseup", "1");
    const moved = await waitFor(state, (s) => s.x !== start.x || s.y !== start.y);
    assert.notDeepEqual([moved.x, moved.y], [start.x, start.y], "the window moved");
    assert.equal(moved.maximized, false);
    await delay(300);

    // What the page made of the presses, for a double-click the window did not answer.
    await client.evalInPage(`
      window.__presses = [];
      for (const type of ["pointerdown", "click", "dblclick"]) {
        document.addEventListener(type, (e) => window.__presses.push([type, Math.round(e.timeStamp), e.detail, e.clientX, e.clientY, e.target?.closest?.("[data-drag-region]") ? "drag region" : e.target?.tagName]), true);
      }
      return null;`);
    const presses = async () => JSON.stringify(await client.evalInPage("return window.__presses"));
    await clickAt(display, [moved.x + 300, moved.y + 32], 2);
    const maximized = await waitFor(state, (s) => s.maximized);
    if (!maximized.maximized) assert.fail(`a double-click maximises; the page saw ${await presses()}`);
    await pageFits(maximized);
    await clickAt(display, [maximized.x + 300, maximized.y + 32], 2);
    const restored = await waitFor(state, (s) => !s.maximized);
    if (restored.maximized) assert.fail(`a second double-click restores; the window ${JSON.stringify(restored)}; the page saw ${await presses()}`);
    await pageFits(restored);
  });

  it("Maximize reads Restore once maximised", async () => {
    await signedInInAPlainWindow();
    assert.equal(await hasButton(client, "Maximize"), true);
    await click(client, 'header button[aria-label="Maximize"]');
    const maximized = await waitFor(state, (s: WindowState) => s.maximized);
    assert.equal(maximized.maximized, true);
    await pageFits(maximized);
    const label = await waitFor(
      () => client.evalInPage(`return document.querySelector('header button[aria-label="Restore"]') ? "Restore" : "Maximize"`),
      (l) => l === "Restore",
    );
    assert.equal(label, "Restore");
    await click(client, 'header button[aria-label="Restore"]');
    const restored = await waitFor(state, (s) => !s.maximized);
    assert.equal(restored.maximized, false);
    await pageFits(restored);
  });

  it("F11 enters full screen and Escape leaves it", async () => {
    await signedInInAPlainWindow();
    await click(client, '[data-testid="main-scroll"] h1');
    await xdotool(display, "key", "F11");
    assert.equal((await waitFor(state, (s) => s.fullscreen)).fullscreen, true);
    await xdotool(display, "key", "Escape");
    assert.equal((await waitFor(state, (s) => !s.fullscreen)).fullscreen, false);
  });

  it('Ctrl + "-" restores a maximised window, then minimises it', async () => {
    await signedInInAPlainWindow();
    assert.equal(await hasButton(client, "Maximize"), true);
    await click(client, 'header button[aria-label="Maximize"]');
    assert.equal((await waitFor(state, (s) => s.maximized)).maximized, true);
    await xdotool(display, "key", "ctrl+minus");
    assert.equal((await waitFor(state, (s) => !s.maximized)).maximized, false);
    await xdotool(display, "key", "ctrl+minus");
    assert.equal((await waitFor(state, (s) => s.minimized || !s.visible)).minimized, true);
    await client.evalInPage(`await window.__TARVELLO_IPC__.invoke("plugin:window|unminimize").catch(() => null);
      await window.__TARVELLO_IPC__.invoke("plugin:window|show"); await window.__TARVELLO_IPC__.invoke("plugin:window|set_focus"); return null`);
    assert.equal((await waitFor(state, (s) => !s.minimized && s.visible)).minimized, false);
  });

  it("looks right in the light theme and on a narrow window", async () => {
    await signedInInAPlainWindow();
    await client.evalInPage(`
      const stored = JSON.parse(localStorage.getItem("tarvello:appearance") ?? "null");
      const value = { ...(stored?.value ?? {}), mode: "light" };
      localStorage.setItem("tarvello:appearance", JSON.stringify({ value, updatedAt: Date.now() + 60_000 }));
      return null`);
    await reloadPage(client);
    assert.equal(await waitFor(() => client.evalInPage(`return document.documentElement.dataset.theme ?? null`), (t) => t === "light"), "light");
    await waitFor(() => client.evalInPage(heading), (h) => typeof h === "string" && /^Good /.test(h));
    await shot("shell-light");

    await client.evalInPage(`
      localStorage.setItem("tarvello:appearance", JSON.stringify({ value: { mode: "dark" }, updatedAt: Date.now() + 120_000 }));
      await window.__TARVELLO_IPC__.invoke("plugin:window|unmaximize");
      await window.__TARVELLO_IPC__.invoke("plugin:window|set_min_size", { size: null });
      await window.__TARVELLO_IPC__.invoke("plugin:window|set_size", { size: { width: 700, height: 820 } });
      return null`);
    await reloadPage(client);
    assert.equal((await waitFor(state, (s) => s.width === 700)).width, 700);
    await waitFor(() => client.evalInPage(`return document.documentElement.dataset.theme ?? null`), (t) => t === "dark");
    await waitFor(() => client.evalInPage(heading), (h) => typeof h === "string" && /^Good /.test(h));
    await shot("shell-700-dark");
  });

  it("comes back where it was, signed in and with its queue, when its web process ends, and says so once", async () => {
    await signedInInAPlainWindow();
    const notice = "Tarvello reloaded after a problem.";
    const queue = [toneSong(1), toneSong(2), toneSong(3)];
    // The queue is stored as the page stores it when it is hidden or left.
    await client.evalInPage(`
      const queue = ${JSON.stringify(queue)};
      const player = window.__tarvelloPlayer.getState();
      player.playTrack(queue[1], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
      window.__tarvelloPlayer.getState().pause();
      window.dispatchEvent(new Event("pagehide"));
      return null`);
    await goTo(client, "/album/alb-02");
    assert.equal(await waitFor(() => client.evalInPage(heading), (h) => h === "Harbor Lights"), "Harbor Lights");
    const ended = await childProcesses(client.pid, "WebKitWebProces");
    assert.ok(ended.length > 0, "the client runs a web process");
    await client.evalInPage("window.__beforeTheEnd = true; return null");
    for (const pid of ended) process.kill(pid, "SIGKILL");

    const page = `return {
      fresh: !window.__beforeTheEnd,
      address: location.pathname + location.search,
      heading: document.querySelector("h1")?.textContent ?? null,
      signedIn: document.querySelector('button[aria-label="Connect to a device"]') !== null,
      queue: window.__tarvelloPlayer?.getState().queue.map((item) => item.track.id) ?? [],
      index: window.__tarvelloPlayer?.getState().queueIndex ?? -1,
      notices: [...document.querySelectorAll('[role="status"], [role="alert"]')].filter((e) => e.textContent.includes(${JSON.stringify(notice)})).length,
    };`;
    type Page = { fresh: boolean; address: string; heading: string | null; signedIn: boolean; queue: string[]; index: number; notices: number };
    const read = () => client.evalInPage(page).catch(() => null) as Promise<Page | null>;
    let noticeSeen = false;
    const back = await waitFor(read, (seen) => {
      noticeSeen ||= (seen?.fresh ?? false) && seen!.notices > 0;
      return !!seen?.fresh && seen.signedIn && seen.heading === "Harbor Lights" && seen.queue.length > 0 && noticeSeen;
    }, 60_000);
    assert.deepEqual(
      back && { address: back.address, signedIn: back.signedIn, heading: back.heading, queue: back.queue, index: back.index, noticeSeen },
      { address: "/album/alb-02", signedIn: true, heading: "Harbor Lights", queue: ["trk-01", "trk-02", "trk-03"], index: 1, noticeSeen: true },
    );
    assert.ok(!(await childProcesses(client.pid, "WebKitWebProces")).some((pid) => ended.includes(pid)), "a new web process runs the page");

    // Once: a later reload of the page does not say it again.
    await client.evalInPage("window.__beforeTheEnd = true; setTimeout(() => location.reload(), 0); return null");
    const reloaded = await waitFor(read, (seen) => !!seen?.fresh && seen.signedIn && seen.heading === "Harbor Lights");
    assert.equal(reloaded?.signedIn, true);
    await delay(1500);
    assert.equal((await read())?.notices, 0, "the notice does not come again");
  });

  it("Close hides the window while a tray shows its icon", { skip: !hasDbusmock && "python3-dbusmock is not installed" }, async () => {
    const watcher = await startTrayWatcher(client);
    try {
      await click(client, 'header button[aria-label="Close"]');
      assert.equal((await waitFor(state, (s) => !s.visible)).visible, false);
      assert.equal(await client.evalInPage("return 1 + 1"), 2, "the page lives on while hidden");
    } finally {
      await watcher.stop();
    }
  });
});
