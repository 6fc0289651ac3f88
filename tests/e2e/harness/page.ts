// Small helpers for driving the page through the control socket. Every wait polls from outside
// the page, each call to the page short: a wait held inside one call would run into the call's
// limit (the control socket's 30 s) on a loaded machine, whose timers and page run late.
import type { TarvelloClient } from "./client.ts";
import { clientReport } from "./diagnostics.ts";

/**
 * How long a wait in the page may take unless a caller knows better: what a page that has to
 * load, ask the service and draw needs on two cores shared with other work, with room to spare.
 * A wait that gives up says why (`clientReport`), so a long limit costs only failing runs.
 */
export const pageWaitMs = 60_000;

/** Runs `body` as an async function body in the page and answers its value. */
export async function inPage<T>(client: TarvelloClient, body: string): Promise<T> {
  return (await client.evalInPage(body)) as T;
}

/** Reloads the page and waits, from outside, until the new page answers. */
export async function reloadPage(client: TarvelloClient, ms = pageWaitMs): Promise<void> {
  await replacePage(client, "location.reload()", "reload", ms);
}

/** Loads `address` in place of the page and waits, from outside, until the new page answers. */
export async function openPage(client: TarvelloClient, address: string, ms = pageWaitMs): Promise<void> {
  await replacePage(client, `location.assign(${JSON.stringify(address)})`, `open ${address}`, ms);
}

async function replacePage(client: TarvelloClient, navigation: string, what: string, ms: number): Promise<void> {
  // The page leaves once the call is answered: a page that goes within the call may take the
  // answer with it, and the call then waits out the control socket's limit.
  await inPage(client, `window.__oldPage = true; setTimeout(() => ${navigation}, 0); return null;`);
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    // Calls in flight while the old page goes away are refused; the new page answers.
    const fresh = await inPage<boolean>(client, "return !window.__oldPage && document.readyState === 'complete';").catch(() => false);
    if (fresh) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the page did not ${what} within ${ms} ms\n${await clientReport(client, `the page did not ${what}`)}`);
}

/**
 * Runs `script` in the page until it answers something truthy; fails with `what` after `ms`,
 * with what the client showed and did then (and where its screenshot is).
 */
export async function pollPage(client: TarvelloClient, what: string, script: string, ms = pageWaitMs): Promise<unknown> {
  const deadline = Date.now() + ms;
  let seen: unknown;
  while (Date.now() < deadline) {
    try {
      seen = await client.evalInPage(script);
    } catch (error) {
      // A loaded machine can keep the page from answering one call within the socket's limit:
      // the wait goes on to its own limit, and says so if it ends there. Any other refusal
      // (a script that throws, a page gone) ends the wait at once.
      if (!String((error as Error)?.message).startsWith("timed out after")) throw error;
      seen = `no answer to one call: ${(error as Error).message}`;
      continue;
    }
    if (seen) return seen;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${what} within ${ms} ms; last seen ${JSON.stringify(seen)}\n${await clientReport(client, `${what} within ${ms} ms`)}`);
}

/** Calls `check` (outside the page) until it answers something truthy; fails with `what` after `ms`. */
export async function until<T>(what: string, check: () => Promise<T | null | undefined | false>, ms = pageWaitMs): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

/** Clicks the first enabled element matching `selector` whose text contains `text` (any when empty), waiting for it. */
export async function clickIn(client: TarvelloClient, selector: string, text = ""): Promise<void> {
  await untilInPage(
    client,
    `(() => { const b = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.includes(${JSON.stringify(text)}) && !e.disabled); if (b) b.click(); return !!b; })()`,
    `${selector} ${text}`.trim(),
  );
}

/** Waits until a status or alert region (a toast, a banner) shows `text`; answers its whole text. */
export async function messageShown(client: TarvelloClient, text: string): Promise<string> {
  return untilInPage(
    client,
    `[...document.querySelectorAll('[role="status"], [role="alert"]')].map((e) => e.textContent).find((t) => t.includes(${JSON.stringify(text)}))`,
    `the message "${text}"`,
  );
}

/** Moves the page's router to `path`, as a link inside the page does. */
export async function goTo(client: TarvelloClient, path: string): Promise<void> {
  await inPage(client, `history.pushState({}, "", ${JSON.stringify(path)}); dispatchEvent(new PopStateEvent("popstate")); return null;`);
}

/** Types `value` into the input matching `selector` as a user would, so the page's own handlers see it. */
export async function fillIn(client: TarvelloClient, selector: string, value: string): Promise<void> {
  await untilInPage(client, `!!document.querySelector(${JSON.stringify(selector)})`, selector);
  await inPage(
    client,
    `const input = document.querySelector(${JSON.stringify(selector)});
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, ${JSON.stringify(value)});
     input.dispatchEvent(new Event("input", { bubbles: true }));
     return null;`,
  );
}

/**
 * Polls the page expression `check` from outside until it is truthy and answers its value
 * (plain data): each call to the page is short, however long the wait, so a slow machine never
 * runs into the control socket's limit on one call.
 */
export async function untilInPage<T>(client: TarvelloClient, check: string, what: string, ms = pageWaitMs): Promise<T> {
  return (await pollPage(client, `timed out waiting for ${what}`, `return ${check};`, ms)) as T;
}

let backgroundRuns = 0;

/**
 * Runs `body` (an async function body) in the page without holding a call to the page open, and
 * polls from outside until it has settled: for page work that may outlast one call's limit on a
 * busy machine (a download, a song played through). Answers its value (plain data) or throws
 * its error.
 */
export async function runInPage<T>(client: TarvelloClient, body: string, what: string, ms = pageWaitMs): Promise<T> {
  const slot = JSON.stringify(`__e2eRun${++backgroundRuns}`);
  await client.evalInPage(`
    const run = (window[${slot}] = { done: false });
    (async () => { ${body} })().then(
      (value) => Object.assign(run, { done: true, value }),
      (error) => Object.assign(run, { done: true, error: String(error?.message ?? error) }),
    );
    return null;`);
  const outcome = await untilInPage<{ value?: T; error?: string }>(client, `window[${slot}]?.done && window[${slot}]`, what, ms);
  if (outcome.error !== undefined) throw new Error(`${what}: ${outcome.error}`);
  return outcome.value as T;
}

/**
 * Gives the web view `width` × `height`: the screen's size maximises the window, any other
 * size leaves full screen and maximised first (the window manager keeps a maximised window at
 * the screen's size and applies a new size only once it is no longer maximised), then asks for
 * it. Waits until the page has that size.
 */
export async function setWindowSize(client: TarvelloClient, width: number, height: number): Promise<void> {
  const invoke = (command: string, args: object = {}) =>
    inPage(client, `return await window.__TARVELLO_IPC__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`);
  const screen = await inPage<[number, number]>(client, "return [screen.width, screen.height]");
  const state = await client.windowState();
  if (state.fullscreen) await invoke("window_set_fullscreen", { enter: false });
  if (width === screen[0] && height === screen[1]) {
    await invoke("plugin:window|maximize");
  } else {
    if (state.maximized) await invoke("plugin:window|unmaximize");
    await until("the window to leave its maximised size", async () => !(await client.windowState()).maximized);
    await invoke("plugin:window|set_size", { size: { width, height } });
  }
  await pollPage(client, `the page at ${width}×${height}`, `return innerWidth === ${width} && innerHeight === ${height}`);
}
