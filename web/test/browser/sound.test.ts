// The effects chain rendering real sound in Chromium, on an offline audio context, through a
// test-only page built beside the application.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startPageSession, type PageSession } from "./chromium";
import type { RenderRequest, RenderResult } from "./sound/entry";

const webRoot = fileURLToPath(new URL("../..", import.meta.url));
let outDir: string;
let session: PageSession;
let page: Page;

beforeAll(async () => {
  outDir = await mkdtemp(path.join(os.tmpdir(), "tarvello-sound-lab-"));
  await build({
    root: webRoot,
    logLevel: "warn",
    build: { outDir, rollupOptions: { input: path.join(webRoot, "test/browser/sound/index.html") } },
  });
  // The static server answers unknown paths (the favicon) with the root page.
  await writeFile(path.join(outDir, "index.html"), "<!doctype html><title>Sound lab</title>");
  session = await startPageSession(outDir);
  ({ page } = await session.open("/test/browser/sound/index.html", null));
  await page.waitForFunction(() => document.body.dataset.ready === "true");
});

afterAll(async () => {
  await session?.close();
  if (outDir) await rm(outDir, { recursive: true, force: true });
});

const render = (request: RenderRequest): Promise<RenderResult> => page.evaluate((r) => window.__soundLab!.render(r), request);
const db = (ratio: number) => 20 * Math.log10(ratio);
const stereo = { left: { frequency: 440, amplitude: 0.5 }, right: { frequency: 660, amplitude: 0.3 }, probe: [440, 660] };

describe("effects chain in Chromium", () => {
  it("passes a stereo signal unchanged when neutral", async () => {
    const out = await render(stereo);
    expect(out.left[0]).toBeCloseTo(0.5, 2);
    expect(out.right[1]).toBeCloseTo(0.3, 2);
    expect(out.left[1]).toBeLessThan(1e-3);
    expect(out.right[0]).toBeLessThan(1e-3);
    expect(out.limiter.ratio).toBe(1);
  });

  it("makes the channels equal at width 0, each carrying half of both", async () => {
    const out = await render({ ...stereo, effects: { enabled: true, stereoWidth: 0 } });
    expect(out.maxChannelDifference).toBeLessThan(1e-4);
    expect(out.left[0]).toBeCloseTo(0.25, 2);
    expect(out.left[1]).toBeCloseTo(0.15, 2);
  });

  it.each([
    { balance: -1, silent: "rmsRight" as const, sounding: "rmsLeft" as const },
    { balance: 1, silent: "rmsLeft" as const, sounding: "rmsRight" as const },
  ])("silences the other side at balance $balance", async ({ balance, silent, sounding }) => {
    const out = await render({ ...stereo, effects: { enabled: true, balance } });
    expect(out[silent]).toBeLessThan(1e-4);
    expect(out[sounding]).toBeGreaterThan(0.2);
  });

  it.each([
    { band: 2, frequency: 126, gainDb: 9 },
    { band: 5, frequency: 1000, gainDb: 12 },
    { band: 7, frequency: 4000, gainDb: -8 },
  ])("shapes a tone at band $band's centre as the drawn curve says", async ({ band, frequency, gainDb }) => {
    const quiet = { frequency, amplitude: 0.02 };
    // Both renders keep the limiter on (a crossfeed of no amount), because the runtime's
    // compressor adds a small make-up gain of its own (about 0.57 dB at these settings).
    const effects = { enabled: true, spatial: "crossfeed" as const, spatialMix: 0 };
    const reference = await render({ left: quiet, right: quiet, probe: [frequency], effects });
    const shaped = await render({ left: quiet, right: quiet, probe: [frequency], effects, bandGains: { [band]: gainDb } });
    expect(reference.limiter.ratio).toBe(20);
    const measured = db(shaped.left[0] / reference.left[0]);
    expect(Math.abs(measured - shaped.curveDb[0])).toBeLessThan(0.25);
    expect(Math.abs(measured - gainDb)).toBeLessThan(1);
  });

  it.each([
    { name: "a band at +0.5 dB", request: { bandGains: { 4: 0.5 } }, on: true },
    { name: "cuts only", request: { bandGains: { 4: -6 }, effects: { enabled: true, preampDb: -3 } }, on: false },
    { name: "normalisation", request: { normalize: true }, on: true },
  ])("writes the limiter's settings for $name", async ({ request, on }) => {
    const out = await render({ ...stereo, effects: { enabled: true }, ...request });
    expect(out.limiter).toEqual(on ? { threshold: -1, knee: 0, ratio: 20, attack: expect.closeTo(0.002, 5), release: expect.closeTo(0.1, 5) } : { threshold: 0, knee: 0, ratio: 1, attack: expect.closeTo(0.002, 5), release: expect.closeTo(0.1, 5) });
  });

  it("builds the hall impulse: 116399 samples per channel, the first 1200 silent, the same every time", async () => {
    const impulse = await page.evaluate(() => window.__soundLab!.hallImpulse());
    expect(impulse).toMatchObject({ channels: 2, length: 116399, leadingZeros: [1200, 1200], same: true });
    expect(impulse.firstSound.every((v) => v !== 0 && Math.abs(v) <= 1)).toBe(true);
  });
});

