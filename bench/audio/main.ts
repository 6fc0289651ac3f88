// CPU time of the web process while one test-service tone plays for 20 s, four ways: (a) a
// bare <audio> element without Web Audio (the reference), (b) the engine's neutral chain,
// (c) every effect on, (d) back-to-back 6 s crossfades; for orientation also (a2), the element
// through an audio context with no effects at all. Also the time from `playUrl` to
// "playing", with and without the URL preloaded on the idle element.
import { readdirSync, readFileSync } from "node:fs";
import { startE2eEnvironment, type TarvelloClient } from "../../tests/e2e/harness/index.ts";

const seconds = Number(process.env.BENCH_SECONDS ?? 20);
const service = "http://127.0.0.1:47831";
const tone = (track: string) => `${service}/media/audio/${track}.wav`;

/** The web process under the client: the descendant whose command is WebKit's web process. */
function webProcess(root: number): number {
  const parents = new Map<number, number>();
  const names = new Map<number, string>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(pid, Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      names.set(pid, stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")));
    } catch {}
  }
  const inTree = (pid: number): boolean => pid === root || (parents.has(pid) && pid > 1 && inTree(parents.get(pid)!));
  const found = [...names].find(([pid, name]) => name.startsWith("WebKitWebProces") && inTree(pid));
  if (!found) throw new Error("no web process under the client");
  return found[0];
}

/** utime + stime of a process, in seconds. */
function cpuSeconds(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100; // USER_HZ is 100 on Linux
}

const setup = `
  for (let i = 0; i < 150 && !window.__crossfadeEngine; i++) await new Promise((r) => setTimeout(r, 100));
  const engine = window.__crossfadeEngine;
  if (!engine) throw new Error("the test build did not load the audio engine");
  window.__bench = {
    engine,
    sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
    async playing(start) {
      let resolve;
      const seen = new Promise((r) => (resolve = r));
      engine.addEventListener("playing", resolve);
      const started = performance.now();
      await start();
      await seen;
      engine.removeEventListener("playing", resolve);
      engine.getActiveAudio().loop = true;
      return performance.now() - started;
    },
    allEffects() {
      const base = engine.sound.effects;
      return {
        ...base, enabled: true, preampDb: -12, bassDb: 3, trebleDb: 3, loudnessLeveler: true,
        spatial: "hall", spatialMix: 0.7, bands: base.bands.map((b) => ({ ...b, gainDb: 6 })),
      };
    },
  };
  return null;`;

const ways: Record<string, { start: string; during?: string }> = {
  "(a) bare <audio>": {
    start: `const audio = new Audio(${JSON.stringify(tone("trk-13"))}); audio.loop = true; window.__bare = audio; await audio.play();`,
  },
  "(a2) element through a bare audio context": {
    start: `window.__bare.pause();
      const audio = new Audio(${JSON.stringify(tone("trk-13"))}); audio.crossOrigin = "anonymous"; audio.loop = true;
      const ctx = new AudioContext({ latencyHint: "playback" });
      ctx.createMediaElementSource(audio).connect(ctx.destination);
      window.__bareGraph = { audio, ctx };
      await audio.play();`,
  },
  "(b) neutral chain": {
    start: `window.__bareGraph.audio.pause(); await window.__bareGraph.ctx.close(); await __bench.playing(() => __bench.engine.playUrl(${JSON.stringify(tone("trk-13"))}, 0));`,
  },
  "(c) every effect on": {
    start: `__bench.engine.setSound({ effects: __bench.allEffects(), normalize: true });`,
  },
  "(d) 6 s crossfades": {
    start: `__bench.engine.setSound({ effects: { ...__bench.engine.sound.effects, enabled: false }, normalize: false });`,
    during: `
      const tracks = ["trk-13", "trk-20"];
      const until = performance.now() + ${seconds * 1000};
      for (let i = 0; performance.now() < until; i++) {
        await __bench.playing(() => __bench.engine.playUrl(${JSON.stringify(service)} + "/media/audio/" + tracks[i % 2] + ".wav", 6000));
        await __bench.sleep(6000);
      }`,
  },
};

async function measure(client: TarvelloClient, web: number, way: { start: string; during?: string }): Promise<number> {
  await client.evalInPage(`${way.start} await __bench.sleep(1000); return null;`);
  const before = cpuSeconds(web);
  await client.evalInPage(way.during ?? `await __bench.sleep(${seconds * 1000}); return null;`);
  return cpuSeconds(web) - before;
}

const environment = await startE2eEnvironment();
try {
  const client = await environment.launchClient();
  await client.evalInPage(setup);
  const web = webProcess(client.pid);
  const results: [string, number][] = [];
  for (const [name, way] of Object.entries(ways)) {
    const cpu = await measure(client, web, way);
    results.push([name, cpu]);
    console.log(`${name}: ${cpu.toFixed(2)} s of CPU over ${seconds} s`);
  }
  await client.evalInPage(`__bench.engine.pause(); await __bench.sleep(500); return null;`);
  const cold = (await client.evalInPage(`return await __bench.playing(() => __bench.engine.playUrl(${JSON.stringify(tone("trk-30"))}, 0));`)) as number;
  const warm = (await client.evalInPage(`
    __bench.engine.preloadUrl(${JSON.stringify(tone("trk-31"))});
    await __bench.sleep(1500);
    return await __bench.playing(() => __bench.engine.playUrl(${JSON.stringify(tone("trk-31"))}, 0));`)) as number;

  const reference = results[0][1];
  console.log(`\nCPU time of the web process, against (a) ${reference.toFixed(2)} s:`);
  for (const [name, cpu] of results.slice(1)) console.log(`  ${name}: ${(cpu / reference).toFixed(2)}x`);
  console.log(`  aims: (b) at most 1.50x, (c) at most 4.00x`);
  console.log(`playUrl to "playing": ${cold.toFixed(0)} ms, preloaded ${warm.toFixed(0)} ms`);
} finally {
  await environment.stop();
}
