import { PNG } from "pngjs";

// Generated media: a sine tone per track (PCM WAV, which every engine plays
// without a codec) and a two-colour square image per artwork key.

const sampleRate = 22_050;
const fadeSamples = Math.round(sampleRate * 0.01);

const audioCache = new Map<string, Buffer>();
const imageCache = new Map<string, Buffer>();

/**
 * A mono 16-bit WAV of a sine tone, faded in and out so it starts and stops without a click; a
 * ladder rises by `stepHz` every `rungMs`, its phase running on through each step.
 */
export function toneWav(key: string, frequencyHz: number, durationMs: number, ladder?: { stepHz: number; rungMs: number }): Buffer {
  const cached = audioCache.get(key);
  if (cached) return cached;
  const samples = Math.round((sampleRate * durationMs) / 1000);
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write("RIFF", 0, "ascii");
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write("WAVEfmt ", 8, "ascii");
  wav.writeUInt32LE(16, 16); // fmt chunk size
  wav.writeUInt16LE(1, 20); // PCM
  wav.writeUInt16LE(1, 22); // mono
  wav.writeUInt32LE(sampleRate, 24);
  wav.writeUInt32LE(sampleRate * 2, 28); // bytes per second
  wav.writeUInt16LE(2, 32); // block align
  wav.writeUInt16LE(16, 34); // bits per sample
  wav.write("data", 36, "ascii");
  wav.writeUInt32LE(samples * 2, 40);
  const rungSamples = ladder ? Math.round((sampleRate * ladder.rungMs) / 1000) : Infinity;
  let phase = 0;
  for (let i = 0; i < samples; i++) {
    const envelope = Math.min(1, i / fadeSamples, (samples - 1 - i) / fadeSamples);
    const hz = frequencyHz + (ladder ? Math.floor(i / rungSamples) * ladder.stepHz : 0);
    const value = Math.sin(phase) * 0.3 * envelope;
    phase = (phase + (2 * Math.PI * hz) / sampleRate) % (2 * Math.PI);
    wav.writeInt16LE(Math.round(value * 32767), 44 + i * 2);
  }
  audioCache.set(key, wav);
  return wav;
}

function hash(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193) >>> 0;
  return h;
}

function hueToRgb(hue: number, lightness: number): [number, number, number] {
  const c = (1 - Math.abs(2 * lightness - 1)) * 0.65;
  const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
  const m = lightness - c / 2;
  const [r, g, b] = hue < 60 ? [c, x, 0] : hue < 120 ? [x, c, 0] : hue < 180 ? [0, c, x] : hue < 240 ? [0, x, c] : hue < 300 ? [x, 0, c] : [c, 0, x];
  return [r, g, b].map((v) => Math.round((v + m) * 255)) as [number, number, number];
}

/** A square PNG whose colours follow from the key: a diagonal blend of two shades of one hue. */
export function artworkPng(key: string, size: number): Buffer {
  const cacheKey = `${key}@${size}`;
  const cached = imageCache.get(cacheKey);
  if (cached) return cached;
  const hue = hash(key) % 360;
  const from = hueToRgb(hue, 0.35);
  const to = hueToRgb((hue + 40) % 360, 0.65);
  const png = new PNG({ width: size, height: size });
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const t = (x + y) / (2 * Math.max(1, size - 1));
      const o = (y * size + x) * 4;
      for (let c = 0; c < 3; c++) png.data[o + c] = Math.round(from[c] + (to[c] - from[c]) * t);
      png.data[o + 3] = 255;
    }
  }
  const buffer = PNG.sync.write(png);
  imageCache.set(cacheKey, buffer);
  return buffer;
}

export interface ByteRange {
  start: number;
  end: number;
}

/**
 * The single range of a "range" header over a body of `size` bytes: null when the
 * header is absent or not a single byte range (the whole body is sent), "unsatisfiable"
 * when it lies outside the body.
 */
export function parseRange(header: string | undefined, size: number): ByteRange | null | "unsatisfiable" {
  const match = header ? /^bytes=(\d*)-(\d*)$/.exec(header.trim()) : null;
  if (!match || (match[1] === "" && match[2] === "")) return null;
  if (match[1] === "") {
    const suffix = Number(match[2]);
    if (suffix === 0) return "unsatisfiable";
    return { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(match[1]);
  const end = match[2] === "" ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (start >= size || end < start) return "unsatisfiable";
  return { start, end };
}
