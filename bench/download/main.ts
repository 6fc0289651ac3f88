// offline_download of a large song from the loopback test service against `curl -o` of the
// same URL followed by a sync of its file, in one run: throughput ratio and the host process's
// peak resident-memory growth.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { startE2eEnvironment, type TarvelloClient } from "../../tests/e2e/harness/index.ts";
import { median } from "../stats.ts";

const megabytes = Number(process.env.BENCH_MB ?? 200);
const runs = process.argv.includes("--runs") ? Number(process.argv[process.argv.indexOf("--runs") + 1]) : 3;
const bytes = megabytes * 1_000_000;
const url = `http://127.0.0.1:47831/offline/song/bench?bytes=${bytes}&piece=1048576`;

function rssKiB(pid: number): number {
  const match = readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m);
  return match ? Number(match[1]) : 0;
}

async function hostDownload(client: TarvelloClient, run: number): Promise<{ seconds: number; growthMiB: number }> {
  const before = rssKiB(client.pid);
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, rssKiB(client.pid))), 10);
  try {
    const seconds = (await client.evalInPage(`
      const started = performance.now();
      const file = await window.__TARVELLO_IPC__.invoke("offline_download", { trackId: "bench-${run}", url: ${JSON.stringify(url)} });
      if (file.bytes !== ${bytes}) throw new Error("stored " + file.bytes + " bytes");
      const seconds = (performance.now() - started) / 1000;
      await window.__TARVELLO_IPC__.invoke("offline_remove", { fileName: file.fileName });
      return seconds;`)) as number;
    return { seconds, growthMiB: (peak - before) / 1024 };
  } finally {
    clearInterval(sampler);
  }
}

async function curlDownload(folder: string): Promise<number> {
  const target = path.join(folder, "curl.out");
  const started = performance.now();
  const status = await new Promise<number | null>((resolve) => {
    spawn("curl", ["-sS", "-o", target, url], { stdio: "inherit" }).on("exit", resolve);
  });
  if (status !== 0) throw new Error(`curl exited with ${status}`);
  // The honest floor for a download that must survive a crash: the file on the disk.
  const synced = await new Promise<number | null>((resolve) => {
    spawn("sync", [target], { stdio: "inherit" }).on("exit", resolve);
  });
  if (synced !== 0) throw new Error(`sync exited with ${synced}`);
  const seconds = (performance.now() - started) / 1000;
  await rm(target, { force: true });
  return seconds;
}

const environment = await startE2eEnvironment();
const scratch = await mkdtemp(path.join(os.tmpdir(), "tarvello-bench-download-"));
try {
  const client = await environment.launchClient();
  await curlDownload(scratch); // warms the service's generator and the page cache
  const ratios: number[] = [];
  const growths: number[] = [];
  for (let run = 1; run <= runs; run++) {
    const host = await hostDownload(client, run);
    const curl = await curlDownload(scratch);
    const ratio = curl / host.seconds;
    ratios.push(ratio);
    growths.push(host.growthMiB);
    console.log(
      `run ${run}: host ${(megabytes / host.seconds).toFixed(0)} MB/s (${host.seconds.toFixed(2)} s), ` +
        `curl + sync ${(megabytes / curl).toFixed(0)} MB/s (${curl.toFixed(2)} s), ratio ${ratio.toFixed(2)}x, ` +
        `host RSS growth ${host.growthMiB.toFixed(1)} MiB`,
    );
  }
  console.log(`\n${megabytes} MB song, ${runs} runs, medians:`);
  console.log(`  throughput, host / curl -o + sync: ${median(ratios).toFixed(2)}x   (aim: at least 0.90x)`);
  console.log(`  host peak RSS growth:       ${median(growths).toFixed(1)} MiB (aim: under 32 MiB)`);
} finally {
  await environment.stop();
  await rm(scratch, { recursive: true, force: true });
}
