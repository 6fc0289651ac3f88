// Real input for the page: X events on the test display, made with xdotool through the XTEST
// extension, so they travel the road a user's do (X server → GTK → WebKit: focus, default
// actions, trusted events), at the position of a page element found through the control socket.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import type { TarvelloClient } from "./client.ts";
import { clientReport } from "./diagnostics.ts";
import { pageWaitMs } from "./page.ts";

const run = promisify(execFile);

export interface InputTarget {
  pid: number;
  env: NodeJS.ProcessEnv;
  evalInPage(script: string): Promise<unknown>;
}

async function xdotool(target: InputTarget, args: string[]): Promise<string> {
  const { stdout } = await run("xdotool", args, { env: target.env, timeout: 15_000 });
  return stdout;
}

/**
 * The client's visible windows that the window manager manages, in the order it took them on.
 * The client has other visible windows at times that no window manager files (a tooltip WebKit
 * shows for an element's title under a resting pointer, a popup): those can be neither raised nor
 * focused, and activating one waits for good.
 */
async function managedWindows(target: InputTarget): Promise<string[]> {
  const visible = (await xdotool(target, ["search", "--onlyvisible", "--pid", String(target.pid)])).split(/\s+/).filter((id) => /^\d+$/.test(id));
  const { stdout } = await run("xprop", ["-root", "-notype", "_NET_CLIENT_LIST"], { env: target.env, timeout: 15_000 });
  const managed = [...stdout.matchAll(/0x[0-9a-f]+/gi)].map((match) => String(Number.parseInt(match[0], 16)));
  return managed.filter((id) => visible.includes(id));
}

/**
 * The client's main window (the first it showed), or with `newest` its newest (a dialog of its
 * own over the main window), once the window manager manages it: just after a window appears
 * the window manager may not have taken it on yet.
 */
async function clientWindow(target: InputTarget, newest = false): Promise<string> {
  const deadline = Date.now() + 15_000;
  for (;;) {
    const windows = await managedWindows(target);
    const id = newest ? windows.at(-1) : windows[0];
    if (id) return id;
    if (Date.now() > deadline) throw new Error(`no visible window of the client (pid ${target.pid}) that the window manager manages`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * The centre of the first element matching `selector`, in the window's pixels, once it is shown,
 * within reach (not inert, not hidden) and standing still across two frames: a box still sliding
 * in would take the click somewhere else.
 */
async function elementCentre(target: InputTarget, selector: string, ms: number): Promise<{ x: number; y: number }> {
  const deadline = Date.now() + ms;
  for (;;) {
    const centre = await target.evalInPage(`
      const element = document.querySelector(${JSON.stringify(selector)});
      if (!element || element.closest("[inert]") || getComputedStyle(element).visibility !== "visible") return null;
      element.scrollIntoView({ block: "center", inline: "center" });
      const place = () => { const b = element.getBoundingClientRect(); return [b.left, b.top, b.width, b.height].join(); };
      const before = place();
      // Frames may be held back (a busy machine, a window being shown): then a short while stands in for them.
      await Promise.race([
        new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
        new Promise((resolve) => setTimeout(resolve, 300)),
      ]);
      if (place() !== before) return null;
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return null;
      return { x: Math.round((box.left + box.width / 2) * devicePixelRatio), y: Math.round((box.top + box.height / 2) * devicePixelRatio) };`);
    if (centre !== null && typeof centre === "object" && "x" in centre && "y" in centre) {
      return { x: Number(centre.x), y: Number(centre.y) };
    }
    if (Date.now() > deadline) {
      const why = `no element "${selector}" was shown within ${ms} ms`;
      throw new Error("screenshot" in target ? `${why}\n${await clientReport(target as TarvelloClient, why)}` : why);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * Raises the window and gives it the focus. Just after the window appears the window manager may
 * not have filed it on a desktop yet, and xdotool then fails reading `_NET_WM_DESKTOP`: that
 * failure is waited out, briefly; any other is thrown.
 */
async function activate(target: InputTarget, window: string): Promise<void> {
  for (let attempt = 1; ; attempt += 1) {
    try {
      await xdotool(target, ["windowactivate", "--sync", window]);
      return;
    } catch (error) {
      if (attempt >= 30 || !String(error).includes("_NET_WM_DESKTOP")) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

async function pointerAt(target: InputTarget): Promise<string> {
  const shell = await xdotool(target, ["getmouselocation", "--shell"]);
  return shell.split("\n").filter((line) => line.startsWith("X=") || line.startsWith("Y=")).join(",");
}

/**
 * Moves the pointer onto (x, y) of the window and waits until it is there. xdotool's own
 * "--sync" never returns when the pointer already rests on the spot (say, the next button of a
 * list scrolled to the same centre), so the wait is ours: until the pointer left where it was,
 * or, when it never does, it was there already.
 */
async function moveTo(target: InputTarget, window: string, x: number, y: number): Promise<void> {
  const before = await pointerAt(target);
  await xdotool(target, ["mousemove", "--window", window, String(x), String(y)]);
  for (let i = 0; i < 20 && (await pointerAt(target)) === before; i += 1) await new Promise((resolve) => setTimeout(resolve, 50));
}

/** Moves the pointer to the element and clicks it (the first button unless told), as a user does. */
export async function click(target: InputTarget, selector: string, ms = pageWaitMs, button: 1 | 2 | 3 = 1): Promise<void> {
  const { x, y } = await elementCentre(target, selector, ms);
  const window = await clientWindow(target);
  await activate(target, window);
  await moveTo(target, window, x, y);
  await xdotool(target, ["click", String(button)]);
}

/** Presses the first button down on the element's centre and keeps it down until `release` is called. */
export async function hold(target: InputTarget, selector: string, ms = pageWaitMs): Promise<{ release(): Promise<void> }> {
  const { x, y } = await elementCentre(target, selector, ms);
  const window = await clientWindow(target);
  await activate(target, window);
  await moveTo(target, window, x, y);
  await xdotool(target, ["mousedown", "1"]);
  return { release: async () => void (await xdotool(target, ["mouseup", "1"])) };
}

/** Types the text on the keyboard into whatever has the focus, a key every `delayMs`. */
export async function type(target: InputTarget, text: string, delayMs = 15): Promise<void> {
  await xdotool(target, ["type", "--delay", String(delayMs), "--", text]);
}

/** Presses a key by its X name ("Return", "Tab", "ctrl+a"). */
export async function press(target: InputTarget, key: string): Promise<void> {
  await xdotool(target, ["key", "--", key]);
}

/**
 * Presses the first button on the element's centre, moves by (dx, dy) in steps and lets go, once
 * `beforeRelease` has settled when given: the page takes a drag's moves in its own time, and on a
 * loaded machine a button let go as soon as the pointer arrived may reach it before the moves
 * have been drawn (a user lets go once they see the item where they want it).
 */
export async function drag(
  target: InputTarget,
  selector: string,
  dx: number,
  dy: number,
  { ms = pageWaitMs, beforeRelease }: { ms?: number; beforeRelease?: () => Promise<unknown> } = {},
): Promise<void> {
  const { x, y } = await elementCentre(target, selector, ms);
  const window = await clientWindow(target);
  await activate(target, window);
  await moveTo(target, window, x, y);
  await xdotool(target, ["mousedown", "1"]);
  const steps = 8;
  for (let i = 1; i <= steps; i += 1) {
    const px = Math.round(x + (dx * i) / steps);
    const py = Math.round(y + (dy * i) / steps);
    await moveTo(target, window, px, py);
  }
  await beforeRelease?.();
  await xdotool(target, ["mouseup", "1"]);
}

/** Turns the mouse wheel over the element: `clicks` notches up (negative for down). */
export async function wheel(target: InputTarget, selector: string, clicks: number, ms = pageWaitMs): Promise<void> {
  const { x, y } = await elementCentre(target, selector, ms);
  const window = await clientWindow(target);
  await activate(target, window);
  await moveTo(target, window, x, y);
  await xdotool(target, ["click", "--repeat", String(Math.abs(clicks)), "--delay", "30", clicks > 0 ? "4" : "5"]);
}

/**
 * Presses a key in the client's newest visible window, a dialog of its own over the main
 * window when it shows one: used while the page itself cannot answer.
 */
export async function pressInNewestWindow(target: InputTarget, key: string): Promise<void> {
  const window = await clientWindow(target, true);
  await activate(target, window);
  await xdotool(target, ["key", "--", key]);
}
