// Debian's Chromium in app mode on the same built page, served from loopback: what a
// Chromium-based client costs. The page's start-up mark is read over the DevTools protocol.
import { readFile } from "node:fs/promises";
import path from "node:path";
import { delay, startProcess, type Managed } from "../../tests/e2e/harness/processes.ts";

export function startChromium(url: string, profile: string, env: NodeJS.ProcessEnv): Managed {
  return startProcess(
    "chromium",
    process.env.CHROMIUM_BIN ?? "/usr/bin/chromium",
    [
      `--app=${url}`,
      `--user-data-dir=${profile}`,
      "--remote-debugging-port=0",
      "--window-size=1280,820",
      "--no-sandbox",
      "--disable-quic",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      // The private session bus has no keyring; asking it for one stalls start-up.
      "--password-store=basic",
    ],
    { env },
  );
}

async function devToolsPort(profile: string, deadline: number): Promise<number> {
  while (Date.now() < deadline) {
    try {
      const port = Number((await readFile(path.join(profile, "DevToolsActivePort"), "utf8")).split("\n")[0]);
      if (port > 0) return port;
    } catch {
      // Not written yet.
    }
    await delay(50);
  }
  throw new Error("Chromium did not open its DevTools port");
}

async function evaluate(socketUrl: string, expression: string): Promise<unknown> {
  const socket = new WebSocket(socketUrl);
  try {
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error("DevTools connection failed"));
    });
    const answer = new Promise<unknown>((resolve) => {
      socket.onmessage = (event) => resolve(JSON.parse(String(event.data)));
    });
    socket.send(JSON.stringify({ id: 1, method: "Runtime.evaluate", params: { expression, returnByValue: true } }));
    const reply = (await answer) as { result?: { result?: { value?: unknown } } };
    return reply.result?.result?.value ?? null;
  } finally {
    socket.close();
  }
}

/** Waits for the page at `url` to set its start-up mark and returns it. */
export async function chromiumStartupMark(profile: string, url: string, ms: number): Promise<number> {
  const deadline = Date.now() + ms;
  const port = await devToolsPort(profile, deadline);
  let targets: { type: string; url: string; webSocketDebuggerUrl: string }[] = [];
  while (Date.now() < deadline) {
    targets = (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()) as typeof targets;
    const page = targets.find((target) => target.type === "page" && target.url.startsWith(url));
    if (page) {
      const mark = await evaluate(page.webSocketDebuggerUrl, "window.__tarvelloStartupMark ?? null");
      if (typeof mark === "number") return mark;
    }
    await delay(50);
  }
  throw new Error(`the page in Chromium never set its start-up mark; targets: ${JSON.stringify(targets)}`);
}
