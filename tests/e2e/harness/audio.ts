// What the page's audio engine sounds: the test service's songs are tones, song n (from 1) at
// 220 Hz · 2^((n − 1) / 12), so the loudest frequency of the output tells which song plays.
import type { TarvelloClient } from "./client.ts";
import { inPage, untilInPage } from "./page.ts";

export const pitchOf = (n: number) => 220 * 2 ** ((n - 1) / 12);

/** Song n as the page's player takes it: it lasts 6000 + ((n − 1) mod 7) · 1000 ms. */
export const toneSong = (n: number) => ({
  id: `trk-${String(n).padStart(2, "0")}`,
  title: `Tone ${n}`,
  artists: [{ id: "art-tone", name: "Test Tones" }],
  albumId: null,
  albumTitle: null,
  artworkUrl: null,
  durationMs: 6000 + ((n - 1) % 7) * 1000,
  isExplicit: false,
});

// Puts an analyser on the engine's output; `window.__pitch()` answers the loudest frequency,
// `window.__toneLevel(hz)` the level of a tone in dB (the highest of a few reads).
const tapScript = `
  const engine = window.__crossfadeEngine;
  await engine.ensureContext();
  const ctx = engine.ctx;
  const analyser = ctx.createAnalyser();
  analyser.fftSize = 16384;
  analyser.smoothingTimeConstant = 0;
  engine.chain.limiter.connect(analyser);
  window.__pitch = async () => {
    await new Promise((r) => setTimeout(r, 300));
    const spectrum = new Float32Array(analyser.frequencyBinCount);
    analyser.getFloatFrequencyData(spectrum);
    let best = 0;
    for (let i = 1; i < spectrum.length; i++) if (spectrum[i] > spectrum[best]) best = i;
    return { hz: best * ctx.sampleRate / analyser.fftSize, db: spectrum[best] };
  };
  window.__toneLevel = async (hz) => {
    const spectrum = new Float32Array(analyser.frequencyBinCount);
    const bin = Math.round(hz / (ctx.sampleRate / analyser.fftSize));
    let level = -Infinity;
    for (let read = 0; read < 6; read++) {
      await new Promise((r) => setTimeout(r, 100));
      analyser.getFloatFrequencyData(spectrum);
      for (let b = bin - 3; b <= bin + 3; b++) level = Math.max(level, spectrum[b]);
    }
    return level;
  };
  return ctx.state;`;

/**
 * Waits (from outside) for the page's audio engine and player store, then puts the tap on the
 * engine's output; answers the audio context's state.
 */
export async function installTap(client: TarvelloClient): Promise<string> {
  await untilInPage(client, "!!(window.__crossfadeEngine && window.__tarvelloPlayer)", "the engine and the player store");
  return inPage(client, tapScript);
}

export async function pitch(client: TarvelloClient): Promise<{ hz: number; db: number }> {
  return inPage(client, "return await window.__pitch();");
}

/** True when song `n` sounds in the client (within 6 Hz and above silence). */
export function sounds(heard: { hz: number; db: number }, n: number): boolean {
  return Math.abs(heard.hz - pitchOf(n)) < 6 && heard.db > -80;
}
