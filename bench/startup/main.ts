// Start-up benchmark: time from process start to the page's first call to its host, and
// the resident memory of the whole process tree once loaded, for the client, for a bare
// WebKitGTK window on the same page (the floor) and for Chromium in app mode (what a
// Chromium-based client costs). Run by hand; see README.md.
import { execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startPrivateSession } from "../../tests/e2e/harness/client.ts";
import { startE2eEnvironment, type E2eEnvironment } from "../../tests/e2e/harness/index.ts";
import { delay, startProcess, waitForLine, type Managed } from "../../tests/e2e/harness/processes.ts";
import { serveStatic } from "../../web/test/browser/static-server.ts";
import { chromiumStartupMark, startChromium } from "./chromium.ts";
import { treeMemory, type TreeMemory } from "./memory.ts";

const repoRoot = fileURLToPath(new URL("../..", import.meta.url));
const settleMs = 3000;
const startupLimitMs = 60_000;

interface Sample {
  startupMs: number;
  memory: TreeMemory;
}

type Subject = "tarvello" | "bare WebKitGTK" | "Chromium --app";

async function measureAfter(startedAt: number, mark: number, pid: number): Promise<Sample> {
  // "Once loaded": give the page and the engine's lazily started processes time to settle.
  await delay(settleMs);
  return { startupMs: mark - startedAt, memory: treeMemory(pid) };
}

async function measureClient(environment: E2eEnvironment): Promise<Sample> {
  const client = await environment.launchClient();
  try {
    const deadline = Date.now() + startupLimitMs;
    for (;;) {
      const mark = await client.evalInPage("return window.__tarvelloStartupMark ?? null");
      if (typeof mark === "number") return await measureAfter(client.startedAt, mark, client.pid);
      if (Date.now() > deadline) throw new Error("the client's page never set its start-up mark");
      await delay(20);
    }
  } finally {
    await client.stop();
  }
}

async function measureProgram(display: string, start: (env: NodeJS.ProcessEnv, root: string) => Managed, mark: (program: Managed, root: string) => Promise<number>): Promise<Sample> {
  const session = await startPrivateSession(display);
  let program: Managed | undefined;
  try {
    const startedAt = Date.now();
    const running = start(session.env, session.root);
    program = running;
    const reached = await mark(running, session.root).catch((error: Error) => {
      throw new Error(`${error.message}\n${running.name} output:\n${running.output()}`);
    });
    return await measureAfter(startedAt, reached, running.child.pid ?? 0);
  } finally {
    await program?.stop();
    await session.stop();
  }
}

function measureBareWebKit(display: string, pageDir: string): Promise<Sample> {
  return measureProgram(
    display,
    (env) => startProcess("bare WebKitGTK", "/usr/bin/python3", [path.join(repoRoot, "bench/startup/bare_webkit.py"), pageDir], { env }),
    async (program) => Number((await waitForLine(program, /^first-call \d+/, startupLimitMs)).split(" ")[1]),
  );
}

function measureChromium(display: string, url: string): Promise<Sample> {
  return measureProgram(
    display,
    (env, root) => startChromium(url, path.join(root, "chromium"), env),
    (_program, root) => chromiumStartupMark(path.join(root, "chromium"), url, startupLimitMs),
  );
}

function buildPage(outDir: string, serviceOrigin: string): void {
  const wsOrigin = serviceOrigin.replace(/^http/, "ws");
  execFileSync("npm", ["run", "build", "--", "--outDir", outDir], {
    cwd: path.join(repoRoot, "web"),
    stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env, VITE_SERVICE_ORIGIN: serviceOrigin, VITE_WS_ORIGIN: wsOrigin, VITE_MEDIA_HOST: serviceOrigin },
  });
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function report(samples: Map<Subject, Sample[]>): void {
  const mib = (kib: number) => (kib / 1024).toFixed(1);
  const summary = new Map(
    [...samples].map(([subject, list]) => [
      subject,
      {
        startupMs: median(list.map((s) => s.startupMs)),
        rssKiB: median(list.map((s) => s.memory.rssKiB)),
        pssKiB: median(list.map((s) => s.memory.pssKiB)),
        processes: median(list.map((s) => s.memory.processes)),
      },
    ]),
  );
  console.log(`\nmedian of ${samples.get("tarvello")?.length ?? 0} runs, memory ${settleMs / 1000} s after the first call`);
  console.log("subject            start-up to first call   RSS sum (MiB)   PSS sum (MiB)   processes");
  for (const [subject, s] of summary) {
    console.log(
      `${subject.padEnd(18)} ${`${s.startupMs.toFixed(0)} ms`.padStart(22)}   ${mib(s.rssKiB).padStart(13)}   ${mib(s.pssKiB).padStart(13)}   ${String(s.processes).padStart(9)}`,
    );
  }
  const ours = summary.get("tarvello")!;
  for (const reference of ["bare WebKitGTK", "Chromium --app"] as const) {
    const other = summary.get(reference)!;
    console.log(
      `tarvello / ${reference}: start-up ${(ours.startupMs / other.startupMs).toFixed(2)}x, ` +
        `RSS ${(ours.rssKiB / other.rssKiB).toFixed(2)}x, PSS ${(ours.pssKiB / other.pssKiB).toFixed(2)}x`,
    );
  }
}

async function main(): Promise<void> {
  const runs = Number(process.argv[process.argv.indexOf("--runs") + 1]) || 3;
  const pageDir = await mkdtemp(path.join(os.tmpdir(), "tarvello-bench-page-"));
  const environment = await startE2eEnvironment();
  const server = await serveStatic(pageDir);
  try {
    buildPage(pageDir, environment.service.url.replace(/\/$/, ""));
    const samples = new Map<Subject, Sample[]>([
      ["tarvello", []],
      ["bare WebKitGTK", []],
      ["Chromium --app", []],
    ]);
    // Interleaved, so that a slow moment of the machine hits every subject alike.
    for (let run = 1; run <= runs; run++) {
      const measured: [Subject, Sample][] = [
        ["tarvello", await measureClient(environment)],
        ["bare WebKitGTK", await measureBareWebKit(environment.display.name, pageDir)],
        ["Chromium --app", await measureChromium(environment.display.name, server.url + "/")],
      ];
      for (const [subject, sample] of measured) {
        samples.get(subject)!.push(sample);
        console.log(
          `run ${run} ${subject}: ${sample.startupMs} ms, RSS ${(sample.memory.rssKiB / 1024).toFixed(1)} MiB, ` +
            `PSS ${(sample.memory.pssKiB / 1024).toFixed(1)} MiB, ${sample.memory.processes} processes`,
        );
      }
    }
    report(samples);
  } finally {
    await server.close();
    await environment.stop();
    await rm(pageDir, { recursive: true, force: true });
  }
}

await main();
