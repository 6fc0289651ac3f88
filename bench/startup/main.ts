// Start-up and memory benchmark: time from process start to the page's first call to its
// host, and the memory of the whole process tree (PSS with RSS beside it, per process and
// summed) at the sign-in screen and at the home screen signed in, for the client, for a bare
// compiled WebKitGTK window on the same page (the floor) and for Chromium in app mode (what a
// Chromium-based client costs). Run by hand; see README.md.
import { execFileSync } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import type { TarvelloClient } from "../../tests/e2e/harness/client.ts";
import { startE2eEnvironment, type E2eEnvironment } from "../../tests/e2e/harness/index.ts";
import { delay, startProcess, waitForLine, type Managed } from "../../tests/e2e/harness/processes.ts";
import { serveStatic } from "../../web/test/browser/static-server.ts";
import { chromiumStartupMark, devToolsPage, startChromium } from "./chromium.ts";
import { byRole, treeMemory, type TreeMemory } from "./memory.ts";
import { buildPage, homeReady, hostSignIn, measureProgram, pageState, repoRoot, signedInBridge, startupLimitMs, until } from "./subjects.ts";
import { median } from "../stats.ts";

const settleMs = 3000;
// The client turns accelerated compositing off; test builds can leave it to the engine.
const withCompositing = { TARVELLO_TEST_COMPOSITING: "1" };
// The client keeps GL out of its own process; test builds can let the engine load it there.
const withGlInUi = { TARVELLO_TEST_UI_GL: "1" };

type Subject =
  | "tarvello"
  | "tarvello, started signed in"
  | "tarvello, GL in UI"
  | "tarvello, compositing"
  | "tarvello, baseline"
  | "bare WebKitGTK"
  | "Chromium --app";
type Moment = "sign-in" | "home";

interface Sample {
  startupMs?: number;
  memory: TreeMemory;
  /** 95th percentile of the frame intervals while the screen scrolls (home only). */
  frameP95Ms?: number;
}

type Samples = Map<string, Sample[]>;
const key = (moment: Moment, subject: Subject) => `${moment}|${subject}`;

async function settled(pid: number): Promise<TreeMemory> {
  // "Once loaded": give the page and the engine's lazily started processes time to settle.
  await delay(settleMs);
  const memory = treeMemory(pid);
  if (process.env.BENCH_SMAPS_DIR) {
    const { readFileSync, writeFileSync } = await import("node:fs");
    for (const p of memory.perProcess) writeFileSync(`${process.env.BENCH_SMAPS_DIR}/${Date.now()}-${p.role.replace(/\W+/g, "_")}.smaps`, readFileSync(`/proc/${p.pid}/smaps`));
  }
  return memory;
}

// Scrolls the screen's largest scrolling box down and up, one step a frame, for 3 s and
// answers the 95th percentile of the intervals between animation frames.
const scrollFrames = `(async () => {
  const scrollers = [...document.querySelectorAll("*")].filter(
    (el) => el.scrollHeight - el.clientHeight > 100 && /(auto|scroll)/.test(getComputedStyle(el).overflowY),
  );
  scrollers.sort((a, b) => b.scrollHeight - b.clientHeight - (a.scrollHeight - a.clientHeight));
  const box = scrollers[0] ?? document.scrollingElement;
  const intervals = [];
  let last = performance.now();
  const end = last + 3000;
  let step = 40;
  while (performance.now() < end) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const now = performance.now();
    intervals.push(now - last);
    last = now;
    if (box.scrollTop >= box.scrollHeight - box.clientHeight - 1) step = -40;
    else if (box.scrollTop <= 0) step = 40;
    box.scrollTop += step;
  }
  intervals.sort((a, b) => a - b);
  return intervals[Math.floor(intervals.length * 0.95)];
})()`;



// Appended to the fake bridge in the bare window: tells the program once the home screen is up.
const bareReadySignal = `(() => {
  const poll = setInterval(() => {
    if (!${homeReady}) return;
    clearInterval(poll);
    window.webkit.messageHandlers.bench.postMessage(JSON.stringify({ ready: true }));
  }, 100);
})();`;

// The client from its start to the sign-in screen, signed in there and shown the home screen;
// with `again`, also started anew with the session it keeps and measured at home once more
// (every start after the first). `bin` runs another build in its place.
async function measureClient(environment: E2eEnvironment, env: NodeJS.ProcessEnv, { again = false, bin }: { again?: boolean; bin?: string } = {}): Promise<Sample[]> {
  const ownBin = process.env.TARVELLO_BIN;
  if (bin) process.env.TARVELLO_BIN = bin;
  const client: TarvelloClient = await environment.launchClient([], { keyring: true, env }).finally(() => {
    process.env.TARVELLO_BIN = ownBin;
  });
  try {
    let mark: unknown = null;
    await until("the client's start-up mark", async () => {
      mark = await client.evalInPage("return window.__tarvelloStartupMark ?? null");
      return typeof mark === "number";
    });
    const signIn = { startupMs: (mark as number) - client.startedAt, memory: await settled(client.pid) };
    if ((await client.evalInPage(hostSignIn)) !== true) throw new Error("the test service refused the sign-in");
    await until("the client's home screen", () => client.evalInPage(`return ${homeReady};`), () => client.evalInPage(`return ${pageState};`));
    const memory = await settled(client.pid);
    const samples: Sample[] = [signIn, { memory, frameP95Ms: (await client.evalInPage(`return await ${scrollFrames};`)) as number }];
    if (again) {
      await client.relaunch();
      await until("the client's home screen on a start signed in", () => client.evalInPage(`return ${homeReady};`), () => client.evalInPage(`return ${pageState};`));
      samples.push({ memory: await settled(client.pid) });
    }
    return samples;
  } finally {
    await client.stop();
  }
}

function measureBareWebKit(display: string, program: string, pageDir: string): Promise<Sample> {
  return measureProgram(
    display,
    // The same engine settings as the client: accelerated compositing off.
    (env) => startProcess("bare WebKitGTK", program, ["--no-compositing", pageDir], { env }),
    async (running, _root, startedAt) => {
      const mark = Number((await waitForLine(running, /^first-call \d+/, startupLimitMs)).split(" ")[1]);
      return { startupMs: mark - startedAt, memory: await settled(running.child.pid ?? 0) };
    },
  );
}

// The floor at home: the bare window on the page that Chromium shows, with the same fake
// bridge, which also tells the program when the home screen is up.
function measureBareWebKitHome(display: string, program: string, url: string, script: string): Promise<Sample> {
  return measureProgram(
    display,
    (env) => startProcess("bare WebKitGTK", program, ["--no-compositing", "--bridge", script, url], { env }),
    async (running) => {
      await waitForLine(running, /^ready$/, startupLimitMs);
      return { memory: await settled(running.child.pid ?? 0) };
    },
  );
}

function measureChromiumSignIn(display: string, url: string): Promise<Sample> {
  return measureProgram(
    display,
    (env, root) => startChromium(url, path.join(root, "chromium"), env),
    async (running, root, startedAt) => {
      const mark = await chromiumStartupMark(path.join(root, "chromium"), url, startupLimitMs);
      return { startupMs: mark - startedAt, memory: await settled(running.child.pid ?? 0) };
    },
  );
}

// Chromium has no host: a fake bridge answers the session commands for the test user (as in
// the browser tests), and the page's API calls go through the static server to the service.
function measureChromiumHome(display: string, serverUrl: string, bridge: string): Promise<Sample> {
  return measureProgram(
    display,
    // Chromium opens the page without its bridge first; the navigation below starts it over
    // with the bridge in place.
    (env, root) => startChromium(`${serverUrl}/`, path.join(root, "chromium"), env),
    async (running, root) => {
      const page = await devToolsPage(path.join(root, "chromium"), serverUrl, startupLimitMs);
      try {
        await page.send("Page.enable");
        await page.send("Page.addScriptToEvaluateOnNewDocument", { source: bridge });
        await page.send("Page.navigate", { url: `${serverUrl}/home` });
        await until("Chromium's home screen", () => page.evaluate(homeReady), () => page.evaluate(pageState));
        const memory = await settled(running.child.pid ?? 0);
        return { memory, frameP95Ms: (await page.evaluate(scrollFrames)) as number };
      } finally {
        page.close();
      }
    },
  );
}


function compileBareWebKit(outDir: string): string {
  const program = path.join(outDir, "bare_webkit");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1"], { encoding: "utf8" }).trim().split(/\s+/);
  execFileSync(process.env.CC ?? "cc", ["-O2", path.join(repoRoot, "bench/startup/bare_webkit.c"), "-o", program, ...flags], { stdio: "inherit" });
  return program;
}

const mib = (kib: number) => (kib / 1024).toFixed(1);

function report(samples: Samples, runs: number): void {
  console.log(`\nmedians of ${runs} runs; memory ${settleMs / 1000} s after the moment is reached`);
  const summaries = new Map<string, { startupMs: number; rssKiB: number; pssKiB: number; processes: number; frameP95Ms: number }>();
  for (const [name, list] of samples) {
    summaries.set(name, {
      startupMs: list[0].startupMs === undefined ? NaN : median(list.map((s) => s.startupMs!)),
      rssKiB: median(list.map((s) => s.memory.rssKiB)),
      pssKiB: median(list.map((s) => s.memory.pssKiB)),
      processes: median(list.map((s) => s.memory.processes)),
      frameP95Ms: list[0].frameP95Ms === undefined ? NaN : median(list.map((s) => s.frameP95Ms!)),
    });
  }
  for (const moment of ["sign-in", "home"] as Moment[]) {
    console.log(`\n${moment === "sign-in" ? "sign-in screen" : "home screen, signed in against the test service"}`);
    console.log("subject                      start-up to first call   PSS sum (MiB)   RSS sum (MiB)   processes   scroll frame p95");
    for (const [name, s] of summaries) {
      const [of, subject] = name.split("|");
      if (of !== moment) continue;
      const startup = Number.isNaN(s.startupMs) ? "" : `${s.startupMs.toFixed(0)} ms`;
      console.log(`${subject.padEnd(28)} ${startup.padStart(22)}   ${mib(s.pssKiB).padStart(13)}   ${mib(s.rssKiB).padStart(13)}   ${String(s.processes).padStart(9)}   ${Number.isNaN(s.frameP95Ms) ? "" : `${s.frameP95Ms.toFixed(1)} ms`}`);
      // Per process role: medians over the runs of each role's sum.
      const roles = new Set(samples.get(name)!.flatMap((sample) => [...byRole(sample.memory).keys()]));
      for (const role of roles) {
        const per = samples.get(name)!.map((sample) => byRole(sample.memory).get(role) ?? { rssKiB: 0, pssKiB: 0, count: 0 });
        console.log(`    ${role.padEnd(52)} ${mib(median(per.map((p) => p.pssKiB))).padStart(13)}   ${mib(median(per.map((p) => p.rssKiB))).padStart(13)}   ${String(median(per.map((p) => p.count))).padStart(9)}`);
      }
    }
  }
  const ratio = (moment: Moment, a: Subject, b: Subject, field: "startupMs" | "pssKiB" | "rssKiB" | "frameP95Ms") => {
    const x = summaries.get(key(moment, a))?.[field];
    const y = summaries.get(key(moment, b))?.[field];
    return x && y ? `${(x / y).toFixed(2)}x` : "n/a";
  };
  // Each ratio of the client to a reference, with its aim; the lever rows set one of the
  // client's choices against the engine's default in the same run.
  const rows: [string, Moment, Subject, Subject, "startupMs" | "pssKiB" | "rssKiB" | "frameP95Ms", string][] = [
    ["start-up, tarvello / bare WebKitGTK", "sign-in", "tarvello", "bare WebKitGTK", "startupMs", "aim: at most 1.05x"],
    ["start-up, tarvello / Chromium --app", "sign-in", "tarvello", "Chromium --app", "startupMs", "aim: at most 0.80x"],
    ["PSS at sign-in, tarvello / bare WebKitGTK", "sign-in", "tarvello", "bare WebKitGTK", "pssKiB", "aim: at most 1.05x"],
    ["PSS at sign-in, tarvello / Chromium --app", "sign-in", "tarvello", "Chromium --app", "pssKiB", ""],
    ["PSS at home, tarvello / bare WebKitGTK", "home", "tarvello", "bare WebKitGTK", "pssKiB", "aim: at most 1.10x"],
    ["PSS at home, tarvello / Chromium --app", "home", "tarvello", "Chromium --app", "pssKiB", "aim: at most 0.60x"],
    ["PSS at home, bare WebKitGTK / Chromium --app", "home", "bare WebKitGTK", "Chromium --app", "pssKiB", "the engine's own floor"],
    ["PSS at home, tarvello started signed in / bare", "home", "tarvello, started signed in", "bare WebKitGTK", "pssKiB", "aim: at most 1.10x"],
    ["PSS at home, tarvello started signed in / Chromium", "home", "tarvello, started signed in", "Chromium --app", "pssKiB", "aim: at most 0.60x"],
    ["RSS at home, tarvello / Chromium --app", "home", "tarvello", "Chromium --app", "rssKiB", ""],
    ["scroll frame p95 at home, tarvello / Chromium", "home", "tarvello", "Chromium --app", "frameP95Ms", "aim: at most 1.0x"],
    ["PSS at sign-in, tarvello / GL in UI", "sign-in", "tarvello", "tarvello, GL in UI", "pssKiB", "a gain is below 1"],
    ["PSS at home, tarvello / GL in UI", "home", "tarvello", "tarvello, GL in UI", "pssKiB", "a gain is below 1"],
    ["start-up, tarvello / GL in UI", "sign-in", "tarvello", "tarvello, GL in UI", "startupMs", ""],
    ["PSS at sign-in, tarvello / baseline", "sign-in", "tarvello", "tarvello, baseline", "pssKiB", "a gain is below 1"],
    ["PSS at home, tarvello / baseline", "home", "tarvello", "tarvello, baseline", "pssKiB", "a gain is below 1"],
    ["start-up, tarvello / baseline", "sign-in", "tarvello", "tarvello, baseline", "startupMs", ""],
    ["PSS at home, tarvello / with compositing", "home", "tarvello", "tarvello, compositing", "pssKiB", ""],
    ["scroll frame p95, tarvello / with compositing", "home", "tarvello", "tarvello, compositing", "frameP95Ms", ""],
    ["start-up, tarvello / with compositing", "sign-in", "tarvello", "tarvello, compositing", "startupMs", ""],
  ];
  console.log("\nratios");
  for (const [label, moment, a, b, field, note] of rows) {
    const figure = ratio(moment, a, b, field);
    console.log(`  ${`${label}:`.padEnd(52)} ${figure.padStart(6)}${note ? `   (${note})` : ""}`);
  }
}

async function main(): Promise<void> {
  const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 3;
  // Another build of the client (an earlier commit, say) measured beside this one.
  const baseline = process.env.TARVELLO_BASELINE_BIN ? path.resolve(process.env.TARVELLO_BASELINE_BIN) : undefined;
  const scratch = await mkdtemp(path.join(os.tmpdir(), "tarvello-bench-startup-"));
  const pageDir = path.join(scratch, "page");
  const homePageDir = path.join(scratch, "page-api");
  const environment = await startE2eEnvironment();
  const serviceUrl = environment.service.url.replace(/\/$/, "");
  const server = await serveStatic(pageDir);
  const homeServer = await serveStatic(homePageDir, serviceUrl);
  try {
    buildPage(pageDir, serviceUrl);
    // Chromium cannot fetch the host's "api" scheme: its page sends API calls to the server.
    buildPage(homePageDir, serviceUrl, { VITE_TEST_API_BASE: "/__api" });
    const bare = compileBareWebKit(scratch);
    const bridge = await signedInBridge(serviceUrl);
    const bareBridge = path.join(scratch, "bare-bridge.js");
    await writeFile(bareBridge, `${bridge}\n${bareReadySignal}`);
    const display = environment.display.name;
    const samples: Samples = new Map();
    const add = (moment: Moment, subject: Subject, run: number, sample: Sample) => {
      samples.set(key(moment, subject), [...(samples.get(key(moment, subject)) ?? []), sample]);
      const startup = sample.startupMs === undefined ? "" : `${sample.startupMs} ms, `;
      const frames = sample.frameP95Ms === undefined ? "" : `, scroll frame p95 ${sample.frameP95Ms.toFixed(1)} ms`;
      console.log(`run ${run} ${moment} ${subject}: ${startup}PSS ${mib(sample.memory.pssKiB)} MiB, RSS ${mib(sample.memory.rssKiB)} MiB, ${sample.memory.processes} processes${frames}`);
    };
    // Interleaved, so that a slow moment of the machine hits every subject alike.
    for (let run = 1; run <= runs; run++) {
      const [signIn, home, homeAgain] = await measureClient(environment, {}, { again: true });
      add("sign-in", "tarvello", run, signIn);
      add("home", "tarvello", run, home);
      add("home", "tarvello, started signed in", run, homeAgain);
      const others: [Subject, NodeJS.ProcessEnv, string | undefined][] = [
        ["tarvello, GL in UI", withGlInUi, undefined],
        ["tarvello, compositing", withCompositing, undefined],
      ];
      if (baseline) others.push(["tarvello, baseline", {}, baseline]);
      for (const [subject, env, bin] of others) {
        const [otherSignIn, otherHome] = await measureClient(environment, env, { bin });
        add("sign-in", subject, run, otherSignIn);
        add("home", subject, run, otherHome);
      }
      add("sign-in", "bare WebKitGTK", run, await measureBareWebKit(display, bare, pageDir));
      add("home", "bare WebKitGTK", run, await measureBareWebKitHome(display, bare, `${homeServer.url}/home`, bareBridge));
      add("sign-in", "Chromium --app", run, await measureChromiumSignIn(display, server.url + "/"));
      add("home", "Chromium --app", run, await measureChromiumHome(display, homeServer.url, bridge));
    }
    report(samples, runs);
  } finally {
    await server.close();
    await homeServer.close();
    await environment.stop();
    await rm(scratch, { recursive: true, force: true });
  }
}

await main();
