import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { PNG } from "pngjs";
import { afterAll, beforeAll, inject } from "vitest";
import { startTestService, type TestService } from "../../../tests/service/src/server.ts";
import { fakeBridgeInitScript, type FakeReply } from "../../src/testing/bridge";
import { pageStepMs } from "./limits";
import { serveStatic, type StaticServer } from "./static-server";

const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  // Canvas drawing in the page's own process, as the client's web view does it: with no GPU,
  // Chromium would run every 2D canvas through its emulated GPU, which on the pictures and
  // charts of some screens took a fifth more of the browser's time.
  "--disable-accelerated-2d-canvas",
];

export interface PageSession {
  url: string;
  context: BrowserContext;
  /**
   * Opens the page; `replies` answers host commands, null runs the page without a host.
   * `prepare` runs on the new tab before it loads (window size, media emulation, init scripts).
   */
  open(route: string, replies: Record<string, FakeReply> | null, prepare?: (page: Page) => Promise<void>): Promise<OpenedPage>;
  close(): Promise<void>;
}

export interface OpenedPage {
  page: Page;
  /** Console errors and CSP refusals seen so far. */
  problems: string[];
}

export interface PageSessionOptions {
  /** The test service the page's API calls go to (see signedInReplies); without one they fail as offline. */
  serviceUrl?: string;
}

export async function startPageSession(pageDir: string, { serviceUrl }: PageSessionOptions = {}): Promise<PageSession> {
  const profile = await mkdtemp(path.join(os.tmpdir(), "tarvello-chromium-"));
  let server: StaticServer | undefined;
  let context: BrowserContext;
  try {
    server = await serveStatic(pageDir, serviceUrl);
    context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.CHROMIUM_BIN ?? "/usr/bin/chromium",
      headless: true,
      args: chromiumArgs,
      viewport: { width: 1280, height: 820 },
    });
    // Playwright's own 30 s would end a load or a wait that a loaded machine still finishes.
    context.setDefaultTimeout(pageStepMs);
  } catch (error) {
    await server?.close();
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
  const openedServer = server;
  return {
    url: server.url,
    context,
    async open(route, replies, prepare) {
      const page = await context.newPage();
      await prepare?.(page);
      const problems: string[] = [];
      page.on("console", (message) => {
        if (message.type() === "error") problems.push(message.text());
      });
      page.on("pageerror", (error) => problems.push(error.message));
      if (replies) await page.addInitScript({ content: fakeBridgeInitScript(replies) });
      await page.goto(openedServer.url + route);
      return { page, problems };
    },
    async close() {
      await context.close();
      await openedServer.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/** The host's answers for a page with nobody signed in. */
export const signedOutReplies: Record<string, FakeReply> = {
  auth_status: { value: { signedIn: false, user: null, me: null, accessToken: null } },
  auth_has_session: { value: false },
  auth_access_token: { value: null },
  deep_link_ready: { value: null },
  window_chrome: { value: null },
  media_clear: { value: null },
  // A window that is neither maximised nor full screen, for the title bar's controls.
  "plugin:window|is_maximized": { value: false },
  "plugin:window|is_fullscreen": { value: false },
};

export interface TestUser {
  email: string;
  password: string;
}

export const testListener: TestUser = { email: "listener@tarvello.test", password: "Listener-Pass-2024" };

/**
 * Signs the user in at the test service and answers the host's session commands as the host
 * would for that session: the service's own user and access token. The status leaves out
 * the "/api/v1/me" answer, so the page asks the service for it itself.
 */
export async function signedInReplies(serviceUrl: string, user: TestUser = testListener): Promise<Record<string, FakeReply>> {
  const login = await fetch(`${serviceUrl}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(user),
  });
  if (!login.ok) throw new Error(`the test service refused to sign ${user.email} in: ${login.status}`);
  const { accessToken } = (await login.json()) as { accessToken: string };
  const me = await fetch(`${serviceUrl}/api/v1/me`, { headers: { authorization: `Bearer ${accessToken}` } });
  const { user: account, onboardedAt } = (await me.json()) as { user: Record<string, unknown>; onboardedAt: string | null };
  return {
    ...signedOutReplies,
    auth_status: { value: { signedIn: true, user: { ...account, onboardedAt }, me: null, accessToken } },
    auth_has_session: { value: true },
    auth_access_token: { value: accessToken },
    auth_refresh: { value: accessToken },
    auth_forget: { value: null },
    // The signed-in page looks at its offline folder at start; this host has none.
    offline_directory: { value: null },
    offline_files: { value: [] },
  };
}

/** Variance of the luminance over all pixels: zero for a blank (single-colour) image. */
export function luminanceVariance(png: Buffer): number {
  const { data, width, height } = PNG.sync.read(png);
  const count = width * height;
  let sum = 0;
  let sumOfSquares = 0;
  for (let i = 0; i < data.length; i += 4) {
    const luminance = 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
    sum += luminance;
    sumOfSquares += luminance * luminance;
  }
  const mean = sum / count;
  return sumOfSquares / count - mean * mean;
}

export interface PageWithService {
  readonly service: TestService;
  readonly session: PageSession;
}

/**
 * A Chromium session whose API calls reach a test service started for the calling file; both
 * start before its first test and end after its last.
 */
export function pageWithServicePerFile(): PageWithService {
  const handle = {} as { service: TestService; session: PageSession };
  beforeAll(async () => {
    handle.service = await startTestService({ port: 0 });
    handle.session = await startPageSession(inject("pageDir"), { serviceUrl: handle.service.url });
  });
  afterAll(async () => {
    await handle.session?.close();
    await handle.service?.close();
  });
  return handle;
}
