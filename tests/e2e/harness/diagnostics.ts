// What a reader of a failed run needs to find the cause without running it again: where the
// page was, what the player and its audio were doing, what the page complained of, and a
// picture of the window, taken the moment a wait gave up or a case failed.
import { mkdirSync, mkdtempSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import type { TarvelloClient } from "./client.ts";
import { withTimeout } from "./processes.ts";

/** Where the pictures of failures go: $TARVELLO_E2E_FAILURES, else a folder in the temp folder. */
export const failureShots = path.resolve(process.env.TARVELLO_E2E_FAILURES ?? path.join(os.tmpdir(), "tarvello-e2e-failures"));

/**
 * Where a test file's screenshots go: $TARVELLO_SHOTS when set, else a new folder of this run's
 * own in the temp folder. Runs side by side must not share one: a picture read back while
 * another run writes over it reads as a broken PNG.
 */
export function shotsFolder(name: string): string {
  const chosen = process.env.TARVELLO_SHOTS;
  if (!chosen) return mkdtempSync(path.join(os.tmpdir(), `tarvello-${name}-`));
  mkdirSync(chosen, { recursive: true });
  return chosen;
}

// Each read of a report is short: a page that hangs must not hold the report up for the
// control socket's whole limit, and it says so in the report instead.
const readMs = 10_000;

// The page's state, plain data. The store's functions are left out, its lists counted, and the
// song shown by its id and title; the recorder of page errors is the test build's own.
const pageState = `
  const s = window.__tarvelloPlayer?.getState();
  const player = s ? Object.fromEntries(Object.entries(s).filter(([, value]) => typeof value !== "function").map(([key, value]) =>
    [key, Array.isArray(value) ? \`\${value.length} items\` : key === "nowPlaying" && value ? { id: value.id, title: value.title, durationMs: value.durationMs } : value])) : null;
  const engine = window.__crossfadeEngine;
  const element = (audio, role) => ({
    role,
    src: audio.currentSrc ? audio.currentSrc.slice(-48) : null,
    paused: audio.paused, ended: audio.ended, seeking: audio.seeking,
    currentTime: audio.currentTime, duration: audio.duration,
    readyState: audio.readyState, networkState: audio.networkState, error: audio.error ? [audio.error.code, audio.error.message] : null,
    volume: audio.volume, muted: audio.muted, playbackRate: audio.playbackRate,
  });
  const engineAudio = engine ? [engine.getActiveAudio(), engine.getInactiveAudio()].filter(Boolean) : [];
  const audio = [
    ...engineAudio.map((a, i) => element(a, i === 0 ? "engine, active" : "engine, idle")),
    ...[...document.querySelectorAll("audio, video")].filter((a) => !engineAudio.includes(a)).map((a) => element(a, "in the document")),
  ];
  const ctx = engine?.ctx;
  return {
    route: location.href,
    readyState: document.readyState,
    visibility: document.visibilityState,
    online: navigator.onLine,
    dialogs: [...document.querySelectorAll('[role="dialog"], [role="menu"], [role="alertdialog"]')].map((e) => e.getAttribute("aria-label") ?? e.getAttribute("role")),
    messages: [...document.querySelectorAll('[role="status"], [role="alert"]')].map((e) => e.textContent.trim()).filter(Boolean).slice(-5),
    player,
    audio,
    audioContext: ctx ? { state: ctx.state, currentTime: ctx.currentTime, baseLatency: ctx.baseLatency ?? null } : "none yet",
    pageErrors: (window.__tarvelloPageErrors ?? ["(no recorder of page errors in this page)"]).slice(-10),
  };`;

let shotCount = 0;

const oneLine = (text: string) => text.replace(/[^a-zA-Z0-9]+/g, "-").replace(/^-|-$/g, "").slice(0, 60);

/**
 * Reads what `client` shows and does now, saves a screenshot, and answers it all as text that
 * names the screenshot's file. Never fails: what cannot be read is said to be unreadable.
 */
export async function clientReport(client: TarvelloClient, why: string): Promise<string> {
  const lines = [`--- the client when ${why}:`];
  const read = async (name: string, what: () => Promise<unknown>) => {
    try {
      lines.push(`${name}: ${JSON.stringify(await withTimeout(what(), readMs, name), null, 1).replace(/\n\s*/g, " ")}`);
    } catch (error) {
      lines.push(`${name}: could not be read (${String((error as Error)?.message ?? error)})`);
    }
  };
  await read("page", () => client.evalInPage(pageState));
  await read("window", () => client.windowState());
  const file = path.join(failureShots, `${process.pid}-${++shotCount}-${oneLine(why)}.png`);
  try {
    mkdirSync(failureShots, { recursive: true });
    await withTimeout(client.screenshot(file), readMs, "the screenshot");
    lines.push(`screenshot: ${file}`);
  } catch (error) {
    lines.push(`screenshot: none (${String((error as Error)?.message ?? error)})`);
  }
  let output = "";
  try {
    output = client.output().split("\n").slice(-12).join("\n  ");
  } catch {
    // No process runs for the client at this moment (it is being started again).
  }
  lines.push(`the client's last output:\n  ${output || "(none)"}`);
  reported.add(client);
  return lines.join("\n");
}

/** The clients reported since the last `forgetReports()`: a failed case need not report them again. */
const reported = new Set<TarvelloClient>();

export function wasReported(client: TarvelloClient): boolean {
  return reported.has(client);
}

export function forgetReports(): void {
  reported.clear();
}
