import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { randomUUID } from "node:crypto";
import { after, before, describe, it } from "node:test";
import { hasDbusmock, pageWaitMs, startE2eEnvironment, startTrayWatcher, type E2eEnvironment, type TarvelloClient, type WindowState } from "./harness/index.ts";
import { childProcesses, delay, startProcess, withTimeout } from "./harness/processes.ts";

async function waitForWindow(client: TarvelloClient, check: (state: WindowState) => boolean, ms = pageWaitMs): Promise<WindowState> {
  const deadline = Date.now() + ms;
  let state = await client.windowState();
  while (!check(state) && Date.now() < deadline) {
    await delay(50);
    state = await client.windowState();
  }
  return state;
}

const hasXdotool = spawnSync("xdotool", ["version"]).error === undefined;

// Drags with the first mouse button from one point of the screen to another.
async function drag(display: string, from: [number, number], to: [number, number]): Promise<void> {
  const steps = [["mousemove", ...from.map(String)], ["mousedown", "1"], ["mousemove", ...to.map(String)], ["mouseup", "1"]];
  for (const step of steps) {
    const run = startProcess("xdotool", "xdotool", step, { env: { ...process.env, DISPLAY: display } });
    await run.exited;
    await run.stop();
    await delay(200);
  }
}

describe("the main window", () => {
  let environment: E2eEnvironment;

  before(async () => {
    environment = await startE2eEnvironment();
  });

  after(async () => {
    await environment?.stop();
  });

  it("quits when closed on a desktop without a tray, keeping what the page stored", async () => {
    const client = await environment.launchClient();
    const value = randomUUID();
    await client.evalInPage(`localStorage.setItem("e2e:closed", ${JSON.stringify(value)}); return null`);
    await client.evalInPage('return await window.__TARVELLO_IPC__.invoke("plugin:window|close")');
    assert.equal(await withTimeout(client.exited, 15_000, "the client to exit after the close"), 0);

    await client.relaunch();
    assert.equal(await client.evalInPage('return localStorage.getItem("e2e:closed")'), value);
    assert.equal(await client.quit(), 0);
    await client.stop();
  });

  // A start that comes while the closed window's process still quits used to be handed to that
  // process, which then ended anyway: no window came.
  it("ends with a window when started again while the closed window's process quits", async () => {
    const client = await environment.launchClient();
    // From early in the page's grace period to after it, when the process is leaving.
    for (const [round, after] of [200, 700, 1000, 1300].entries()) {
      const before = client.pid;
      await client.evalInPage('return await window.__TARVELLO_IPC__.invoke("plugin:window|close")');
      await delay(after);
      const { previousExited } = await client.startAgain();
      assert.notEqual(client.pid, before, `round ${round}: a new process shows the window`);
      assert.equal((await client.windowState()).visible, true, `round ${round}: the window is shown`);
      assert.equal(await withTimeout(previousExited, 15_000, "the quitting process to exit"), 0, `round ${round}`);
    }
    assert.equal(await client.quit(), 0);
    await client.stop();
  });

  it("hides when closed while a tray shows its icon, and comes back with a second start", { skip: !hasDbusmock && "python3-dbusmock is not installed" }, async () => {
    const client = await environment.launchClient();
    const watcher = await startTrayWatcher(client);
    await client.evalInPage('return await window.__TARVELLO_IPC__.invoke("plugin:window|close")');
    const hidden = await waitForWindow(client, (state) => !state.visible);
    assert.equal(hidden.visible, false, "closing only hides the window");
    assert.equal(await client.evalInPage("return 1 + 1"), 2, "the page lives on while hidden");

    assert.equal(await client.secondStart([]), 0);
    const shown = await waitForWindow(client, (state) => state.visible && state.focused);
    assert.equal(shown.visible, true);
    assert.equal(shown.focused, true);
    await watcher.stop();
    await client.stop();
  });

  // WebKit's network process writes local storage a moment later, or when the app's connection
  // to it closes; the harness ends the client's whole process group as soon as the client has
  // exited, as a session does, so this fails unless the quit waits for that process to finish.
  // A fresh profile (as here) makes the write slow enough to show it.
  it("keeps what the page stored right before a quit", async () => {
    const client = await environment.launchClient();
    const value = randomUUID();
    await client.evalInPage(`localStorage.setItem("e2e:before-quit", ${JSON.stringify(value)}); return null`);
    assert.equal(await client.quit(), 0);

    await client.relaunch();
    assert.equal(await client.evalInPage('return localStorage.getItem("e2e:before-quit")'), value);
    assert.equal(await client.quit(), 0);
    await client.stop();
  });

  // The page's own quit, with what it stored in the same tick, and the user starting the app again
  // at once: the next instance must not read the stored state before the quitting one has written
  // it. When the quit begins the values may still wait in the connection from the web process to
  // WebKit's network process, a large one longest. On a loaded machine that process may get no
  // processor for seconds: held stopped here from before the page stores for longer than any
  // fixed wait a quit might choose, it has read none of the values when the page quits.
  const heldStoppedMs = 8_000;
  for (const held of [false, true]) {
    const name = `keeps small and large values the page stored in the same tick as it asked to quit, for a start made at once${held ? ", while WebKit's network process is held up" : ""}`;
    it(name, async () => {
      const client = await environment.launchClient();
      const values = { "e2e:small": randomUUID(), "e2e:large": randomUUID() + "x".repeat(1024 * 1024) };
      // The page's storage is open (the page reads it at start), so storing needs no answer from
      // the network process and goes on while it is stopped.
      const writers = held ? await childProcesses(client.pid, "WebKitNetwork") : [];
      assert.equal(writers.length, held ? 1 : 0, "the client runs one network process");
      for (const pid of writers) process.kill(pid, "SIGSTOP");
      const resume = () => {
        for (const pid of writers) {
          try {
            process.kill(pid, "SIGCONT");
          } catch {
            // It has ended.
          }
        }
      };
      const resumed = held ? delay(heldStoppedMs).then(resume) : Promise.resolve();
      try {
        await client
          .evalInPage(
            `const values = ${JSON.stringify(values)};
             for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
             void window.__TARVELLO_IPC__.invoke("app_quit");
             return null`,
          )
          .catch(() => null);
        const { previousExited } = await client.startAgain();
        assert.equal(await withTimeout(previousExited, 15_000, "the client to exit after app_quit"), 0);
        const read = (await client.evalInPage(`return Object.fromEntries(${JSON.stringify(Object.keys(values))}.map((key) => [key, localStorage.getItem(key)]))`)) as Record<string, string | null>;
        // Said per value: a 1 MiB value in the failure would hide what went wrong.
        const kept = Object.fromEntries(Object.entries(values).map(([key, value]) => [key, read[key] === value ? "kept" : read[key] === null ? "lost" : "changed"]));
        assert.deepEqual(kept, { "e2e:small": "kept", "e2e:large": "kept" });
        assert.equal(await client.quit(), 0);
      } finally {
        resume();
        await resumed;
        await client.stop();
      }
    });
  }

  // WebKit's network process held stopped for good, as a debugger or a frozen machine may hold
  // it: the quit waits for it only so long, hides the window at once however it began, and a start
  // made while it waits opens its window once it has ended. The quit used to wait for ever, the
  // window of the page's own quit stayed on screen, and the start gave up after 30 s in silence.
  for (const how of ["the page's own quit", "a close"]) {
    it(`ends its quit, and a start made meanwhile opens its window, while WebKit's network process is held stopped (${how})`, async () => {
      const client = await environment.launchClient();
      const writers = await childProcesses(client.pid, "WebKitNetwork");
      assert.equal(writers.length, 1, "the client runs one network process");
      const resume = () => {
        for (const pid of writers) {
          try {
            process.kill(pid, "SIGCONT");
          } catch {
            // It has ended.
          }
        }
      };
      try {
        for (const pid of writers) process.kill(pid, "SIGSTOP");
        const quit = how === "a close" ? "plugin:window|close" : "app_quit";
        await client.evalInPage(`void window.__TARVELLO_IPC__.invoke(${JSON.stringify(quit)}); return null`).catch(() => null);
        const state = await waitForWindow(client, (seen) => !seen.visible);
        assert.equal(state.visible, false, "the window is hidden as the quit begins");
        const before = client.pid;
        const { previousExited } = await client.startAgain(180_000);
        assert.notEqual(client.pid, before, "a new process shows the window");
        assert.equal((await client.windowState()).visible, true, "the new start's window is shown");
        assert.equal(await withTimeout(previousExited, 15_000, "the quitting process to exit"), 0);
        assert.equal(await client.quit(), 0);
      } finally {
        resume();
        await client.stop();
      }
    });
  }

  it("loads the page again when its web process ends, and shows a plain error page when that keeps happening", async () => {
    const client = await environment.launchClient();
    const seen: string[] = [];
    for (let end = 0; end < 4; end++) {
      const pids = await childProcesses(client.pid, "WebKitWebProces");
      assert.ok(pids.length > 0, `end ${end}: the client runs a web process`);
      await client.evalInPage("window.__beforeTheEnd = true; return null");
      for (const pid of pids) process.kill(pid, "SIGKILL");
      const deadline = Date.now() + 30_000;
      let heading: unknown = null;
      while (Date.now() < deadline) {
        heading = await client
          .evalInPage('return window.__beforeTheEnd ? null : (document.querySelector("h1")?.textContent ?? null)')
          .catch(() => null);
        if (heading) break;
        await delay(100);
      }
      seen.push(String(heading));
    }
    assert.deepEqual(seen, ["Log in to Tarvello", "Log in to Tarvello", "Log in to Tarvello", "Tarvello stopped working"]);
    assert.equal((await client.windowState()).visible, true);
    await client.stop();
  });

  it("resizes from its edges, no smaller than its minimum size", { skip: !hasXdotool && "xdotool is not installed" }, async () => {
    const client = await environment.launchClient();
    const start = await client.windowState();
    const y = start.y + start.height / 2;
    await drag(environment.display.name, [start.x + start.width - 2, y], [start.x + start.width + 98, y]);
    const grown = await waitForWindow(client, (state) => state.width !== start.width);
    assert.equal(grown.width, start.width + 100);
    await drag(environment.display.name, [grown.x + grown.width - 2, y], [grown.x + 100, y]);
    const shrunk = await waitForWindow(client, (state) => state.width !== grown.width);
    assert.deepEqual({ width: shrunk.width, height: shrunk.height }, { width: 940, height: start.height });
    await client.stop();
  });

  it("comes back from full screen as it entered it", async () => {
    const client = await environment.launchClient();
    const invoke = (cmd: string, args: object = {}) =>
      client.evalInPage(`return await window.__TARVELLO_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})`);

    await invoke("plugin:window|maximize");
    assert.equal((await waitForWindow(client, (state) => state.maximized)).maximized, true);
    await invoke("window_set_fullscreen", { enter: true });
    assert.equal((await waitForWindow(client, (state) => state.fullscreen)).fullscreen, true);
    await invoke("window_set_fullscreen", { enter: false });
    const back = await waitForWindow(client, (state) => !state.fullscreen && state.maximized);
    assert.deepEqual({ fullscreen: back.fullscreen, maximized: back.maximized }, { fullscreen: false, maximized: true });

    await invoke("plugin:window|unmaximize");
    const normal = await waitForWindow(client, (state) => !state.maximized && state.width === 1280);
    assert.deepEqual({ maximized: normal.maximized, width: normal.width, height: normal.height }, { maximized: false, width: 1280, height: 820 });
    await invoke("window_set_fullscreen", { enter: true });
    await waitForWindow(client, (state) => state.fullscreen);
    await invoke("window_set_fullscreen", { enter: false });
    const again = await waitForWindow(client, (state) => !state.fullscreen && state.width === 1280);
    assert.deepEqual(
      { fullscreen: again.fullscreen, maximized: again.maximized, width: again.width, height: again.height },
      { fullscreen: false, maximized: false, width: 1280, height: 820 },
    );
    await client.stop();
  });
});
