// Track-list benchmark: a playlist of N songs in the real client, from the navigation to the
// list painted (split at the moment its data has arrived and passed its checks) and the frame
// times while the list scrolls from top to bottom in fixed steps; the same 1,000-song list in
// Chromium in app mode, as the reference for the frame times. Run by hand; see README.md.
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { startE2eEnvironment, type E2eEnvironment } from "../../tests/e2e/harness/index.ts";
import { delay } from "../../tests/e2e/harness/processes.ts";
import { serveStatic } from "../../web/test/browser/static-server.ts";
import { devToolsPage, startChromium, type DevToolsPage } from "../startup/chromium.ts";
import { byRole, treeMemory, type TreeMemory } from "../startup/memory.ts";
import { buildPage, homeReady, hostSignIn, measureProgram, pageState, signedInBridge, startupLimitMs, until } from "../startup/subjects.ts";
import { median } from "../stats.ts";

/** Pixels the list moves between two frames: a little less than a screenful, as paging does. */
const scrollStep = 480;
const sizes = [100, 1_000, 10_000] as const;
type Size = (typeof sizes)[number];
// The client turns accelerated compositing off; test builds can leave it to the engine.
const withCompositing = { TARVELLO_TEST_COMPOSITING: "1" };

type Subject = "tarvello" | "tarvello, compositing" | "Chromium --app";

interface ListRun {
  /** From the navigation to the list's data in the page's cache, fetched and checked. */
  dataMs: number;
  /** From the navigation to the frame after the first rows showed. */
  paintedMs: number;
  /** Intervals between animation frames while scrolling, one step a frame. */
  intervals: number[];
  /** The number shown on the last row once scrolled to the end. */
  lastNumber: string;
  viewport: [number, number];
}

interface Sample extends ListRun {
  memory: TreeMemory;
}

// Runs in the page: navigates to the playlist, notes when its data enters the query cache and
// when its rows are painted, then scrolls the list's scrolling box to the end one step a
// frame. The result lands on window.__listBench (a scroll of 10,000 songs outlasts one
// control request).
const listScript = (playlistId: string) => `(() => {
  const result = (window.__listBench = { done: false });
  const client = window.__tarvelloQueryClient;
  if (!client) return "the page has no query cache hook: a test build is needed";
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const start = performance.now();
  let dataAt = null;
  const stopWatching = client.getQueryCache().subscribe(() => {
    if (dataAt === null && client.getQueryData(["library", "playlist", ${JSON.stringify(playlistId)}]) !== undefined) dataAt = performance.now();
  });
  history.pushState(null, "", "/playlist/${playlistId}");
  dispatchEvent(new PopStateEvent("popstate", { state: null }));
  (async () => {
    try {
      while (!document.querySelector('[data-track-index="0"]')) {
        if (performance.now() - start > ${startupLimitMs}) throw new Error("the list's rows never showed");
        await frame();
      }
      await frame();
      const paintedAt = performance.now();
      stopWatching();
      let box = document.querySelector('[data-track-index="0"]').parentElement;
      while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
      box = box ?? document.scrollingElement;
      const intervals = [];
      let last = performance.now();
      const end = () => box.scrollHeight - box.clientHeight;
      while (box.scrollTop < end() - 1) {
        box.scrollTop = Math.min(box.scrollTop + ${scrollStep}, end());
        await frame();
        const now = performance.now();
        intervals.push(now - last);
        last = now;
      }
      await frame();
      await frame();
      const rows = [...document.querySelectorAll("[data-track-index]")];
      const lastRow = rows.reduce((a, b) => (Number(b.dataset.trackIndex) > Number(a.dataset.trackIndex) ? b : a));
      Object.assign(result, {
        done: true,
        dataMs: dataAt === null ? NaN : dataAt - start,
        paintedMs: paintedAt - start,
        intervals,
        lastNumber: lastRow.querySelector('[role="gridcell"]')?.textContent?.trim() ?? "",
        viewport: [innerWidth, innerHeight],
      });
    } catch (error) {
      Object.assign(result, { done: true, error: String(error) });
    }
  })();
  return "started";
})()`;

async function runList(evaluate: (expression: string) => Promise<unknown>, playlistId: string, size: Size): Promise<ListRun> {
  const started = await evaluate(listScript(playlistId));
  if (started !== "started") throw new Error(String(started));
  type Answer = ListRun & { done: boolean; error?: string };
  // A 10,000-song scroll under software rendering takes a while; the limit is generous.
  const deadline = Date.now() + 10 * startupLimitMs;
  let result: Answer | null = null;
  for (;;) {
    await delay(200);
    result = (await evaluate("window.__listBench ?? null")) as Answer | null;
    if (result?.done) break;
    if (Date.now() > deadline) throw new Error("the scroll never ended");
  }
  if (result.error) throw new Error(result.error);
  // The last row must be the list's last song: a list that stopped short is no measurement.
  if (result.lastNumber !== String(size)) throw new Error(`the last row shows "${result.lastNumber}", not ${size}`);
  return result;
}

async function measureClient(environment: E2eEnvironment, env: NodeJS.ProcessEnv, playlistId: string, size: Size): Promise<Sample> {
  const client = await environment.launchClient([], { keyring: true, env });
  try {
    if ((await client.evalInPage(hostSignIn)) !== true) throw new Error("the test service refused the sign-in");
    await until("the client's home screen", () => client.evalInPage(`return ${homeReady};`), () => client.evalInPage(`return ${pageState};`));
    const run = await runList((expression) => client.evalInPage(`return ${expression};`), playlistId, size);
    await delay(1000);
    return { ...run, memory: treeMemory(client.pid) };
  } finally {
    await client.stop();
  }
}

// Chromium has no host: a fake bridge answers the session commands for the test user and the
// page's API calls go through the static server to the service (as in bench/startup).
function measureChromium(display: string, serverUrl: string, bridge: string, playlistId: string, size: Size, viewport: [number, number]): Promise<Sample> {
  return measureProgram(
    display,
    (env, root) => startChromium(`${serverUrl}/`, path.join(root, "chromium"), env),
    async (running, root) => {
      const page: DevToolsPage = await devToolsPage(path.join(root, "chromium"), serverUrl, startupLimitMs);
      try {
        await page.send("Page.enable");
        await page.send("Page.addScriptToEvaluateOnNewDocument", { source: bridge });
        await page.send("Page.navigate", { url: `${serverUrl}/home` });
        await until("Chromium's home screen", () => page.evaluate(homeReady), () => page.evaluate(pageState));
        await fitViewport(page, viewport);
        const run = await runList((expression) => page.evaluate(expression), playlistId, size);
        await delay(1000);
        return { ...run, memory: treeMemory(running.child.pid ?? 0) };
      } finally {
        page.close();
      }
    },
  );
}

// Gives Chromium's page the client's viewport: the same rows in view, the same pixels to draw.
async function fitViewport(page: DevToolsPage, [width, height]: [number, number]): Promise<void> {
  const [frameWidth, frameHeight] = (await page.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]")) as [number, number];
  const { windowId } = (await page.send("Browser.getWindowForTarget")) as { windowId: number };
  await page.send("Browser.setWindowBounds", { windowId, bounds: { width: width + frameWidth, height: height + frameHeight } });
  const fits = `innerWidth === ${width} && innerHeight === ${height}`;
  await until(`Chromium's viewport of ${width}x${height}`, () => page.evaluate(fits), () => page.evaluate("[innerWidth, innerHeight]"));
}

/** The test service's own answer time for the playlist, fetched and parsed here: the floor under "data". */
async function serviceAnswerMs(serviceUrl: string, token: string, playlistId: string): Promise<number> {
  const started = performance.now();
  const res = await fetch(`${serviceUrl}/api/v1/playlists/${playlistId}`, { headers: { authorization: `Bearer ${token}` } });
  await res.json();
  return performance.now() - started;
}

async function listenerToken(serviceUrl: string): Promise<string> {
  const res = await fetch(`${serviceUrl}/api/v1/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "listener@tarvello.test", password: "Listener-Pass-2024" }),
  });
  return ((await res.json()) as { accessToken: string }).accessToken;
}

async function makePlaylist(serviceUrl: string, size: Size): Promise<string> {
  const res = await fetch(`${serviceUrl}/__test/playlist`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ tracks: size, name: `${size} songs` }),
  });
  if (res.status !== 201) throw new Error(`the test service made no playlist: ${res.status} ${await res.text()}`);
  return ((await res.json()) as { id: string }).id;
}

const mean = (values: number[]) => values.reduce((sum, v) => sum + v, 0) / values.length;
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const mib = (kib: number) => (kib / 1024).toFixed(1);
/** The engine's web content process: WebKit's web process, Chromium's renderers. */
const webProcessRssKiB = (memory: TreeMemory) =>
  [...byRole(memory)].filter(([role]) => /WebKitWebProcess|renderer/.test(role)).reduce((sum, [, m]) => sum + m.rssKiB, 0);

interface Summary {
  dataMs: number;
  paintedMs: number;
  renderMs: number;
  frameMeanMs: number;
  frameP95Ms: number;
  frames: number;
  webRssKiB: number;
  pssKiB: number;
  rssKiB: number;
  viewport: string;
}

function summarize(list: Sample[]): Summary {
  return {
    dataMs: median(list.map((s) => s.dataMs)),
    paintedMs: median(list.map((s) => s.paintedMs)),
    renderMs: median(list.map((s) => s.paintedMs - s.dataMs)),
    frameMeanMs: median(list.map((s) => mean(s.intervals))),
    frameP95Ms: median(list.map((s) => p95(s.intervals))),
    frames: median(list.map((s) => s.intervals.length)),
    webRssKiB: median(list.map((s) => webProcessRssKiB(s.memory))),
    pssKiB: median(list.map((s) => s.memory.pssKiB)),
    rssKiB: median(list.map((s) => s.memory.rssKiB)),
    viewport: list[0].viewport.join("x"),
  };
}

function report(samples: Map<string, Sample[]>, floors: Map<Size, number[]>, runs: number): void {
  const summaries = new Map([...samples].map(([name, list]) => [name, summarize(list)]));
  console.log("\nthe test service's answer alone (fetched and parsed by the benchmark, no page), medians");
  for (const [size, times] of floors) console.log(`  ${String(size).padStart(6)} songs: ${median(times).toFixed(0)} ms`);
  console.log(`\nmedians of ${runs} runs; scrolling ${scrollStep} px a frame from top to bottom; memory 1 s after the scroll`);
  console.log("subject, songs                  data ms  painted ms  render ms  frames  frame mean  frame p95  web RSS MiB  PSS sum MiB  RSS sum MiB  viewport");
  for (const [name, s] of summaries) {
    const cells = [
      s.dataMs.toFixed(0).padStart(7),
      s.paintedMs.toFixed(0).padStart(10),
      s.renderMs.toFixed(0).padStart(9),
      String(s.frames).padStart(6),
      s.frameMeanMs.toFixed(1).padStart(10),
      s.frameP95Ms.toFixed(1).padStart(9),
      mib(s.webRssKiB).padStart(11),
      mib(s.pssKiB).padStart(11),
      mib(s.rssKiB).padStart(11),
      s.viewport.padStart(9),
    ];
    console.log(`${name.padEnd(30)} ${cells.join("  ")}`);
  }
  const ratio = (a: string, b: string, field: keyof Omit<Summary, "viewport">) => {
    const x = summaries.get(a)?.[field];
    const y = summaries.get(b)?.[field];
    return x && y ? `${(x / y).toFixed(2)}x` : "n/a";
  };
  const large = "tarvello, 10000";
  const small = "tarvello, 100";
  console.log("\nratios");
  console.log(`  10,000 / 100 songs, navigation to painted:       ${ratio(large, small, "paintedMs")}   (aim: at most 2x)`);
  console.log(`  10,000 / 100 songs, data fetched and checked:    ${ratio(large, small, "dataMs")}`);
  const floorRatio = median(floors.get(10_000)!) / median(floors.get(100)!);
  console.log(`  10,000 / 100 songs, the service's answer alone:  ${floorRatio.toFixed(2)}x`);
  console.log(`  10,000 / 100 songs, rendered after the data:     ${ratio(large, small, "renderMs")}`);
  console.log(`  10,000 / 100 songs, scroll frame mean:           ${ratio(large, small, "frameMeanMs")}   (aim: at most 2x)`);
  console.log(`  10,000 / 100 songs, scroll frame p95:            ${ratio(large, small, "frameP95Ms")}   (aim: at most 2x)`);
  console.log(`  10,000 / 100 songs, web process RSS:             ${ratio(large, small, "webRssKiB")}`);
  console.log(`  1,000 songs, scroll frame p95, tarvello / Chromium --app:      ${ratio("tarvello, 1000", "Chromium --app, 1000", "frameP95Ms")}   (aim: at most 1.0x)`);
  console.log(`  1,000 songs, scroll frame p95, tarvello / with compositing:    ${ratio("tarvello, 1000", "tarvello, compositing, 1000", "frameP95Ms")}`);
  console.log(`  1,000 songs, PSS after the scroll, tarvello / Chromium --app:  ${ratio("tarvello, 1000", "Chromium --app, 1000", "pssKiB")}`);
  console.log(`  1,000 songs, PSS after the scroll, tarvello / with compositing: ${ratio("tarvello, 1000", "tarvello, compositing, 1000", "pssKiB")}`);
}

async function main(): Promise<void> {
  const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 3;
  const scratch = await mkdtemp(path.join(os.tmpdir(), "tarvello-bench-lists-"));
  const pageDir = path.join(scratch, "page-api");
  const environment = await startE2eEnvironment();
  const serviceUrl = environment.service.url.replace(/\/$/, "");
  const server = await serveStatic(pageDir, serviceUrl);
  try {
    // The client's page is a test build (the benchmark reads its query cache); Chromium's is
    // built the same way, its API calls sent to the server, which passes them to the service.
    buildPage(pageDir, serviceUrl, { VITE_TEST_API_BASE: "/__api", VITE_TARVELLO_TEST_HOOKS: "1" });
    const bridge = await signedInBridge(serviceUrl);
    const playlists = new Map<Size, string>();
    for (const size of sizes) playlists.set(size, await makePlaylist(serviceUrl, size));
    const token = await listenerToken(serviceUrl);
    const floors = new Map<Size, number[]>(sizes.map((size) => [size, []]));
    const samples = new Map<string, Sample[]>();
    const add = (subject: Subject, size: Size, run: number, sample: Sample) => {
      const name = `${subject}, ${size}`;
      samples.set(name, [...(samples.get(name) ?? []), sample]);
      console.log(
        `run ${run} ${name}: data ${sample.dataMs.toFixed(0)} ms, painted ${sample.paintedMs.toFixed(0)} ms, ` +
          `${sample.intervals.length} frames, mean ${mean(sample.intervals).toFixed(1)} ms, p95 ${p95(sample.intervals).toFixed(1)} ms, ` +
          `web RSS ${mib(webProcessRssKiB(sample.memory))} MiB, PSS ${mib(sample.memory.pssKiB)} MiB`,
      );
    };
    // Interleaved, so that a slow moment of the machine hits every subject alike.
    for (let run = 1; run <= runs; run++) {
      for (const size of sizes) {
        floors.get(size)!.push(await serviceAnswerMs(serviceUrl, token, playlists.get(size)!));
        add("tarvello", size, run, await measureClient(environment, {}, playlists.get(size)!, size));
      }
      add("tarvello, compositing", 1_000, run, await measureClient(environment, withCompositing, playlists.get(1_000)!, 1_000));
      const viewport = samples.get("tarvello, 1000")!.at(-1)!.viewport;
      add("Chromium --app", 1_000, run, await measureChromium(environment.display.name, server.url, bridge, playlists.get(1_000)!, 1_000, viewport));
    }
    report(samples, floors, runs);
  } finally {
    await server.close();
    await environment.stop();
    await rm(scratch, { recursive: true, force: true });
  }
}

await main();
