// How quick the page stays while a song plays, in the real client: per page, the share of a
// 20 ms timer's ticks that fire in 4 s while a song plays against the same page paused; the time
// from the last key of a phrase typed into the title bar's search (real X input, 30 ms apart) to
// the frame that shows it; and the time from a click on a song to its first sound at the audio
// graph's output, for the session's first song (cold) and for the next one once the engine has
// it preloaded. The client as it ships (compositing off) and with WebKit's accelerated
// compositing (TARVELLO_TEST_COMPOSITING=1) are measured in turn. Run by hand; see README.md.
import { readFileSync } from "node:fs";
import { pitchOf, toneSong } from "../../tests/e2e/harness/audio.ts";
import { accounts, click, goTo, hold, inPage, press, signIn, startE2eEnvironment, type, untilInPage, type TarvelloClient } from "../../tests/e2e/harness/index.ts";
import { childProcesses, delay } from "../../tests/e2e/harness/processes.ts";
import { treeMemory } from "../startup/memory.ts";
import { median } from "../stats.ts";
import { measureViews, type ViewFigures } from "./views.ts";

const windowMs = 4000;
const tickMs = 20;
const settleMs = 1500;
const runs = Number(process.env.BENCH_RUNS ?? 1);
const phrase = "harbor lights";
/** Aims: ticks while playing against paused, last key to paint, click to sound cold and preloaded. */
const aims = { ticks: 0.95, keyMs: 100, coldMs: 600, preloadedMs: 300 };

const album = "/album/alb-02";
const grid = '[role="grid"][aria-label="Harbor Lights"]';
const row = (title: string) => `${grid} [role="row"][aria-label="${title}"]`;
const searchBox = 'input[type="search"][role="combobox"]';
const player = "window.__tarvelloPlayer.getState()";
/** The album's second and third rows: the test service's tones 7 (12 s long) and 8. */
const first = { title: "Coastline 1986", tone: 7 };
const second = { title: "Pulse Runner", tone: 8 };
/** A tone's track id, as its stream URL names it. */
const toneTrack = (n: number) => toneSong(n).id;

interface Page {
  name: string;
  enter: string;
  shown: string;
}
const allPages: Page[] = [
  { name: "album", enter: `history.pushState({}, "", ${JSON.stringify(album)}); dispatchEvent(new PopStateEvent("popstate"));`, shown: `!!document.querySelector('${row(first.title)}')` },
  { name: "home", enter: `history.pushState({}, "", "/home"); dispatchEvent(new PopStateEvent("popstate"));`, shown: `/^Good /.test(document.querySelector("h1")?.textContent ?? "")` },
  { name: "stats", enter: `history.pushState({}, "", "/stats"); dispatchEvent(new PopStateEvent("popstate"));`, shown: `location.pathname === "/stats" && document.querySelectorAll("main h2").length > 0` },
  { name: "search", enter: `history.pushState({}, "", "/search?q=ne"); dispatchEvent(new PopStateEvent("popstate"));`, shown: `!!document.querySelector('[aria-labelledby="search-songs"]')` },
  { name: "full-screen player", enter: `window.__tarvelloPlayer.getState().setIsFullScreen(true);`, shown: `!!document.querySelector('[role="dialog"][aria-label="Now playing"]')` },
];

/** BENCH_PAGES=album,home measures only those. */
const pages = allPages.filter((page) => !process.env.BENCH_PAGES || process.env.BENCH_PAGES.split(",").includes(page.name));

// Counts a 20 ms timer's ticks over the window, with the longest gap between two.
const ticks = `
  const started = performance.now();
  let count = 0, worst = 0, last = started;
  await new Promise((resolve) => {
    const timer = setInterval(() => {
      const now = performance.now();
      count += 1;
      worst = Math.max(worst, now - last);
      last = now;
      if (now - started >= ${windowMs}) { clearInterval(timer); resolve(); }
    }, ${tickMs});
  });
  return { count, worst: Math.round(worst) };`;

// Watches the engine's output for a tone: an analyser put on the chain as soon as the engine has
// an audio context (so the session's first play stays cold), read every 50 ms; the onset is found
// in the analyser's last 0.7 s of samples (the tone's strength in Hann-windowed 200 ms windows,
// 20 ms apart: narrow enough to tell the album's neighbouring tones apart), so a late read does
// not make a late onset. Answers the wall-clock time the tone was first heard.
const onsetWatch = (hz: number) => `
  const engine = window.__crossfadeEngine;
  window.__onset = null;
  const attach = () => {
    if (!engine.ctx || !engine.chain?.limiter) return false;
    if (!window.__onsetAnalyser) {
      const analyser = engine.ctx.createAnalyser();
      analyser.fftSize = 32768;
      engine.chain.limiter.connect(analyser);
      window.__onsetAnalyser = analyser;
    }
    return true;
  };
  const strength = (data, from, length, rate) => {
    // Goertzel at the tone's frequency over a Hann window, normalised to the window's length.
    const k = 2 * Math.cos(2 * Math.PI * ${hz} / rate);
    let s1 = 0, s2 = 0;
    for (let i = 0; i < length; i++) {
      const weight = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (length - 1));
      const s = data[from + i] * weight + k * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return Math.sqrt(Math.max(0, s1 * s1 + s2 * s2 - k * s1 * s2)) / length;
  };
  const watch = setInterval(() => {
    if (!attach()) return;
    const analyser = window.__onsetAnalyser;
    const ctx = engine.ctx;
    const data = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(data);
    const readAt = Date.now();
    const rate = ctx.sampleRate;
    const length = Math.round(rate / 5);
    const step = Math.round(rate / 50);
    const levels = [];
    for (let from = 0; from + length <= data.length; from += step) levels.push(strength(data, from, length, rate));
    const peak = Math.max(...levels);
    // A tone at the service's level reads about 0.03 here; the neighbouring tones below a tenth of it.
    if (peak < 0.01) return;
    const at = levels.findIndex((level) => level >= peak / 2);
    // The buffer ends with the samples rendered last, about the moment of the read (the output's
    // own latency is left out, alike for every figure). The level reaches half its peak when the
    // tone fills about half a window. A tone already loud in the first window began before the
    // buffer: the figure is then an upper bound of the onset, and marked so.
    window.__onsetLate = at === 0;
    window.__onset = readAt - ((data.length - at * step - length / 2) / rate) * 1000;
    clearInterval(watch);
  }, 50);
  return null;`;

// Records when the search box first shows the whole phrase: the frame after the input event.
const paintWatch = `
  const box = document.querySelector(${JSON.stringify(searchBox)});
  window.__painted = null;
  window.__keys = [];
  window.__lastKeyAt = null;
  const keys = (event) => { window.__keys.push(event.key); window.__lastKeyAt = Date.now(); };
  window.addEventListener("keydown", keys, true);
  const onInput = () => {
    if (box.value !== ${JSON.stringify(phrase)}) return;
    box.removeEventListener("input", onInput);
    window.removeEventListener("keydown", keys, true);
    requestAnimationFrame(() => setTimeout(() => { window.__painted = Date.now(); }, 0));
  };
  box.addEventListener("input", onInput);
  return null;`;

function cpuMs(pid: number): number {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  // utime and stime, fields 14 and 15 of the whole line, in clock ticks of 10 ms.
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

interface PageFigures {
  playing: number;
  paused: number;
  worstPlaying: number;
  cpuPlaying: number;
  cpuPaused: number;
}
interface Figures {
  pages: Map<string, PageFigures>;
  keyMs: number;
  keyPausedMs: number;
  keysInOrder: boolean;
  coldMs: number;
  preloadedMs: number;
  pssMiB: number;
  views: ViewFigures | null;
}

const playerState = `JSON.stringify({ title: ${player}.nowPlaying?.title, isPlaying: ${player}.isPlaying, status: ${player}.status, repeat: ${player}.repeatMode, progress: ${player}.progress })`;

async function playingState(client: TarvelloClient, playing: boolean): Promise<void> {
  // A pause asked once is now and then not taken with compositing on (the player is another
  // piece of work): it is asked again once, and said so.
  if (!playing && !(await untilInPage(client, `!${player}.isPlaying || null`, "the song to pause", 5_000).catch(() => false))) {
    console.log(`the pause was not taken: ${await inPage<string>(client, `return ${playerState};`)}; asked again`);
    await inPage(client, `${player}.pause(); return null;`);
  }
  try {
    // Playing counts once the song has moved; a repeated song may pause at its very start.
    await untilInPage(client, playing ? `${player}.isPlaying && ${player}.progress > 0` : `!${player}.isPlaying`, playing ? "the song to play" : "the song to pause", 20_000);
  } catch (error) {
    console.log(`the player: ${await inPage<string>(client, `return ${playerState};`)}`);
    throw error;
  }
}

async function measureTicks(client: TarvelloClient, web: number): Promise<{ count: number; worst: number; cpu: number }> {
  const before = cpuMs(web);
  const result = await inPage<{ count: number; worst: number }>(client, ticks);
  return { ...result, cpu: cpuMs(web) - before };
}

/** From the release of a real click on `selector` to the first sound of tone `n`. */
async function clickToSound(client: TarvelloClient, selector: string, n: number): Promise<number> {
  await inPage(client, onsetWatch(pitchOf(n)));
  const pressed = await hold(client, selector);
  const released = Date.now();
  await pressed.release();
  const onset = await untilInPage<number>(client, "window.__onset", `tone ${n} to sound`);
  console.log(`  tone ${n}: ${await inPage<string>(client, `return ${playerState};`)}${(await inPage<boolean>(client, "return window.__onsetLate;")) ? " (read late: an upper bound)" : ""}`);
  return onset - released;
}

// What works on the album page while the song plays, and what each part costs: the running
// animations, then the ticks with one thing at a time switched off by an added style sheet.
// A stand-in for bars moved by a timer a few times a second: the CSS animation stopped, each bar
// given a new height every 125 ms.
const timedBars = `
  const heights = [0.25, 1, 0.55, 0.8, 0.4, 0.95, 0.3, 0.7];
  let step = 0;
  window.__probeTimer = setInterval(() => {
    step += 1;
    document.querySelectorAll(".now-playing-bars.is-playing > span").forEach((bar, i) => { bar.style.transform = "scaleY(" + heights[(step + i * 3) % heights.length] + ")"; });
  }, 125);`;
// Bars like the playing row's, animating alone in the window's top left corner.
const cornerBars = `
  const bars = document.createElement("span");
  bars.className = "now-playing-bars is-playing bench-probe-bars";
  bars.style.cssText = "position: fixed; left: 4px; top: 4px; z-index: 100;";
  bars.innerHTML = "<span></span><span></span><span></span>";
  document.body.append(bars);`;
const noGlass = "* { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; }";
const probes: [string, string, string?][] = [
  ["as it is", ""],
  ["bars not contained", ".now-playing-bars { contain: none !important; width: auto !important; }"],
  ["bars not contained, moved by a 125 ms timer", ".now-playing-bars { contain: none !important; width: auto !important; } .now-playing-bars.is-playing > span { animation: none !important; }", timedBars],
  ["bars not contained, more bars in the window's corner", ".now-playing-bars { contain: none !important; width: auto !important; }", cornerBars],
  ["bars not contained, no backdrop artwork", ".now-playing-bars { contain: none !important; width: auto !important; } .liquid-backdrop-art { display: none !important; }"],
  ["bars not contained, no backdrop blur", `.now-playing-bars { contain: none !important; width: auto !important; } ${noGlass}`],
  ["playing bars still", ".now-playing-bars > span { animation-play-state: paused !important; }"],
  ["every animation still", "*, *::before, *::after { animation-play-state: paused !important; }"],
];
async function probe(label: string, client: TarvelloClient): Promise<void> {
  const page = allPages.find((p) => p.name === (process.env.BENCH_PROBE_PAGE ?? "album")) ?? allPages[0];
  await inPage(client, `${page.enter} return null;`);
  await untilInPage(client, page.shown, `the ${page.name} page`);
  await delay(settleMs);
  const running = await inPage<string[]>(
    client,
    `return document.getAnimations().map((a) => { const t = a.effect?.target; return (a.animationName ?? a.constructor.name) + " on " + (t ? t.tagName.toLowerCase() + "." + [...t.classList].join(".") + " in " + (t.parentElement?.className ?? "") : "?"); });`,
  );
  const canvasFilter = await inPage<string>(client, `const c = document.createElement("canvas").getContext("2d"); c.filter = "blur(2px)"; return String(c.filter);`);
  console.log(`${label} a canvas's own filter reads back as: ${canvasFilter}`);
  const chain = await inPage<string[]>(
    client,
    `const out = []; let el = document.querySelector(".now-playing-bars.is-playing");
     while (el && el !== document.documentElement) { const c = getComputedStyle(el);
       const notable = { position: c.position, overflow: c.overflowY, radius: c.borderTopLeftRadius, opacity: c.opacity, filter: c.filter, backdrop: c.backdropFilter ?? c.webkitBackdropFilter, isolation: c.isolation, z: c.zIndex, transform: c.transform, willChange: c.willChange, contain: c.contain, clipPath: c.clipPath, mask: c.maskImage ?? c.webkitMaskImage, shadow: c.boxShadow === "none" ? "" : "shadow", bg: c.backgroundImage === "none" ? c.backgroundColor : "image" };
       out.push(el.tagName.toLowerCase() + "." + [...el.classList].slice(0, 4).join(".") + " " + JSON.stringify(Object.fromEntries(Object.entries(notable).filter(([k, v]) => v && !["static", "visible", "0px", "1", "none", "auto", "normal", "rgba(0, 0, 0, 0)"].includes(v)))));
       el = el.parentElement; }
     return out;`,
  );
  console.log(`${label} what holds the playing bars:\n  ${chain.join("\n  ")}`);
  console.log(`${label} running animations on the ${page.name} page: ${running.length}\n  ${running.join("\n  ")}`);
  for (const [what, css, script] of probes) {
    await inPage(client, `const style = document.createElement("style"); style.id = "bench-probe"; style.textContent = ${JSON.stringify(css)}; document.head.append(style); ${script ?? ""} return null;`);
    await delay(500);
    const { count, worst } = await inPage<{ count: number; worst: number }>(client, ticks);
    await inPage(client, `document.getElementById("bench-probe")?.remove(); clearInterval(window.__probeTimer); document.querySelector(".bench-probe-image")?.remove(); document.querySelector(".bench-probe-bars")?.remove(); document.querySelector(".liquid-backdrop-art")?.style.removeProperty("display"); document.querySelectorAll(".now-playing-bars > span").forEach((bar) => bar.style.removeProperty("transform")); return null;`);
    console.log(`${label} ${page.name} page playing, ${what}: ${count} ticks, longest gap ${worst} ms`);
  }
  await inPage(client, `window.__tarvelloPlayer.getState().setIsFullScreen(false); return null;`);
}

/** Types the phrase into the title bar's search with real keys: from the last key sent to the frame that shows the whole phrase. */
async function typeIntoSearch(label: string, client: TarvelloClient): Promise<{ keyMs: number; inOrder: boolean }> {
  await click(client, searchBox);
  await inPage(client, paintWatch);
  await type(client, phrase.slice(0, -1), 30);
  const sent = Date.now();
  await press(client, phrase.slice(-1));
  const painted = await untilInPage<number>(client, "window.__painted", "the whole phrase in the search box");
  const keys = await inPage<string[]>(client, "return window.__keys;");
  const keyMs = painted - sent;
  const arrivedMs = (await inPage<number>(client, "return window.__lastKeyAt;")) - sent;
  const inOrder = keys.join("") === phrase;
  console.log(`${label} last key to paint: ${keyMs} ms (its keydown after ${arrivedMs} ms; ${keys.length} keys, ${inOrder ? "in order" : `as typed: ${JSON.stringify(keys)}`})`);
  await press(client, "Escape");
  await inPage(client, `const box = document.querySelector(${JSON.stringify(searchBox)});
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, "");
    box.dispatchEvent(new Event("input", { bubbles: true }));
    box.blur();
    return null;`);
  return { keyMs, inOrder };
}

async function measure(label: string, env: NodeJS.ProcessEnv): Promise<Figures> {
  const environment = await startE2eEnvironment();
  try {
    const client = await environment.launchClient([], { env });
    await signIn(client, accounts.listener);
    const [web] = await childProcesses(client.pid, "WebKitWebProces");
    await goTo(client, album);
    await untilInPage(client, `!!document.querySelector('${row(first.title)} button[aria-label^="Play"]')`, "the album's rows");
    await delay(settleMs);

    // The session's first song, then the next one once the engine holds it ready.
    const coldMs = await clickToSound(client, `${row(first.title)} button[aria-label^="Play"]`, first.tone);
    await untilInPage(client, `window.__crossfadeEngine.preloadedUrl?.includes("/${toneTrack(second.tone)}.")`, "the next song to be preloaded");
    const preloadedMs = await clickToSound(client, `${row(second.title)} button[aria-label^="Play"]`, second.tone);
    // One song over and over, so that no song change falls into a window later. (Set before the
    // click, it would have the song itself readied as the next, in place of the one clicked.)
    await inPage(client, `window.__tarvelloPlayer.setState({ repeatMode: "track" }); return null;`);
    console.log(`${label} click to first sound: cold ${coldMs.toFixed(0)} ms, preloaded ${preloadedMs.toFixed(0)} ms`);
    await playingState(client, true);

    if (process.env.BENCH_PROBE) await probe(label, client);
    if (process.env.BENCH_PROBE === "only") return { pages: new Map(), keyMs: 0, keyPausedMs: 0, keysInOrder: true, coldMs: 0, preloadedMs: 0, pssMiB: 0, views: null };
    if (process.env.BENCH_VIEWS === "only") return { pages: new Map(), keyMs: 0, keyPausedMs: 0, keysInOrder: true, coldMs: 0, preloadedMs: 0, pssMiB: 0, views: await measureViews(label, client) };

    const figures = new Map<string, PageFigures>();
    for (const page of pages) {
      await inPage(client, `${page.enter} return null;`);
      await untilInPage(client, page.shown, `the ${page.name} page`);
      await inPage(client, `${player}.resume(); return null;`);
      await playingState(client, true);
      await delay(settleMs);
      const playing = await measureTicks(client, web);
      await inPage(client, `${player}.pause(); return null;`);
      await playingState(client, false);
      await delay(settleMs);
      const paused = await measureTicks(client, web);
      figures.set(page.name, { playing: playing.count, paused: paused.count, worstPlaying: playing.worst, cpuPlaying: playing.cpu, cpuPaused: paused.cpu });
      console.log(
        `${label} ${page.name}: ${playing.count} ticks playing (longest gap ${playing.worst} ms, web process CPU ${playing.cpu} ms), ` +
          `${paused.count} paused (CPU ${paused.cpu} ms): ${(playing.count / paused.count).toFixed(2)}x`,
      );
    }
    await inPage(client, `window.__tarvelloPlayer.getState().setIsFullScreen(false); return null;`);
    await inPage(client, `${allPages[0].enter} return null;`);
    await untilInPage(client, allPages[0].shown, "the album page");
    await inPage(client, `${player}.resume(); return null;`);
    await playingState(client, true);
    await delay(settleMs);

    // Typing on the album page, paused (the reference) and while the song plays.
    await inPage(client, `${player}.pause(); return null;`);
    await playingState(client, false);
    await delay(settleMs);
    const keysPaused = await typeIntoSearch(`${label} paused:`, client);
    await inPage(client, `${player}.resume(); return null;`);
    await playingState(client, true);
    await delay(settleMs);
    const keysPlaying = await typeIntoSearch(`${label} playing:`, client);

    const pssMiB = treeMemory(client.pid).pssKiB / 1024;
    const views = process.env.BENCH_VIEWS === "off" ? null : await measureViews(label, client);
    return { pages: figures, keyMs: keysPlaying.keyMs, keyPausedMs: keysPaused.keyMs, keysInOrder: keysPlaying.inOrder && keysPaused.inOrder, coldMs, preloadedMs, pssMiB, views };
  } finally {
    await environment.stop();
  }
}

const subjects: { label: string; env: NodeJS.ProcessEnv }[] = [
  { label: "client", env: {} },
  { label: "compositing", env: { TARVELLO_TEST_COMPOSITING: "1" } },
].filter((subject) => !process.env.BENCH_SUBJECTS || process.env.BENCH_SUBJECTS.split(",").includes(subject.label));
const results = new Map<string, Figures[]>(subjects.map((s) => [s.label, []]));
// The subjects take turns, so that what else the machine does weighs on both alike.
for (let run = 1; run <= runs; run += 1) {
  for (const subject of subjects) results.get(subject.label)!.push(await measure(`[${subject.label} ${run}/${runs}]`, subject.env));
}

const mark = (met: boolean) => (met ? "met" : "not met");
for (const subject of subjects) {
  const all = results.get(subject.label)!.flatMap((figures) => (figures.views ? [figures.views] : []));
  if (all.length === 0) continue;
  const first = all.map((v) => v.openings[0]!);
  const later = all.map((v) => v.openings[1]!);
  console.log(`\n${subject.label}, medians of ${all.length} run(s):`);
  console.log(`  full-screen view, first opening: longest stall ${median(first.map((o) => o.stallMs)).toFixed(0)} ms, click to in place ${median(first.map((o) => o.shownMs)).toFixed(0)} ms, ${median(first.map((o) => o.ticksOpen)).toFixed(0)} / 150 ticks open`);
  console.log(`  full-screen view, later opening: longest stall ${median(later.map((o) => o.stallMs)).toFixed(0)} ms, click to in place ${median(later.map((o) => o.shownMs)).toFixed(0)} ms, ${median(later.map((o) => o.ticksOpen)).toFixed(0)} / 150 ticks open`);
  console.log(`  500-song Queue screen: longest stall at a song change ${median(all.flatMap((v) => v.changeStallsMs)).toFixed(0)} ms (median), ${Math.max(...all.flatMap((v) => v.changeStallsMs)).toFixed(0)} ms (worst)`);
  console.log(`  500-song queue panel: longest stall at a song change ${median(all.flatMap((v) => v.panelChangeStallsMs)).toFixed(0)} ms (median), ${Math.max(...all.flatMap((v) => v.panelChangeStallsMs)).toFixed(0)} ms (worst)`);
  console.log(`  keyboard reorder, keys 250 ms apart: right in ${all.filter((v) => v.reorder.right).length} of ${all.length}; drop to the store ${median(all.map((v) => v.reorder.dropMs)).toFixed(0)} ms`);
}
console.log(`\nmedians of ${runs} run(s); ticks of a ${tickMs} ms timer in ${windowMs / 1000} s, playing / paused (aim: at least ${aims.ticks}x)`);
for (const subject of subjects) {
  const all = results.get(subject.label)!.filter((figures) => figures.pages.size > 0);
  if (all.length === 0) continue;
  console.log(`${subject.label}:`);
  for (const page of pages) {
    const of = all.map((f) => f.pages.get(page.name)!);
    const ratio = median(of.map((f) => f.playing / f.paused));
    console.log(
      `  ${page.name.padEnd(19)} ${median(of.map((f) => f.playing)).toFixed(0).padStart(4)} / ${median(of.map((f) => f.paused)).toFixed(0).padStart(4)} = ${ratio.toFixed(2)}x (${mark(ratio >= aims.ticks)}); ` +
        `longest gap ${median(of.map((f) => f.worstPlaying)).toFixed(0)} ms; web process CPU ${median(of.map((f) => f.cpuPlaying)).toFixed(0)} / ${median(of.map((f) => f.cpuPaused)).toFixed(0)} ms`,
    );
  }
  const keyMs = median(all.map((f) => f.keyMs));
  const coldMs = median(all.map((f) => f.coldMs));
  const preloadedMs = median(all.map((f) => f.preloadedMs));
  console.log(
    `  last key to paint while playing: ${keyMs.toFixed(0)} ms (aim: at most ${aims.keyMs} ms, ${mark(keyMs <= aims.keyMs)}); paused ${median(all.map((f) => f.keyPausedMs)).toFixed(0)} ms; ` +
      `keys in order in every run: ${all.every((f) => f.keysInOrder)}`,
  );
  console.log(`  click to first sound: cold ${coldMs.toFixed(0)} ms (aim: at most ${aims.coldMs} ms, ${mark(coldMs <= aims.coldMs)}), preloaded ${preloadedMs.toFixed(0)} ms (aim: at most ${aims.preloadedMs} ms, ${mark(preloadedMs <= aims.preloadedMs)})`);
  console.log(`  PSS of the process tree at the end: ${median(all.map((f) => f.pssMiB)).toFixed(0)} MiB`);
}
