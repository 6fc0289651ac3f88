// The two heavy views of the page while a song plays: the full-screen now-playing view as it
// opens (a 20 ms timer's longest stall from the click on, the click to the view standing in
// place, its ticks in 3 s once open), the Queue screen holding 500 songs (a 100 ms timer's
// longest stall at each song change, and a keyboard reorder with keys 250 ms apart: where the
// lifted song lands and how long the drop takes to reach the store), and the same song changes
// with the queue panel open beside the home page.
import { toneSong } from "../../tests/e2e/harness/audio.ts";
import { click, goTo, inPage, press, untilInPage, type TarvelloClient } from "../../tests/e2e/harness/index.ts";
import { delay } from "../../tests/e2e/harness/processes.ts";

const player = "window.__tarvelloPlayer.getState()";
const view = '[role="dialog"][aria-label="Now playing"]';
const openButton = 'button[aria-label="Full screen view"]';

export interface ViewFigures {
  /** Per opening: the longest stall of a 20 ms timer from the click, the click to the view in place, ticks in 3 s open. */
  openings: { stallMs: number; shownMs: number; ticksOpen: number }[];
  /** The longest stall of a 100 ms timer at each song change with the 500-song Queue screen open. */
  changeStallsMs: number[];
  /** The same with the queue panel open beside the home page. */
  panelChangeStallsMs: number[];
  /** A keyboard reorder, keys 250 ms apart: whether the song landed right, and the drop to the store's new order. */
  reorder: { right: boolean; dropMs: number };
}

// A timer that keeps its longest gap until read: window.__stall.read() answers it and starts anew.
const stallWatch = (tickMs: number) => `
  window.__stall?.stop();
  let last = performance.now(), worst = 0;
  const timer = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last); last = now; }, ${tickMs});
  window.__stall = { read: () => { const answer = Math.round(Math.max(worst, performance.now() - last)); worst = 0; return answer; }, stop: () => clearInterval(timer) };
  return null;`;

// Ticks of a 20 ms timer over 3 s.
const ticksIn3s = `
  const started = performance.now();
  let count = 0;
  await new Promise((resolve) => {
    const timer = setInterval(() => { count += 1; if (performance.now() - started >= 3000) { clearInterval(timer); resolve(); } }, 20);
  });
  return count;`;

// Records when the click reaches the page, the first frame that holds the view, and the first in
// which it stands in place (its top at the window's top).
const shownWatch = `
  window.__shownAt = null;
  window.__clickAt = null;
  window.__drawnAt = null;
  document.querySelector(${JSON.stringify(openButton)}).addEventListener("click", () => { window.__clickAt = Date.now(); }, { capture: true, once: true });
  const check = () => {
    const box = document.querySelector(${JSON.stringify(view)})?.getBoundingClientRect();
    if (box && window.__drawnAt === null) window.__drawnAt = Date.now();
    if (box && Math.abs(box.top) < 1) { window.__shownAt = Date.now(); return; }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
  return null;`;

async function openFullScreen(client: TarvelloClient): Promise<{ stallMs: number; shownMs: number; ticksOpen: number }> {
  await inPage(client, stallWatch(20));
  await inPage(client, shownWatch);
  await delay(300);
  await inPage(client, "window.__stall.read(); return null;");
  const clicked = Date.now();
  await click(client, openButton);
  const shownAt = await untilInPage<number>(client, "window.__shownAt", "the full-screen view in place", 20_000);
  const [clickAt, drawnAt] = await inPage<[number, number]>(client, "return [window.__clickAt, window.__drawnAt];");
  console.log(`  the click reached the page ${clickAt - clicked} ms after it was asked for; its first frame with the view ${drawnAt - clickAt} ms later, the view in place ${shownAt - drawnAt} ms after that`);
  await delay(1500);
  const stallMs = await inPage<number>(client, "return window.__stall.read();");
  await inPage(client, "window.__stall.stop(); return null;");
  const ticksOpen = await inPage<number>(client, ticksIn3s);
  await inPage(client, `${player}.setIsFullScreen(false); if (document.fullscreenElement) await document.exitFullscreen(); return null;`);
  await untilInPage(client, `!document.querySelector(${JSON.stringify(view)})`, "the full-screen view to close");
  await delay(1500);
  return { stallMs, shownMs: shownAt - clicked, ticksOpen };
}

/** The service's tones 1 to 12 over and over, 500 queue items. */
const longQueue = JSON.stringify(Array.from({ length: 500 }, (_, i) => toneSong((i % 12) + 1)));

// The upcoming rows: the Queue screen's and the panel's rows, or the panel's list items as it
// drew them before.
const upcomingRows = `document.querySelectorAll('[aria-label="Next in queue"] [role="row"], [aria-label="Next in queue"] li')`;

async function queueChanges(client: TarvelloClient, changes: number, where: "screen" | "panel"): Promise<number[]> {
  // The view first, then the queue: a view drawn with 500 rows while the progress ticks may
  // never be shown, as every tick restarts its drawing.
  await inPage(client, `${player}.pause(); return null;`);
  if (where === "screen") {
    await goTo(client, "/queue");
    await untilInPage(client, `location.pathname === "/queue" && !!document.querySelector("main h1")`, "the Queue screen", 30_000);
  } else {
    await goTo(client, "/home");
    await inPage(client, "window.__tarvelloSidePanels.getState().openQueuePanel(); return null;");
    await untilInPage(client, `!!document.querySelector('aside[aria-label="Queue"]')`, "the queue panel", 30_000);
  }
  await inPage(
    client,
    `const s = ${player}; const queue = ${longQueue};
     window.__tarvelloPlayer.setState({ repeatMode: "off" });
     s.playTrack(queue[0], { contextTracks: queue, context: { type: "queue", id: null, label: null } });
     return null;`,
  );
  await untilInPage(client, `${upcomingRows}.length > 0 && ${player}.isPlaying`, `the queue ${where} with 500 songs, playing`, 60_000);
  await delay(2000);
  await inPage(client, stallWatch(100));
  const stalls: number[] = [];
  for (let change = 0; change < changes; change += 1) {
    await delay(1000);
    await inPage(client, "window.__stall.read(); return null;");
    const before = await inPage<number>(client, `return ${player}.queueIndex;`);
    await inPage(client, `setTimeout(() => ${player}.next(), 0); return null;`);
    await untilInPage(client, `${player}.queueIndex === ${before + 1} && ${player}.isPlaying`, `song change ${change + 1}`, 20_000);
    await delay(2000);
    stalls.push(await inPage<number>(client, "return window.__stall.read();"));
  }
  await inPage(client, "window.__stall.stop(); return null;");
  if (where === "panel") await inPage(client, "window.__tarvelloSidePanels.getState().closeQueuePanel(); return null;");
  return stalls;
}

/** Lifts the third upcoming song with Space, moves it down three places 250 ms apart, drops it. */
async function keyboardReorder(client: TarvelloClient): Promise<{ right: boolean; dropMs: number }> {
  const upcoming = `${player}.queue.slice(${player}.queueIndex + 1).map((item) => item.uid)`;
  const before = await inPage<string[]>(client, `return ${upcoming};`);
  const lifted = before[2];
  await inPage(
    client,
    // The rows themselves, or (dragged by dnd-kit's keyboard sensor) the sortable boxes around them.
    `const sortable = document.querySelectorAll('[aria-label="Next in queue"] [aria-roledescription="sortable"]');
     const rows = sortable.length > 0 ? sortable : document.querySelectorAll('[aria-label="Next in queue"] [role="row"]');
     rows[2].focus(); return document.activeElement === rows[2];`,
  );
  await press(client, "space");
  for (let key = 0; key < 3; key += 1) {
    await delay(250);
    await press(client, "Down");
  }
  await delay(250);
  const dropped = Date.now();
  await press(client, "space");
  const landedAt = await untilInPage<number>(client, `(${upcoming}).indexOf(${JSON.stringify(lifted)}) !== 2 && Date.now()`, "the reorder to reach the queue", 20_000).catch(() => null);
  const after = await inPage<string[]>(client, `return ${upcoming};`);
  const expected = [...before.slice(0, 2), ...before.slice(3, 6), lifted, ...before.slice(6)];
  return { right: JSON.stringify(after.slice(0, 10)) === JSON.stringify(expected.slice(0, 10)), dropMs: landedAt === null ? Number.NaN : landedAt - dropped };
}

export async function measureViews(label: string, client: TarvelloClient): Promise<ViewFigures> {
  const openings = [];
  for (let opening = 0; opening < 2; opening += 1) {
    const figures = await openFullScreen(client);
    console.log(`${label} full-screen view, opening ${opening + 1}: longest stall of a 20 ms timer ${figures.stallMs} ms, click to in place ${figures.shownMs} ms, ${figures.ticksOpen} of 150 ticks in 3 s open`);
    openings.push(figures);
  }
  const changeStallsMs = await queueChanges(client, 5, "screen");
  console.log(`${label} 500-song Queue screen, longest stall of a 100 ms timer at each song change: ${changeStallsMs.join(", ")} ms`);
  const reorder = await keyboardReorder(client);
  console.log(`${label} keyboard reorder, keys 250 ms apart: ${reorder.right ? "the right song moved" : "the wrong songs moved"}; drop to the store ${reorder.dropMs} ms`);
  const panelChangeStallsMs = await queueChanges(client, 5, "panel");
  console.log(`${label} 500-song queue panel beside the home page, longest stall of a 100 ms timer at each song change: ${panelChangeStallsMs.join(", ")} ms`);
  return { openings, changeStallsMs, panelChangeStallsMs, reorder };
}
