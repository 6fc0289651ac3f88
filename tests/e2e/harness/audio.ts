// What the page's audio engine sounds: the test service's songs are tones, song n (from 1) at
// 220 Hz · 2^((n − 1) / 12), so the loudest frequency of the output tells which song plays.
import type { TarvelloClient } from "./client.ts";
import { inPage, untilInPage } from "./page.ts";
import { decodeSamples, type Recording } from "./signal.ts";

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

/** The longest recording kept unless a start asks for more: 150 s, some 30 MB in the page. */
export const recordingLimitS = 150;

// A recorder on the engine's output: a script processor (the page's content policy refuses an
// audio worklet from a blob: module) fed from the chain's output keeps every sample, the
// channels averaged, with the spans its callbacks missed marked as dropouts. The web view stamps
// each callback with the audio clock as it hands the callback to the page, not as the buffer was
// taken, so the stamps wobble by as long as the page takes to answer (tens of milliseconds on a
// busy machine). A callback missed loses a whole buffer, so only a stamp a half buffer or more
// past the expected one counts, as that many whole buffers.
const recorderSize = 16384;
const recorderScript = `
  const engine = window.__crossfadeEngine;
  await engine.ensureContext();
  const ctx = engine.ctx;
  if (!window.__recorder) {
    const size = ${recorderSize};
    const node = ctx.createScriptProcessor(size, 2, 1);
    const rec = { on: false, chunks: [], length: 0, next: null, dropouts: [], sampleRate: ctx.sampleRate, limit: ctx.sampleRate * ${recordingLimitS} };
    node.onaudioprocess = (event) => {
      if (!rec.on || rec.length > rec.limit) return;
      const input = event.inputBuffer;
      const mono = new Float32Array(input.length);
      for (let c = 0; c < input.numberOfChannels; c++) {
        const data = input.getChannelData(c);
        for (let i = 0; i < data.length; i++) mono[i] += data[i] / input.numberOfChannels;
      }
      const at = Math.round(event.playbackTime * rec.sampleRate);
      const lost = rec.next === null ? 0 : Math.round((at - rec.next) / size);
      if (lost >= 1) {
        const missed = lost * size;
        rec.dropouts.push([rec.length / rec.sampleRate * 1000, (rec.length + missed) / rec.sampleRate * 1000]);
        rec.chunks.push(new Float32Array(missed));
        rec.length += missed;
      }
      rec.next = (rec.next === null ? at : rec.next + Math.max(0, lost) * size) + mono.length;
      rec.chunks.push(mono);
      rec.length += mono.length;
    };
    engine.chain.limiter.connect(node);
    node.connect(ctx.destination);
    rec.node = node;
    window.__recorder = rec;
  }
  return ctx.state;`;

/** Puts the recorder on the engine's output (once per page); answers the audio context's state. */
export async function installRecorder(client: TarvelloClient): Promise<string> {
  await untilInPage(client, "!!(window.__crossfadeEngine && window.__tarvelloPlayer)", "the engine and the player store");
  return inPage(client, recorderScript);
}

/** Starts a new recording of at most `seconds`, dropping what the last one held. */
export async function startRecording(client: TarvelloClient, seconds = recordingLimitS): Promise<void> {
  await inPage(
    client,
    `const r = window.__recorder; r.chunks = []; r.length = 0; r.next = null; r.dropouts = []; r.limit = r.sampleRate * ${seconds}; r.on = true; return null;`,
  );
}

/** Stops the recording and fetches it, a few seconds per call. */
export async function stopRecording(client: TarvelloClient): Promise<Recording> {
  const { sampleRate, length, dropouts } = await inPage<{ sampleRate: number; length: number; dropouts: [number, number][] }>(
    client,
    `const r = window.__recorder; r.on = false;
     const all = new Float32Array(r.length);
     let at = 0;
     for (const chunk of r.chunks) { all.set(chunk, at); at += chunk.length; }
     r.all = all; r.chunks = [];
     return { sampleRate: r.sampleRate, length: r.length, dropouts: r.dropouts };`,
  );
  const samples = new Float32Array(length);
  const part = sampleRate * 4;
  for (let from = 0; from < length; from += part) {
    const text = await inPage<string>(
      client,
      `const all = window.__recorder.all.subarray(${from}, ${Math.min(length, from + part)});
       const ints = new Int16Array(all.length);
       for (let i = 0; i < all.length; i++) ints[i] = Math.max(-32768, Math.min(32767, Math.round(all[i] * 32768)));
       const bytes = new Uint8Array(ints.buffer);
       let text = "";
       for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
       return btoa(text);`,
    );
    samples.set(decodeSamples(text), from);
  }
  await inPage(client, "window.__recorder.all = null; return null;");
  return { sampleRate, samples, dropouts };
}
