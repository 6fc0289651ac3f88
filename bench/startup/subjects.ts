// What the benchmarks share: the page built with the test service's origin, the host signed
// in, the fake bridge that stands in for the host in Chromium, and programs started in a
// private session on the benchmarks' display.
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startPrivateSession } from "../../tests/e2e/harness/client.ts";
import { delay, type Managed } from "../../tests/e2e/harness/processes.ts";
import { fakeBridgeInitScript } from "../../web/src/testing/bridge.ts";

export const repoRoot = fileURLToPath(new URL("../..", import.meta.url));
/** How long any one wait of a benchmark may take before it fails. */
export const startupLimitMs = 60_000;

// Signs in through the host and tells the page, as the sign-in screen does.
export const hostSignIn = `
  const status = await window.__TARVELLO_IPC__.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" });
  window.dispatchEvent(new CustomEvent("tarvello:auth-changed"));
  return status.signedIn === true;`;

// What the host answers the page's session commands with for the test user, as the
// browser tests' fake bridge does: the page then asks the service for the rest itself.
export async function signedInBridge(serviceUrl: string): Promise<string> {
  const login = await fetch(`${serviceUrl}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "listener@tarvello.test", password: "Listener-Pass-2024" }),
  });
  if (!login.ok) throw new Error(`the test service refused the sign-in: ${login.status}`);
  const { accessToken } = (await login.json()) as { accessToken: string };
  const me = await fetch(`${serviceUrl}/api/v1/me`, { headers: { authorization: `Bearer ${accessToken}` } });
  const { user, onboardedAt } = (await me.json()) as { user: Record<string, unknown>; onboardedAt: string | null };
  // tsx keeps function names with a helper that the page does not have.
  return "var __name = (target) => target;\n" + fakeBridgeInitScript({
    auth_status: { value: { signedIn: true, user: { ...user, onboardedAt }, me: null, accessToken } },
    auth_has_session: { value: true },
    auth_access_token: { value: accessToken },
    auth_refresh: { value: accessToken },
    deep_link_ready: { value: null },
    window_chrome: { value: null },
    media_clear: { value: null },
    offline_directory: { value: null },
    offline_files: { value: [] },
  });
}

// What the page shows, for a wait that timed out.
export const pageState = `JSON.stringify({ at: location.href, headings: [...document.querySelectorAll("h1, h2")].map((h) => h.textContent).slice(0, 4), images: document.images.length, bridge: typeof window.__TARVELLO_IPC__ })`;

export async function until(what: string, check: () => Promise<unknown>, describe?: () => Promise<unknown>): Promise<void> {
  const deadline = Date.now() + startupLimitMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; the page: ${await describe?.()}`);
    await delay(50);
  }
}

export async function measureProgram<T>(display: string, start: (env: NodeJS.ProcessEnv, root: string) => Managed, measure: (program: Managed, root: string, startedAt: number) => Promise<T>): Promise<T> {
  const session = await startPrivateSession(display);
  let program: Managed | undefined;
  try {
    const startedAt = Date.now();
    const running = start(session.env, session.root);
    program = running;
    return await measure(running, session.root, startedAt).catch((error: Error) => {
      throw new Error(`${error.message}\n${running.name} output:\n${running.output()}`);
    });
  } finally {
    await program?.stop();
    await session.stop();
  }
}

export function buildPage(outDir: string, serviceOrigin: string, extra: NodeJS.ProcessEnv = {}): void {
  const wsOrigin = serviceOrigin.replace(/^http/, "ws");
  execFileSync("npm", ["run", "build", "--", "--outDir", outDir], {
    cwd: path.join(repoRoot, "web"),
    stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env, VITE_SERVICE_ORIGIN: serviceOrigin, VITE_WS_ORIGIN: wsOrigin, VITE_MEDIA_HOST: serviceOrigin, ...extra },
  });
}

// The home screen is up: its route, its heading and every image wholly in view decoded
// (those further down load lazily, when scrolled to).
export const homeReady = `(() => {
  const heading = document.querySelector("h1")?.textContent ?? "";
  const inView = [...document.images].filter((img) => {
    const box = img.getBoundingClientRect();
    return box.width > 0 && box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
  });
  return location.pathname === "/home" && heading !== "" && inView.length > 0 && inView.every((img) => img.complete && img.naturalWidth > 0);
})()`;
