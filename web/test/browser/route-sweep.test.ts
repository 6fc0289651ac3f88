// Every screen of the router, in both themes at the smallest and a large window, against the
// test service's world: each is checked with axe-core and the layout check of sweep/inspect.ts
// and photographed. A finding that the reviewed baseline (route-sweep.baseline.ts) does not
// hold fails the sweep; baseline entries that no longer occur are printed so they can go.
// The screenshots stay in web/test-results/route-sweep (or $TARVELLO_SHOTS) to look at.
import { mkdir, readFile, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Page, Request, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it, type ExpectStatic } from "vitest";
import { signedInReplies, signedOutReplies, pageWithServicePerFile, testListener, type TestUser } from "./chromium";
import { baselineEntryMatches, routeSweepBaseline, type BaselineEntry } from "./route-sweep.baseline";
import { axeColourRules, axeFindings, axeRules, injectAxe, layoutFindings, type Finding } from "./sweep/inspect";

const world = pageWithServicePerFile();

const webRoot = fileURLToPath(new URL("../..", import.meta.url));
const shotsDir = process.env.TARVELLO_SHOTS ?? path.join(webRoot, "test-results", "route-sweep");

/** A month of the test listener's history: the one before this one. */
function lastMonthKey(now = new Date()): string {
  const month = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1));
  return `${month.getUTCFullYear()}-${String(month.getUTCMonth() + 1).padStart(2, "0")}`;
}

// A path of the test world for each route with parameters. A new route with parameters needs
// its row here; the sweep says so.
const samplePaths: Record<string, string> = {
  "/album/:id": "/album/alb-02",
  "/artist/:id": "/artist/art-2",
  "/track/:id": "/track/trk-06",
  "/genre/:slug": "/genre/synthwave",
  "/folder/:id": "/folder/00000020-0000-4000-8000-000000000001",
  "/playlist/:id": "/playlist/00000010-0000-4000-8000-000000000001",
  "/playlist/:id/dna": "/playlist/00000010-0000-4000-8000-000000000001/dna",
  "/user/:handle": "/user/ada_friend",
  "/jam/:joinCode": "/jam/ADA123",
  "/blend/:inviteCode": "/blend/BlendInviteAdaListener01",
  "/capsule/:periodKey/time-listened": `/capsule/${lastMonthKey()}/time-listened`,
  "/capsule/:periodKey/artists": `/capsule/${lastMonthKey()}/artists`,
  "/capsule/:periodKey/tracks": `/capsule/${lastMonthKey()}/tracks`,
};

interface RouteRow {
  path: string;
  access: "signedIn" | "signedOut" | "onboarding";
}

type DataState = "loading" | "error" | "offline" | "offline, not read before";

interface Variant {
  theme: "dark" | "light";
  width: number;
  height: number;
  /**
   * The data states swept besides the side panels and the full-screen player, which every
   * variant sweeps. Each data state is swept in both themes and at both sizes, across the
   * variants, not in every pairing of them: that keeps the sweep's time near one pass of routes.
   */
  states: DataState[];
}

const variants: Variant[] = [
  { theme: "dark", width: 940, height: 600, states: ["loading", "offline"] },
  { theme: "dark", width: 1920, height: 1080, states: ["error", "offline, not read before"] },
  { theme: "light", width: 940, height: 600, states: ["error", "offline, not read before"] },
  { theme: "light", width: 1920, height: 1080, states: ["loading", "offline"] },
];

const variantName = ({ theme, width, height }: Variant) => `${theme}-${width}x${height}`;

interface SweptFinding extends Finding {
  route: string;
  variant: string;
}

let axeSource = "";
let routes: RouteRow[] = [];
const seen = new Set<BaselineEntry>();
let variantsSwept = 0;

async function readRouteTable(): Promise<RouteRow[]> {
  const { page } = await world.session.open("/login", signedOutReplies);
  try {
    await page.waitForFunction(() => "__tarvelloRoutes" in window);
    return await page.evaluate(() => (window as unknown as { __tarvelloRoutes: RouteRow[] }).__tarvelloRoutes);
  } finally {
    await page.close();
  }
}

beforeAll(async () => {
  axeSource = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  routes = await readRouteTable();
  // This run's screenshots only: a screen that is no longer swept leaves none behind.
  await Promise.all(variants.map((variant) => rm(path.join(shotsDir, variantName(variant)), { recursive: true, force: true })));
});

afterAll(() => {
  if (variantsSwept < variants.length) return;
  const gone = routeSweepBaseline.filter((entry) => !seen.has(entry));
  if (gone.length > 0) {
    console.warn(
      `Baseline entries of the route sweep that no longer occur (remove them):\n${gone
        .map((entry) => `  ${entry.rule} ${entry.route} ${entry.target}`)
        .join("\n")}`,
    );
  }
});

function pathFor(route: RouteRow): string {
  if (!route.path.includes(":")) return route.path;
  const sample = samplePaths[route.path];
  if (!sample) throw new Error(`the route sweep has no sample path for ${route.path}: add one to samplePaths`);
  return sample;
}

/** Goes to the path the way a link in the page does: the router follows the history. */
async function navigate(page: Page, target: string): Promise<void> {
  await page.evaluate((to) => {
    window.history.pushState(null, "", to);
    window.dispatchEvent(new PopStateEvent("popstate"));
  }, target);
}

/** Whether the screen has its data (unless `waitForReads` is false) and the images in view. */
function screenLoaded(waitForReads: boolean): boolean {
  const client = (window as unknown as { __tarvelloQueryClient?: { isFetching(): number } }).__tarvelloQueryClient;
  return (
    document.querySelectorAll('[aria-busy="true"][data-skeleton], [aria-label="Loading"]').length === 0 &&
    (!waitForReads || (client?.isFetching() ?? 0) === 0) &&
    // Images in view have loaded; lazy ones further down load as they come into view.
    Array.from(document.images).every((image) => {
      const rect = image.getBoundingClientRect();
      const inView = rect.bottom > 0 && rect.top < window.innerHeight && rect.right > 0 && rect.left < window.innerWidth;
      return image.complete || !inView || image.loading === "lazy";
    })
  );
}

// How long a screen may take to load on two busy cores, where a quick machine needs a second or
// two: under that load screens took over 8 s to have their reads and pictures.
const settleMs = 30_000;

// The limit of any one step of a variant (a page load, a wait for a screen, a state or a poll):
// the four variants load and sweep at the same moment, beside another file's browser, and on a
// machine loaded far past its cores a page load took over 30 s. The case's own limit covers
// every step of a variant many times over, so a step that hangs fails as itself, by name.
const stepMs = 120_000;

// How long the report of a failed step may take: the page may be the reason it failed.
const reportMs = 10_000;

/** What the page showed when a step failed: its path, open dialogs and menus, the focus, a screenshot. */
async function pageReport(page: Page, variant: Variant, where: string): Promise<string> {
  const shown = await page
    .evaluate(() => {
      const named = (element: Element) =>
        element.getAttribute("aria-label") ??
        (element.getAttribute("aria-labelledby") ?? "")
          .split(" ")
          .map((id) => document.getElementById(id)?.textContent ?? "")
          .join(" ");
      const focused = document.activeElement;
      return JSON.stringify({
        path: location.pathname + location.search,
        dialogs: Array.from(document.querySelectorAll('[role="dialog"], [role="alertdialog"]')).map(named),
        menus: Array.from(document.querySelectorAll('[role="menu"]')).map((menu) =>
          Array.from(menu.querySelectorAll('[role="menuitem"]')).map((item) => item.textContent?.trim() ?? ""),
        ),
        focus:
          !focused || focused === document.body
            ? "body"
            : `${focused.tagName.toLowerCase()} ${focused.getAttribute("role") ?? ""} ${named(focused) || (focused.textContent ?? "").trim().slice(0, 60)}`.trim(),
      });
    })
    .catch((error: unknown) => `not read (${error instanceof Error ? error.message.split("\n")[0] : String(error)})`);
  const file = path.join(shotsDir, variantName(variant), `failed-${where.replace(/[^a-z0-9]+/gi, "-")}.jpg`);
  const shot = await page
    .screenshot({ path: file, type: "jpeg", quality: 85, timeout: reportMs })
    .then(() => file)
    .catch(() => "none");
  return `the page showed ${shown}; screenshot ${shot}`;
}

/** Runs a step of a variant's sweep; what fails names the variant, where it was and what the page showed. */
async function step<T>(page: Page | null, variant: Variant, where: string, body: () => Promise<T>): Promise<T> {
  try {
    return await body();
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    // A page still opening has nothing to show.
    const report = page
      ? await Promise.race([pageReport(page, variant, where), new Promise<string>((resolve) => setTimeout(() => resolve("the page was not read"), 2 * reportMs))])
      : null;
    throw new Error(`${variantName(variant)}, ${where}: ${message}${report ? `\n${report}` : ""}`, { cause: error });
  }
}

/**
 * Waits until the screen has its data, its images and a moment without changes. Offline
 * (`reads: false`) it does not wait for reads, which wait for the connection. The screen is
 * looked at again after the quiet moment: right after a move the page may still show the screen
 * before, fully loaded, and the new one's skeleton can then stand still while its code arrives.
 * A screen that has not finished loading by `settleMs` is checked as it is, with a warning that
 * says what it still waited for: its screenshot shows it.
 */
async function settle(page: Page, { reads = true } = {}): Promise<void> {
  const deadline = Date.now() + settleMs;
  while (Date.now() < deadline) {
    const loaded = await page
      .waitForFunction(screenLoaded, reads, { timeout: Math.max(1, deadline - Date.now()), polling: 50 })
      .then(
        () => true,
        () => false,
      );
    await quiet(page);
    if (loaded && (await page.evaluate(screenLoaded, reads))) return;
  }
  console.warn(
    `the route sweep checked ${page.url()} before it had finished loading: ${await page.evaluate(() => {
      const client = (window as unknown as { __tarvelloQueryClient?: { getQueryCache(): { getAll(): { queryKey: unknown; state: { fetchStatus: string } }[] } } })
        .__tarvelloQueryClient;
      const fetching = (client?.getQueryCache().getAll() ?? []).filter((query) => query.state.fetchStatus === "fetching").map((query) => JSON.stringify(query.queryKey));
      const loading = document.querySelectorAll('[aria-busy="true"][data-skeleton], [aria-label="Loading"]').length;
      const images = Array.from(document.images).filter((image) => !image.complete).map((image) => image.src.slice(-40));
      return `reads ${fetching.join(", ") || "none"}; ${loading} loading; images ${images.join(", ") || "none"}`;
    })}`,
  );
}

/** Waits for a moment without changes to the document. */
async function quiet(page: Page): Promise<void> {
  await page.evaluate(
    () =>
      new Promise<void>((resolve) => {
        let timer = 0;
        const observer = new MutationObserver(() => {
          window.clearTimeout(timer);
          timer = window.setTimeout(done, 200);
        });
        const done = () => {
          observer.disconnect();
          resolve();
        };
        // Inline styles count: scripted fades and slides write them frame by frame.
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributeFilter: ["style"] });
        timer = window.setTimeout(done, 200);
        // A ticking clock or progress bar never falls quiet.
        window.setTimeout(done, 2_000);
      }),
  );
}

/**
 * Photographs the screen as it stands and checks it. `state` names a state other than the loaded
 * screen ("loading", "queue panel" and so on); it goes into the finding's route and the file name.
 */
async function inspectScreen(page: Page, variant: Variant, routePath: string, state?: string): Promise<SweptFinding[]> {
  const dir = path.join(shotsDir, variantName(variant));
  await mkdir(dir, { recursive: true });
  const file = (routePath.replace(/^\//, "").replace(/[/:]+/g, "_") || "root") + (state ? `--${state.replace(/\W+/g, "-")}` : "");
  // Fades and slides of the style sheet are run to their end first, so the checks below see
  // the screen at rest, as the screenshot does. JPEG, as Chromium took far longer to encode a
  // PNG of the large window than to check the screen.
  await page.screenshot({ path: path.join(dir, `${file}.jpg`), type: "jpeg", quality: 85, animations: "disabled" });
  // Names, roles and landmarks do not change with the theme: the light theme checks colours only.
  const rules = variant.theme === "dark" ? axeRules : axeColourRules;
  const route = state ? `${routePath} (${state})` : routePath;
  return [...(await axeFindings(page, rules)), ...(await layoutFindings(page))].map((finding) => ({ ...finding, route, variant: variantName(variant) }));
}

async function sweepRoutes(page: Page, variant: Variant, list: RouteRow[]): Promise<SweptFinding[]> {
  const findings: SweptFinding[] = [];
  await injectAxe(page, axeSource);
  for (const route of list) {
    await step(page, variant, route.path, async () => {
      await navigate(page, pathFor(route));
      await settle(page);
      findings.push(...(await inspectScreen(page, variant, route.path)));
    });
  }
  return findings;
}

// The states a listener meets besides the loaded screen. Each is swept on the screens whose
// kind it changes most, not on every route, so the sweep's time stays close to one pass:
// a home of shelves, a song list, an artist and the library grid.
const stateRoutes = ["/home", "/playlist/:id", "/artist/:id", "/library"];
// Songs for the player bar, the panels and the full-screen view.
const nowPlayingTracks = ["trk-20", "trk-21", "trk-22", "trk-06"];

type PlayerHook = { getState(): Record<string, (...args: unknown[]) => unknown> & { isFullScreen: boolean }; setState(state: object): void };
type SidePanelsHook = { getState(): { queuePanelOpen: boolean; nowPlayingPanelOpen: boolean; toggleQueuePanel(): void; toggleNowPlayingPanel(): void } };

const isServiceUrl = (url: URL) => url.pathname.includes("/api/v1/");
/** A read of the service (the health probe aside). */
const isServiceRead = (request: Request) => request.method() === "GET" && !new URL(request.url()).pathname.endsWith("/health");

/** Forgets the data of every screen that is not on show, so the next screen reads afresh. */
async function forgetScreens(page: Page): Promise<void> {
  await navigate(page, "/queue");
  // The screen left behind lets go of its data once it is gone.
  await page.getByRole("heading", { name: "Queue", level: 1 }).waitFor();
  await quiet(page);
  await page.evaluate(() => {
    const client = (window as unknown as { __tarvelloQueryClient: { removeQueries(filter: object): void } }).__tarvelloQueryClient;
    client.removeQueries({ predicate: (query: { getObserversCount(): number }) => query.getObserversCount() === 0 });
  });
}

async function playSomething(page: Page, token: string): Promise<void> {
  const tracks = await Promise.all(
    nowPlayingTracks.map(async (id) => {
      const answer = await fetch(`${world.service.url}/api/v1/tracks/${id}`, { headers: { authorization: `Bearer ${token}` } });
      return ((await answer.json()) as { track: unknown }).track;
    }),
  );
  await page.evaluate((list) => {
    const store = (window as unknown as { __tarvelloPlayer: PlayerHook }).__tarvelloPlayer;
    store.getState().playTrack(list[0], { contextTracks: list, context: { type: "playlist", id: null, label: "Evening Mix" } });
    store.getState().pause();
  }, tracks);
}

async function setPanels(page: Page, panels: { queue: boolean; nowPlaying: boolean }): Promise<void> {
  await page.evaluate((want) => {
    const ui = (window as unknown as { __tarvelloSidePanels: SidePanelsHook }).__tarvelloSidePanels;
    if (ui.getState().queuePanelOpen !== want.queue) ui.getState().toggleQueuePanel();
    if (ui.getState().nowPlayingPanelOpen !== want.nowPlaying) ui.getState().toggleNowPlayingPanel();
  }, panels);
}

/** The screens of `list` with the tab offline: the page's requests fail as without a network. */
async function sweepOffline(page: Page, variant: Variant, list: string[], state: string): Promise<SweptFinding[]> {
  const findings: SweptFinding[] = [];
  const network = await page.context().newCDPSession(page);
  const conditions = { latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
  await network.send("Network.emulateNetworkConditions", { offline: true, ...conditions });
  try {
    await step(page, variant, `${state}: the tab going offline`, () => page.waitForFunction(() => !navigator.onLine));
    for (const routePath of list) {
      await step(page, variant, `${routePath} (${state})`, async () => {
        await navigate(page, pathFor({ path: routePath, access: "signedIn" }));
        await settle(page, { reads: false });
        findings.push(...(await inspectScreen(page, variant, routePath, state)));
      });
    }
  } finally {
    await network.send("Network.emulateNetworkConditions", { offline: false, ...conditions });
    await network.detach();
  }
  return findings;
}

/**
 * The side panels and the full-screen player over a home of shelves and a song list, with a
 * song in the player; then the variant's data states on the screens of stateRoutes: loading
 * (the service's reads held), a 500 from the test service on every read, offline with the
 * screens' data kept from before, and offline on screens never read.
 */
async function sweepStates(page: Page, variant: Variant, token: string): Promise<SweptFinding[]> {
  const findings: SweptFinding[] = [];
  const routeOf = (routePath: string) => ({ path: routePath, access: "signedIn" as const });
  await step(page, variant, "a song in the player", () => playSomething(page, token));
  for (const routePath of ["/home", "/playlist/:id"]) {
    await navigate(page, pathFor(routeOf(routePath)));
    for (const [state, panels] of [
      ["queue panel", { queue: true, nowPlaying: false }],
      ["now playing panel", { queue: false, nowPlaying: true }],
    ] as const) {
      await step(page, variant, `${routePath} (${state})`, async () => {
        await setPanels(page, panels);
        await settle(page);
        findings.push(...(await inspectScreen(page, variant, routePath, state)));
      });
    }
    await setPanels(page, { queue: false, nowPlaying: false });
  }
  await step(page, variant, "/home (full-screen player)", async () => {
    await page.evaluate(() => (window as unknown as { __tarvelloPlayer: PlayerHook }).__tarvelloPlayer.setState({ isFullScreen: true }));
    await page.getByRole("dialog", { name: "Now playing" }).waitFor();
    await settle(page);
    findings.push(...(await inspectScreen(page, variant, "/home", "full-screen player")));
    await page.evaluate(() => (window as unknown as { __tarvelloPlayer: PlayerHook }).__tarvelloPlayer.setState({ isFullScreen: false }));
    // It slides away before it is gone: until then it lies over the side bar the next step
    // right-clicks, and takes the click.
    await page.getByRole("dialog", { name: "Now playing" }).waitFor({ state: "detached" });
  });

  // The delete dialogs, opened from the side bar over the song list: cards of their own.
  for (const [entry, name] of [
    ["Moods", "Delete folder?"],
    ["Night Drive", "Delete from Your Library?"],
  ] as const) {
    await step(page, variant, `/playlist/:id (dialog ${name})`, async () => {
      await page.getByTestId("library-sidebar").getByRole("link", { name: new RegExp(`^${entry}`) }).first().click({ button: "right" });
      await page.getByRole("menuitem", { name: "Delete", exact: true }).click();
      await page.getByRole("dialog", { name }).waitFor();
      await settle(page);
      findings.push(...(await inspectScreen(page, variant, "/playlist/:id", `dialog ${name}`)));
      await page.keyboard.press("Escape");
      await page.getByRole("dialog", { name }).waitFor({ state: "detached" });
    });
  }

  // Offline: every screen was read before, and what was kept stays. The page lets go of a
  // screen's data ten minutes after the screen was left, and on a loaded machine the loaded pass
  // can be longer ago than that, so each screen is read again just before.
  if (variant.states.includes("offline")) {
    for (const routePath of stateRoutes) {
      await step(page, variant, `${routePath} (read before going offline)`, async () => {
        await navigate(page, pathFor(routeOf(routePath)));
        await settle(page);
      });
    }
    findings.push(...(await sweepOffline(page, variant, stateRoutes, "offline")));
  }

  // Loading: the screen's reads wait until its checks are done.
  if (variant.states.includes("loading")) {
    const held: Route[] = [];
    let holding = true;
    const hold = (route: Route) => (holding && isServiceRead(route.request()) ? void held.push(route) : route.fallback());
    await step(page, variant, "the loading state (forgetting what was read)", () => forgetScreens(page));
    await page.route(isServiceUrl, hold);
    for (const routePath of stateRoutes) {
      await step(page, variant, `${routePath} (loading)`, async () => {
        await navigate(page, pathFor(routeOf(routePath)));
        await page.waitForFunction(() => document.querySelector('[aria-busy="true"][data-skeleton], [aria-label="Loading"]') !== null);
        await quiet(page);
        findings.push(...(await inspectScreen(page, variant, routePath, "loading")));
      });
    }
    holding = false;
    await Promise.all(held.splice(0).map((route) => route.fallback().catch(() => undefined)));
    await page.unroute(isServiceUrl, hold);
  }

  // A 500 on every read, answered by the test service itself; then, with nothing kept, offline.
  if (variant.states.includes("error")) {
    const fail = (route: Route) =>
      isServiceRead(route.request()) ? route.fallback({ headers: { ...route.request().headers(), "x-test-fault": "server-error" } }) : route.fallback();
    await step(page, variant, "the error state (forgetting what was read)", () => forgetScreens(page));
    await page.route(isServiceUrl, fail);
    for (const routePath of stateRoutes) {
      await step(page, variant, `${routePath} (error)`, async () => {
        await navigate(page, pathFor(routeOf(routePath)));
        await settle(page);
        findings.push(...(await inspectScreen(page, variant, routePath, "error")));
      });
    }
    await page.unroute(isServiceUrl, fail);
  }
  if (variant.states.includes("offline, not read before")) {
    await step(page, variant, "the offline state (forgetting what was read)", () => forgetScreens(page));
    findings.push(...(await sweepOffline(page, variant, ["/home", "/artist/:id"], "offline, not read before")));
  }
  return findings;
}

// The onboarding screens show only to a user who has not finished onboarding.
const newcomer: TestUser = { email: "newcomer@tarvello.test", password: "Newcomer-Pass-2024" };

/**
 * The account's appearance as the service would answer it, newer than any copy the tabs of
 * this browser keep: the chosen theme wins, and no tab changes another's.
 */
async function routePersonalization(page: Page, variant: Variant): Promise<void> {
  await page.route("**/api/v1/account/personalization", (route) =>
    route.request().method() === "GET"
      ? route.fulfill({
          json: { audioEffects: null, appearance: { value: { mode: variant.theme }, updatedAt: Date.now() + 86_400_000 } },
        })
      : route.fulfill({ json: { updatedAt: Date.now() } }),
  );
}

// One sign-in per account for the whole file: every tab of an account shares its session.
const sessions = new Map<TestUser, ReturnType<typeof signedInReplies>>();
function sessionOf(user: TestUser): ReturnType<typeof signedInReplies> {
  let session = sessions.get(user);
  if (!session) {
    session = signedInReplies(world.service.url, user);
    sessions.set(user, session);
  }
  return session;
}

async function openAt(variant: Variant, user: TestUser | null, route: string): Promise<{ page: Page; token: string }> {
  return step(null, variant, `opening ${route}`, async () => {
    const replies = user ? await sessionOf(user) : signedOutReplies;
    const { page } = await world.session.open(route, replies, async (fresh) => {
      fresh.setDefaultTimeout(stepMs);
      await fresh.setViewportSize({ width: variant.width, height: variant.height });
      await fresh.emulateMedia({ reducedMotion: "reduce", colorScheme: variant.theme });
      await routePersonalization(fresh, variant);
    });
    return { page, token: String((replies.auth_access_token as { value: unknown }).value) };
  });
}

/**
 * Fails on the findings the baseline does not hold; notes the baseline entries that occurred.
 * `expect` is the case's own: the variants run side by side.
 */
function expectNothingNew(expect: ExpectStatic, findings: SweptFinding[], variant: Variant): void {
  const fresh: SweptFinding[] = [];
  for (const finding of findings) {
    const entry = routeSweepBaseline.find((candidate) => baselineEntryMatches(candidate, finding));
    if (entry) seen.add(entry);
    else fresh.push(finding);
  }
  variantsSwept += 1;
  const unique = [...new Map(fresh.map((f) => [`${f.rule} ${f.route} ${f.target}`, f])).values()];
  expect(
    unique.map((f) => `${f.rule} ${f.route} ${f.target}  (${f.detail})`),
    `new findings in ${variantName(variant)}; mend them or add them to route-sweep.baseline.ts with a reason`,
  ).toEqual([]);
}

async function openSignedIn(expect: ExpectStatic, variant: Variant): Promise<{ page: Page; token: string }> {
  const opened = await openAt(variant, testListener, "/home");
  // The four variants load the page at the same moment, beside another file's browser: on two
  // cores that took 8 to 13 s alone and over 20 s with the other file.
  await step(opened.page, variant, "/home (the signed-in shell in its theme)", async () => {
    await opened.page.getByTestId("app-layout").waitFor();
    await expect.poll(() => opened.page.evaluate(() => document.documentElement.dataset.theme), { timeout: stepMs }).toBe(variant.theme);
  });
  return opened;
}

// The four variants sweep side by side, each in a tab of its own, the states after the routes.
// Side by side, each asserts with its own `expect`: the file's global one belongs to whichever
// case ran last, and its polls throw once that case has ended.
describe.concurrent("the route sweep", () => {
  // On two busy cores one variant takes about four minutes; on a machine loaded far past its
  // cores (three test runs side by side) six to more than ten, and over twenty beside a build of
  // the client on every core. Every step has its own limit (stepMs), so this one only ends a
  // sweep that goes on without hanging anywhere.
  it.for(variants)("finds nothing new on any route or state in the $theme theme at $width×$height", { timeout: 2_400_000 }, async (variant, { expect }) => {
    const findings: SweptFinding[] = [];
    const { page: signedIn, token } = await openSignedIn(expect, variant);
    findings.push(...(await sweepRoutes(signedIn, variant, routes.filter((route) => route.access === "signedIn"))));
    findings.push(...(await sweepStates(signedIn, variant, token)));
    await signedIn.close();

    const { page: onboarding } = await openAt(variant, newcomer, "/onboarding");
    findings.push(...(await sweepRoutes(onboarding, variant, routes.filter((route) => route.access === "onboarding"))));
    await onboarding.close();

    const { page: signedOut } = await openAt(variant, null, "/login");
    findings.push(...(await sweepRoutes(signedOut, variant, routes.filter((route) => route.access === "signedOut"))));
    await signedOut.close();
    expectNothingNew(expect, findings, variant);
  });
});

describe("the sweep's layout check", () => {
  const box = "width:120px;font:16px sans-serif;white-space:nowrap";
  it.each([
    ["text_cut_by_hidden_overflow", `<div style="${box};overflow:hidden">A title far too long for its box</div>`, ["layout-text-clipped"]],
    ["text_shortened_with_ellipsis", `<div style="${box};overflow:hidden;text-overflow:ellipsis">A title far too long for its box</div>`, []],
    ["text_in_a_sideways_scroller", `<div style="${box};overflow:auto">A title far too long for its box</div>`, []],
    [
      "sibling_drawn_over_sibling",
      `<div style="position:relative;height:40px"><p style="margin:0">Daily average</p><p style="position:absolute;top:4px;left:10px;margin:0">10</p></div>`,
      ["layout-text-overlap"],
    ],
    [
      "sibling_hidden_by_a_scroller_edge",
      `<div style="height:20px;overflow:hidden"><p style="margin:0;line-height:20px">Shown</p><p style="margin:0;line-height:20px">Below the edge</p></div><p style="margin:0;position:relative;top:-2px">Next</p>`,
      [],
    ],
    ["page_wider_than_the_window", `<div style="width:4000px">Wide</div>`, ["layout-window-overflow"]],
    ["modal_over_the_page", `<p>Behind</p><div style="position:fixed;inset:0"><p>In front</p></div>`, []],
  ])("%s", async (_name, html, rules) => {
    const page = await world.session.context.newPage();
    try {
      await page.setViewportSize({ width: 800, height: 600 });
      await page.setContent(`<!doctype html><html><body style="margin:0">${html}</body></html>`);
      expect((await layoutFindings(page)).map((finding) => finding.rule)).toEqual(rules);
    } finally {
      await page.close();
    }
  });
});
