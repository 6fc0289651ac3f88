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

/** A DevTools protocol connection to one page target. */
export class DevToolsPage {
  private nextId = 1;
  private readonly waiting = new Map<number, (reply: { result?: unknown; error?: { message: string } }) => void>();

  private constructor(private readonly socket: WebSocket) {
    socket.onmessage = (event) => {
      const reply = JSON.parse(String(event.data)) as { id?: number; result?: unknown; error?: { message: string } };
      if (typeof reply.id === "number") this.waiting.get(reply.id)?.(reply);
    };
  }

  static async open(socketUrl: string): Promise<DevToolsPage> {
    const socket = new WebSocket(socketUrl);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error("DevTools connection failed"));
    });
    return new DevToolsPage(socket);
  }

  async send(method: string, params: Record<string, unknown> = {}): Promise<unknown> {
    const id = this.nextId++;
    const reply = await new Promise<{ result?: unknown; error?: { message: string } }>((resolve) => {
      this.waiting.set(id, resolve);
      this.socket.send(JSON.stringify({ id, method, params }));
    });
    this.waiting.delete(id);
    if (reply.error) throw new Error(`${method}: ${reply.error.message}`);
    return reply.result;
  }

  /** Evaluates an expression (awaiting a promise) and answers its value. */
  async evaluate(expression: string): Promise<unknown> {
    const result = (await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true })) as {
      result?: { value?: unknown };
    };
    return result.result?.value ?? null;
  }

  close(): void {
    this.socket.close();
  }
}

async function evaluate(socketUrl: string, expression: string): Promise<unknown> {
  const page = await DevToolsPage.open(socketUrl);
  try {
    return await page.evaluate(expression);
  } finally {
    page.close();
  }
}

/** Connects to the page target whose address starts with `url`. */
export async function devToolsPage(profile: string, url: string, ms: number): Promise<DevToolsPage> {
  const deadline = Date.now() + ms;
  const port = await devToolsPort(profile, deadline);
  while (Date.now() < deadline) {
    const targets = (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()) as { type: string; url: string; webSocketDebuggerUrl: string }[];
    const page = targets.find((target) => target.type === "page" && target.url.startsWith(url));
    if (page) return DevToolsPage.open(page.webSocketDebuggerUrl);
    await delay(50);
  }
  throw new Error(`Chromium shows no page at ${url}`);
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
