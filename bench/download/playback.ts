// The measurement behind how a stored song is played: a 10 MB song (a) read through the asset
// protocol into a blob: URL, against (b) streamed to the audio element from a loopback HTTP
// origin (the test service stands in for such an origin; it serves the same bytes). Each
// variant runs in a fresh client: time to first sound and the growth of the client's whole
// process tree (host, web and network processes) 3 s into playback.
import { readdirSync, readFileSync } from "node:fs";
import { startE2eEnvironment, type E2eEnvironment } from "../../tests/e2e/harness/index.ts";
import { median } from "../stats.ts";

const rounds = process.argv.includes("--runs") ? Number(process.argv[process.argv.indexOf("--runs") + 1]) : 3;
// 10 MB of 16-bit mono at 22,050 Hz.
const song = "http://127.0.0.1:47831/offline/song/measure.wav?durationMs=227000&piece=1048576";

function treeRssKiB(root: number): number {
  const parents = new Map<number, number>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(pid, Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const inTree = (pid: number): boolean => pid === root || (parents.has(pid) && pid > 1 && inTree(parents.get(pid)!));
  let total = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      total += Number(readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m)?.[1] ?? 0);
    } catch {}
  }
  return total;
}

const source = {
  blob: `
    const folder = await ipc.invoke("offline_directory");
    const asset = "asset://localhost/" + encodeURIComponent(folder + "/" + file.fileName);
    return URL.createObjectURL(await (await fetch(asset)).blob());`,
  loopback: `return ${JSON.stringify(song)};`,
};

async function measure(environment: E2eEnvironment, variant: keyof typeof source) {
  const client = await environment.launchClient();
  try {
    await client.evalInPage(`window.__song = await window.__TARVELLO_IPC__.invoke("offline_download", { trackId: "m", url: ${JSON.stringify(song)} }); return null;`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const before = treeRssKiB(client.pid);
    const firstSoundMs = (await client.evalInPage(`
      const ipc = window.__TARVELLO_IPC__;
      const file = window.__song;
      const started = performance.now();
      const url = await (async () => { ${source[variant]} })();
      const audio = new Audio(url);
      window.__audio = audio;
      await audio.play();
      while (audio.currentTime === 0) await new Promise((resolve) => setTimeout(resolve, 5));
      return performance.now() - started;`)) as number;
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const growthMiB = (treeRssKiB(client.pid) - before) / 1024;
    await client.evalInPage(`window.__audio.pause(); return null;`);
    return { firstSoundMs, growthMiB };
  } finally {
    await client.stop();
  }
}

const environment = await startE2eEnvironment();
try {
  const results: Record<string, { firstSoundMs: number; growthMiB: number }[]> = { blob: [], loopback: [] };
  for (let round = 1; round <= rounds; round++) {
    for (const variant of ["blob", "loopback"] as const) {
      let result;
      try {
        result = await measure(environment, variant);
      } catch (error) {
        console.log(`round ${round} ${variant}: failed: ${String(error)}`);
        continue;
      }
      results[variant].push(result);
      console.log(`round ${round} ${variant}: first sound ${result.firstSoundMs.toFixed(0)} ms, tree RSS +${result.growthMiB.toFixed(1)} MiB`);
    }
  }
  for (const [variant, list] of Object.entries(results)) {
    if (list.length === 0) continue;
    console.log(`${variant}: median first sound ${median(list.map((r) => r.firstSoundMs)).toFixed(0)} ms, median tree RSS growth ${median(list.map((r) => r.growthMiB)).toFixed(1)} MiB`);
  }
} finally {
  await environment.stop();
}
