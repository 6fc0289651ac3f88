// Resident memory of the client's whole process tree (host, web and network processes) over a
// 50-song queue played through the real audio provider: every other song is stored (played
// from its file through a blob: URL), the rest streamed from the test service, and each is
// skipped after 1 s of sound. PSS, RSS and private dirty memory are printed after songs 5 and
// 50; the growth between them is what a long listening session leaks. Several runs
// (BENCH_RUNS) count how many stay under the aim; BENCH_BASELINE_BIN names a second build,
// run in turn with TARVELLO_BIN, for a before/after in one sitting. Run by hand; see README.md.
import { toneSong } from "../../tests/e2e/harness/audio.ts";
import { inPage, reloadPage, startE2eEnvironment, untilInPage } from "../../tests/e2e/harness/index.ts";
import { delay } from "../../tests/e2e/harness/processes.ts";
import { treeMemory, type TreeMemory } from "../startup/memory.ts";
import { median } from "../stats.ts";

const songs = Number(process.env.BENCH_SONGS ?? 50);
const runs = Number(process.env.BENCH_RUNS ?? 1);
/** The test service's tone songs. */
const catalogue = 50;
const firstMeasured = 5;
const playMs = 1000;
/** Stored copies last longer than the service's tones, so that a copy kept after its song shows. */
const storedMs = 30_000;
const indexKey = "tarvello:offline:v1";
/** Growth of private dirty memory over the measured songs, and how many runs must stay under it. */
const aimMiB = 16;
const aimShare = 0.9;

const stored = (n: number) => n % 2 === 0;
const song = (n: number) => (stored(n) ? { ...toneSong(n), durationMs: storedMs } : toneSong(n));

const mib = (kib: number) => (kib / 1024).toFixed(1);
const line = (label: string, m: TreeMemory, blobs: number) =>
  `${label}: PSS ${mib(m.pssKiB)} MiB, RSS ${mib(m.rssKiB)} MiB, private dirty ${mib(m.privateDirtyKiB)} MiB, ${m.processes} processes, ${blobs} live blob: URLs`;

const stuckState = `
  const s = window.__tarvelloPlayer.getState();
  const e = window.__crossfadeEngine;
  const element = (a) => ({ src: a.src, paused: a.paused, readyState: a.readyState, networkState: a.networkState, error: a.error?.code ?? null, time: a.currentTime, duration: a.duration });
  return { nowPlaying: s.nowPlaying?.id, status: s.status, isPlaying: s.isPlaying, progress: s.progress, recovery: s.recovery, active: e.activeId,
    a: element(e.nodeA.audio), b: element(e.nodeB.audio), preloaded: e.preloadedUrl, pending: e.pendingPreloadUrl, changing: e.changing, context: e.ctx?.state ?? null };`;

interface Growth {
  pssKiB: number;
  rssKiB: number;
  privateDirtyKiB: number;
}

async function measure(label: string, env: NodeJS.ProcessEnv): Promise<Growth> {
  const environment = await startE2eEnvironment();
  try {
    const client = await environment.launchClient([], { keyring: true, env });
    await inPage(
      client,
      `await window.__TARVELLO_IPC__.invoke("auth_login", { email: "listener@tarvello.test", password: "Listener-Pass-2024" }); return null;`,
    );
    // The stored half: each song's file in the offline folder and its entry in the page's index.
    // A queue longer than the service's catalogue plays it again from its first song.
    const queue = Array.from({ length: songs }, (_, i) => song((i % catalogue) + 1));
    const tracks: Record<string, unknown> = {};
    for (const [i, track] of queue.slice(0, catalogue).entries()) {
      if (!stored(i + 1)) continue;
      const url = `${environment.service.url.replace(/\/$/, "")}/offline/song/${track.id}.wav?durationMs=${storedMs}&piece=1048576`;
      const file = await inPage<{ fileName: string; bytes: number }>(
        client,
        `return await window.__TARVELLO_IPC__.invoke("offline_download", { trackId: ${JSON.stringify(track.id)}, url: ${JSON.stringify(url)} });`,
      );
      tracks[track.id] = { track, state: "done", pins: ["track"], fileName: file.fileName, bytes: file.bytes, attempts: 0, error: null, addedAt: Date.now() };
    }
    const index = {
      version: 1,
      tracks,
      collections: {},
      settings: { wifiOnly: false, offlineMode: false, backupEnabled: false, backupLimit: 50 },
    };
    await inPage(client, `localStorage.setItem(${JSON.stringify(indexKey)}, ${JSON.stringify(JSON.stringify(index))}); return null;`);
    await reloadPage(client);
    await untilInPage(client, "!!(window.__tarvelloPlayer && window.__crossfadeEngine)", "the player store and the engine");
    // Counts the page's live blob: URLs, to tell a kept stored song from other growth.
    await inPage(
      client,
      `const live = new Set();
       const create = URL.createObjectURL.bind(URL);
       const revoke = URL.revokeObjectURL.bind(URL);
       URL.createObjectURL = (object) => { const url = create(object); live.add(url); return url; };
       URL.revokeObjectURL = (url) => { live.delete(url); revoke(url); };
       window.__liveBlobUrls = () => live.size;
       return null;`,
    );

    await inPage(
      client,
      `const queue = ${JSON.stringify(queue)};
       window.__tarvelloPlayer.getState().playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
       return null;`,
    );
    let first: TreeMemory | undefined;
    let middle: TreeMemory | undefined;
    for (const [i, track] of queue.entries()) {
      try {
        await untilInPage(client, `(() => { const s = window.__tarvelloPlayer.getState(); return s.nowPlaying?.id === ${JSON.stringify(track.id)} && s.status === "playing" && s.progress > 0; })()`, `song ${i + 1} to sound`);
      } catch (error) {
        // What the player and both elements stood at, to tell a stalled load from a lost change.
        console.log(JSON.stringify(await inPage(client, stuckState), null, 1));
        throw error;
      }
      await delay(playMs);
      if (i + 1 === firstMeasured) {
        first = treeMemory(client.pid);
        console.log(`${label} ${line(`after song ${firstMeasured}`, first, await inPage<number>(client, "return window.__liveBlobUrls();"))}`);
      }
      if (i + 1 === catalogue && songs > catalogue) {
        // A longer queue also shows the growth once the catalogue has played: a leak per song
        // keeps climbing, what the engine's heaps take to settle does not.
        middle = treeMemory(client.pid);
        console.log(`${label} ${line(`after song ${catalogue}`, middle, await inPage<number>(client, "return window.__liveBlobUrls();"))}`);
      }
      if (i + 1 === songs) break;
      await inPage(client, "window.__tarvelloPlayer.getState().next(); return null;");
    }
    const last = treeMemory(client.pid);
    console.log(`${label} ${line(`after song ${songs}`, last, await inPage<number>(client, "return window.__liveBlobUrls();"))}`);
    // Where the growth is: the host, the web process (page, media elements) or the network process (blobs, loads).
    for (const process of last.perProcess) {
      const before = first!.perProcess.find((p) => p.pid === process.pid);
      const growth = (field: "pssKiB" | "privateDirtyKiB") => (before ? `${mib(process[field] - before[field])} MiB` : "new");
      console.log(`  ${process.role} (${process.pid}): PSS ${mib(process.pssKiB)} MiB, growth ${growth("pssKiB")}; private dirty growth ${growth("privateDirtyKiB")}`);
    }
    const growth = {
      pssKiB: last.pssKiB - first!.pssKiB,
      rssKiB: last.rssKiB - first!.rssKiB,
      privateDirtyKiB: last.privateDirtyKiB - first!.privateDirtyKiB,
    };
    console.log(
      `${label} growth from song ${firstMeasured} to ${songs}: private dirty ${mib(growth.privateDirtyKiB)} MiB (aim: under ${aimMiB} MiB), ` +
        `RSS ${mib(growth.rssKiB)} MiB, PSS ${mib(growth.pssKiB)} MiB`,
    );
    if (middle) {
      console.log(
        `${label} growth from song ${catalogue} to ${songs}: private dirty ${mib(last.privateDirtyKiB - middle.privateDirtyKiB)} MiB, ` +
          `RSS ${mib(last.rssKiB - middle.rssKiB)} MiB, PSS ${mib(last.pssKiB - middle.pssKiB)} MiB`,
      );
    }
    return growth;
  } finally {
    await environment.stop();
  }
}

/** "NAME=value NAME=value" as an environment. */
const parseEnv = (text: string): NodeJS.ProcessEnv =>
  Object.fromEntries(text.split(/\s+/).filter(Boolean).map((pair) => [pair.slice(0, pair.indexOf("=")), pair.slice(pair.indexOf("=") + 1)]));
const client = process.env.TARVELLO_BIN ?? "build/test/tarvello-desktop";
const builds: { label: string; bin: string; env: NodeJS.ProcessEnv }[] = [{ label: "client", bin: client, env: {} }];
if (process.env.BENCH_BASELINE_BIN) builds.unshift({ label: "baseline", bin: process.env.BENCH_BASELINE_BIN, env: {} });
// The client again with extra environment (a runtime setting to weigh before the host sets it).
if (process.env.BENCH_CLIENT_ENV) builds.push({ label: "with env", bin: client, env: parseEnv(process.env.BENCH_CLIENT_ENV) });
const results = new Map<string, Growth[]>(builds.map((b) => [b.label, []]));
/** Runs that ended before their last song (one that never sounded); counted, not measured. */
const lost = new Map<string, number>(builds.map((b) => [b.label, 0]));
// The builds take turns, so that what else the machine does weighs on both alike.
for (let run = 1; run <= runs; run += 1) {
  for (const build of builds) {
    process.env.TARVELLO_BIN = build.bin;
    try {
      results.get(build.label)!.push(await measure(`[${build.label} ${run}/${runs}]`, build.env));
    } catch (error) {
      if (runs === 1) throw error;
      lost.set(build.label, lost.get(build.label)! + 1);
      console.log(`[${build.label} ${run}/${runs}] lost: ${error instanceof Error ? error.message : String(error)}`);
    }
  }
}

// Private dirty memory is judged: unlike PSS it does not move when other processes on the
// machine map or unmap the same libraries, and unlike RSS it leaves out shared pages.
console.log(`\ngrowth from song ${firstMeasured} to ${songs} (half stored, half streamed, 1 s each), private dirty memory of the tree:`);
for (const build of builds) {
  const growths = results.get(build.label)!;
  if (growths.length === 0) {
    console.log(`  ${build.label.padEnd(8)} no run reached its last song`);
    continue;
  }
  const dirty = growths.map((g) => g.privateDirtyKiB / 1024);
  const under = dirty.filter((d) => d < aimMiB).length;
  console.log(
    `  ${build.label.padEnd(8)} runs ${dirty.map((d) => d.toFixed(1)).join(", ")} MiB; median ${median(dirty).toFixed(1)} MiB; ` +
      `${under} of ${dirty.length} under ${aimMiB} MiB${lost.get(build.label) ? `, ${lost.get(build.label)} lost` : ""}   (aim: under ${aimMiB} MiB in ${Math.round(aimShare * 10)} runs of 10` +
      `${under >= aimShare * dirty.length ? ", met" : ", not met"})`,
  );
  console.log(
    `           RSS median ${median(growths.map((g) => g.rssKiB / 1024)).toFixed(1)} MiB, PSS median ${median(growths.map((g) => g.pssKiB / 1024)).toFixed(1)} MiB`,
  );
}
