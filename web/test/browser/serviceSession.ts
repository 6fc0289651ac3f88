// Chromium against a production build of the page, signed in as a user of the test
// service. The fake bridge stands in for the host's commands, and the host's "api"
// scheme (which a browser cannot fetch) is stood in for by a same-origin path that the
// test routes to the service; the page's artwork, addressed to the built-in service
// origin, is routed there too. Nothing leaves the machine.
import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { fakeBridgeInitScript, type FakeReply } from "../../src/testing/bridge";
import { serveStatic, type StaticServer } from "./static-server";

const serviceStart = fileURLToPath(new URL("../../../tests/service/start.mjs", import.meta.url));
const builtInOrigin = "https://tarvello.example";
const apiPrefix = "/__service";

export interface TestAccount {
  email: string;
  password: string;
}

export const testListener: TestAccount = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };

export interface ServiceSession {
  serviceUrl: string;
  /** A new page at `route`, signed in as the account, in the given colour scheme. */
  open(route: string, options?: { colorScheme?: "dark" | "light" }): Promise<{ page: Page; problems: string[] }>;
  /** Queues a fault rule of the test service. */
  fault(rule: { mode: string; arg?: number; path?: string; method?: string; times?: number }): Promise<void>;
  close(): Promise<void>;
}

async function startService(): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(process.execPath, [serviceStart, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout! });
  for await (const line of lines) {
    const match = /ready on (http:\/\/127\.0\.0\.1:\d+)/.exec(line);
    if (match?.[1]) return { child, url: match[1] };
  }
  throw new Error("the test service ended before it was ready");
}

async function signIn(serviceUrl: string, account: TestAccount): Promise<Record<string, FakeReply>> {
  const post = await fetch(`${serviceUrl}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json", "x-tarvello-client": "tarvello-desktop/1.13.1" },
    body: JSON.stringify(account),
  });
  if (!post.ok) throw new Error(`sign-in refused: ${post.status}`);
  const { accessToken } = (await post.json()) as { accessToken: string };
  const me = (await (await fetch(`${serviceUrl}/api/v1/me`, { headers: { authorization: `Bearer ${accessToken}` } })).json()) as {
    user: Record<string, unknown>;
    onboardedAt: string | null;
  };
  const { id, email, displayName, handle, avatarUrl, role, tier } = me.user;
  const user = { id, email, displayName, handle, avatarUrl, role, tier };
  return {
    auth_status: { value: { signedIn: true, user: { ...user, onboardedAt: me.onboardedAt }, me: { user, preferences: null, onboardedAt: me.onboardedAt }, accessToken } },
    auth_access_token: { value: accessToken },
    auth_has_session: { value: true },
    deep_link_ready: { value: null },
    window_chrome: { value: null },
  };
}

// Runs in the page before its own scripts: "api://localhost/…" becomes "/__service/…".
const apiSchemeStandIn = `(() => {
  const realFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
    if (!url.startsWith("api://localhost/")) return realFetch(input, init);
    const local = ${JSON.stringify(apiPrefix)} + url.slice("api://localhost".length);
    return realFetch(typeof input === "string" || input instanceof URL ? local : new Request(local, input), init);
  };
})();`;

export async function startServiceSession(pageDir: string, account: TestAccount = testListener): Promise<ServiceSession> {
  const profile = await mkdtemp(path.join(os.tmpdir(), "tarvello-chromium-"));
  const service = await startService();
  let server: StaticServer | undefined;
  let browser: Browser | undefined;
  try {
    const replies = await signIn(service.url, account);
    server = await serveStatic(pageDir);
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium",
      headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking"],
    });
    const opened: BrowserContext[] = [];
    const pageServer = server;
    const pageBrowser = browser;
    return {
      serviceUrl: service.url,
      async open(route, { colorScheme = "dark" } = {}) {
        // Artwork goes to the built-in origin, which the page's style sheet rules do not
        // list as a source of images; the host allows it, so the test does too.
        const context = await pageBrowser.newContext({ viewport: { width: 1280, height: 820 }, colorScheme, bypassCSP: true });
        opened.push(context);
        await context.route(
          (url) => url.href.startsWith(`${builtInOrigin}/`) || url.pathname.startsWith(`${apiPrefix}/`),
          async (routed) => {
            const url = new URL(routed.request().url());
            const pathAndQuery = url.pathname.replace(new RegExp(`^${apiPrefix}`), "") + url.search;
            const response = await routed.fetch({ url: service.url + pathAndQuery });
            await routed.fulfill({ response });
          },
        );
        const page = await context.newPage();
        const problems: string[] = [];
        page.on("console", (message) => {
          if (message.type() === "error") problems.push(message.text());
        });
        page.on("pageerror", (error) => problems.push(error.message));
        await page.addInitScript({ content: fakeBridgeInitScript(replies) });
        await page.addInitScript({ content: apiSchemeStandIn });
        await page.goto(pageServer.url + route);
        return { page, problems };
      },
      async fault(rule) {
        const answer = await fetch(`${service.url}/__test/faults`, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify(rule),
        });
        if (!answer.ok) throw new Error(`fault rule refused: ${answer.status}`);
      },
      async close() {
        for (const context of opened) await context.close().catch(() => undefined);
        await pageBrowser.close();
        await pageServer.close();
        service.child.kill("SIGTERM");
        await once(service.child, "exit");
        await rm(profile, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await browser?.close();
    await server?.close();
    service.child.kill("SIGTERM");
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
}
