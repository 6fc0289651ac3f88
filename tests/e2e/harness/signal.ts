// Analysis of a recording of the page's audio output: how loud it is, and which of the test
// service's tones sound, millisecond by millisecond. Pure functions over samples, so they can
// be checked on made-up signals.

export interface Recording {
  sampleRate: number;
  /** Mono samples (the channels averaged). */
  samples: Float32Array;
  /** Spans of the recording, in ms from its start, that the recorder missed (filled with silence). */
  dropouts: [number, number][];
}

/** Length of one step of the envelopes, in ms. */
export const stepMs = 1;
/** The window a tone's level is read over: a triangle this long (two boxes of half its length). */
export const toneWindowMs = 40;

/**
 * The amplitude of a sine of `hz` in the recording, one value per ms: the signal mixed down
 * by the tone and averaged over a triangular window of `windowMs` centred on each step. A
 * steady sine of amplitude A reads A; another tone more than 2000 / `windowMs` Hz away reads
 * well under a tenth of its amplitude.
 */
export function toneEnvelope(recording: Recording, hz: number, windowMs = toneWindowMs): Float32Array {
  const { samples, sampleRate } = recording;
  const perStep = sampleRate / 1000;
  const steps = Math.floor(samples.length / perStep);
  const re = new Float64Array(steps);
  const im = new Float64Array(steps);
  const w = (2 * Math.PI * hz) / sampleRate;
  for (let s = 0; s < steps; s++) {
    let sr = 0;
    let si = 0;
    const end = Math.floor((s + 1) * perStep);
    for (let i = Math.floor(s * perStep); i < end; i++) {
      sr += samples[i] * Math.cos(w * i);
      si -= samples[i] * Math.sin(w * i);
    }
    re[s] = sr;
    im[s] = si;
  }
  const half = Math.max(1, Math.round(windowMs / 2 / stepMs));
  const boxRe = box(box(re, half), half);
  const boxIm = box(box(im, half), half);
  const out = new Float32Array(steps);
  const norm = 2 / (half * half * perStep);
  for (let s = 0; s < steps; s++) out[s] = Math.hypot(boxRe[s], boxIm[s]) * norm;
  return out;
}

/** Sums of `n` neighbouring values, centred. */
function box(values: Float64Array, n: number): Float64Array {
  const out = new Float64Array(values.length);
  let sum = 0;
  const lead = Math.floor(n / 2);
  for (let i = 0; i < values.length + lead; i++) {
    if (i < values.length) sum += values[i];
    if (i - n >= 0) sum -= values[i - n];
    const at = i - lead;
    if (at >= 0 && at < values.length) out[at] = sum;
  }
  return out;
}

/** The RMS level in dB (full scale 0 dB) of each `windowMs` window; −Infinity for silence. */
export function levelsDb(recording: Recording, windowMs: number): number[] {
  const { samples, sampleRate } = recording;
  const size = Math.max(1, Math.round((sampleRate * windowMs) / 1000));
  const out: number[] = [];
  for (let start = 0; start + size <= samples.length; start += size) {
    let sum = 0;
    for (let i = start; i < start + size; i++) sum += samples[i] * samples[i];
    out.push(10 * Math.log10(sum / size));
  }
  return out;
}

export interface Span {
  startMs: number;
  endMs: number;
}

/**
 * Where a tone sounds: the runs of steps whose amplitude is at least `fraction` of `reference`
 * (its steady amplitude). Runs closer than `bridgeMs` are joined.
 */
export function spansAbove(envelope: Float32Array, reference: number, fraction = 0.5, bridgeMs = 0): Span[] {
  const spans: Span[] = [];
  const limit = reference * fraction;
  let start = -1;
  for (let s = 0; s <= envelope.length; s++) {
    const on = s < envelope.length && envelope[s] >= limit;
    if (on && start < 0) start = s;
    if (!on && start >= 0) {
      const last = spans.at(-1);
      if (last && start * stepMs - last.endMs <= bridgeMs) last.endMs = s * stepMs;
      else spans.push({ startMs: start * stepMs, endMs: s * stepMs });
      start = -1;
    }
  }
  return spans;
}

/** The amplitude a tone holds for most of where it sounds: the median of its upper tenth. */
export function steadyAmplitude(envelope: Float32Array): number {
  const sorted = Float32Array.from(envelope).sort();
  const top = sorted.subarray(Math.floor(sorted.length * 0.9));
  return top.length > 0 ? top[Math.floor(top.length / 2)] : 0;
}

export interface Join {
  from: string;
  to: string;
  /** Silence between the two songs, ms (0 when they touch or overlap). */
  gapMs: number;
  /** Time both sound, ms. */
  overlapMs: number;
  /** False when the recorder missed part of the join, whose gap and overlap then tell nothing. */
  measured: boolean;
  /**
   * How much shorter the outgoing song sounded than it lasts, ms (negative: longer); null when
   * the recorder missed part of it, or for the first song, which may have started before.
   */
  lostMs: number | null;
}

export interface Song {
  id: string;
  hz: number;
  durationMs: number;
}

/**
 * The tone files fade in and out over 10 ms, so a song read at half its amplitude sounds this
 * much shorter than it lasts.
 */
export const edgeFadeMs = 10;

/**
 * On a busy machine the web view's media pipeline now and then runs dry for a moment inside a
 * song (a hole of 10 to 20 ms, the recorder running on); a song's turn runs on over holes up to
 * this long, which are no join. The song after next, leaking, sounds seconds away from its turn.
 */
export const hiccupMs = 150;

/**
 * The joins between consecutive songs of `songs` as heard in the recording: each song's span
 * at half its steady amplitude, the silence or overlap between neighbours, and how much of
 * each outgoing song was not heard. The first song may have started before the recording.
 */
export function joinsOf(recording: Recording, songs: Song[], amplitude: number): { joins: Join[]; spans: Span[][] } {
  const spans = songs.map((song) => bridgeDropouts(spansAbove(toneEnvelope(recording, song.hz), amplitude, 0.5, hiccupMs), recording));
  const joins: Join[] = [];
  // A song's turn is its longest span; a blip elsewhere is the stray check's business.
  const turns = spans.map((list) => list.reduce<Span | null>((best, span) => (!best || span.endMs - span.startMs > best.endMs - best.startMs ? span : best), null));
  for (let i = 0; i + 1 < songs.length; i++) {
    const a = turns[i];
    const b = turns[i + 1];
    if (!a || !b) continue;
    // Each song reads half its level a half edge inside its ends.
    const gap = b.startMs - a.endMs - edgeFadeMs;
    const heard = a.endMs - a.startMs;
    joins.push({
      from: songs[i].id,
      to: songs[i + 1].id,
      gapMs: Math.max(0, gap),
      overlapMs: Math.max(0, -gap),
      measured: !missed(recording, Math.min(a.endMs, b.startMs), Math.max(a.endMs, b.startMs)),
      lostMs: i === 0 || missed(recording, a.startMs, a.endMs) ? null : songs[i].durationMs - edgeFadeMs - heard,
    });
  }
  return { joins, spans };
}

/** How far a dropout blurs the envelopes around it, ms. */
const dropoutReach = toneWindowMs / 2 + 5;

/** Whether the recorder missed anything near [fromMs, toMs]. */
function missed(recording: Recording, fromMs: number, toMs: number): boolean {
  return recording.dropouts.some(([start, end]) => start - dropoutReach <= toMs && end + dropoutReach >= fromMs);
}

/** How much of [fromMs, toMs] the recorder did not miss: the stretches it missed, with their reach, left out. */
function unmissedMs(recording: Recording, fromMs: number, toMs: number): number {
  const reached = recording.dropouts
    .map(([start, end]) => [Math.max(fromMs, start - dropoutReach), Math.min(toMs, end + dropoutReach)] as const)
    .filter(([start, end]) => end > start)
    .sort((a, b) => a[0] - b[0]);
  let left = toMs - fromMs;
  let covered = fromMs;
  for (const [start, end] of reached) {
    left -= Math.max(0, end - Math.max(start, covered));
    covered = Math.max(covered, end);
  }
  return left;
}

/**
 * Joins neighbouring spans whose gap the recorder missed, all but a hiccup of it: the song may
 * well have sounded there. A long silence with a missed stretch inside it stays a silence.
 */
function bridgeDropouts(spans: Span[], recording: Recording): Span[] {
  const out: Span[] = [];
  for (const span of spans) {
    const last = out.at(-1);
    if (last && missed(recording, last.endMs, span.startMs) && unmissedMs(recording, last.endMs, span.startMs) < hiccupMs) last.endMs = span.endMs;
    else out.push({ ...span });
  }
  return out;
}

/** Time from `fromMs` on where `hz` reads above `fraction` of `amplitude` outside the given spans (± `marginMs`). */
export function strayMs(recording: Recording, hz: number, amplitude: number, allowed: Span[], fromMs = 0, marginMs = 30, fraction = 0.1): number {
  return straySpans(recording, hz, amplitude, allowed, fromMs, marginMs, fraction).reduce((sum, span) => sum + span.endMs - span.startMs, 0);
}

/**
 * Where `strayMs` counts: the runs of that time, so that a report can say where a tone strayed.
 * A step counts only where the tone stands out from its neighbourhood: a tone reads near nothing
 * 50 Hz away (the window's first null), while a jump in the signal (a hole the web view's
 * pipeline left, the edge of a stretch the recorder missed) reads alike at every pitch near it.
 * Steps the recorder missed, and their reach, tell nothing and are left out.
 */
export function straySpans(recording: Recording, hz: number, amplitude: number, allowed: Span[], fromMs = 0, marginMs = 30, fraction = 0.1): Span[] {
  const envelope = toneEnvelope(recording, hz);
  const below = toneEnvelope(recording, hz - 50);
  const above = toneEnvelope(recording, hz + 50);
  const out: Span[] = [];
  for (let s = Math.ceil(fromMs / stepMs); s < envelope.length; s++) {
    if (envelope[s] < amplitude * fraction || envelope[s] < 2 * Math.max(below[s], above[s])) continue;
    const t = s * stepMs;
    if (allowed.some((span) => t >= span.startMs - marginMs && t < span.endMs + marginMs)) continue;
    if (missed(recording, t, t + stepMs)) continue;
    const last = out.at(-1);
    if (last && last.endMs === t) last.endMs = t + stepMs;
    else out.push({ startMs: t, endMs: t + stepMs });
  }
  return out;
}

/** Decodes the recorder's transfer form: little-endian 16-bit samples in base64. */
export function decodeSamples(base64: string): Float32Array {
  const bytes = Buffer.from(base64, "base64");
  const out = new Float32Array(bytes.length / 2);
  for (let i = 0; i < out.length; i++) out[i] = bytes.readInt16LE(i * 2) / 32768;
  return out;
}

/** Songs whose tone rises a step every rung (the test service's "ladder-n"): song `song`, rung `rung` sounds at `baseHz` + (song · `rungs` + rung) · `stepHz`. */
export interface Ladder {
  baseHz: number;
  stepHz: number;
  rungMs: number;
  rungs: number;
  songs: number;
}

/** One rung heard: which song (from 0) and rung, from the first to the last ms it sounds, and how long it sounds in all. */
export interface HeardRung {
  song: number;
  rung: number;
  startMs: number;
  endMs: number;
  soundMs: number;
}

/** Blips of another rung shorter than this (where two rungs meet, in the reading window) are no rung heard. */
const rungBlipMs = 30;

/**
 * What a recording of ladder songs plays, rung by rung: each ms the loudest rung, when it sounds
 * above half the steady amplitude; runs of one rung, blips dropped, joined across the silence or
 * blips between them.
 */
export function heardRungs(recording: Recording, ladder: Ladder): HeardRung[] {
  const count = ladder.songs * ladder.rungs;
  const envelopes = Array.from({ length: count }, (_, i) => toneEnvelope(recording, ladder.baseHz + i * ladder.stepHz));
  const steps = envelopes[0]?.length ?? 0;
  const loudest = new Float32Array(steps);
  const which = new Int32Array(steps).fill(-1);
  for (let s = 0; s < steps; s++) {
    for (let i = 0; i < count; i++) {
      if (envelopes[i][s] > loudest[s]) {
        loudest[s] = envelopes[i][s];
        which[s] = i;
      }
    }
  }
  const limit = steadyAmplitude(loudest) / 2;
  const runs: { index: number; start: number; end: number }[] = [];
  for (let s = 0; s < steps; s++) {
    const index = loudest[s] >= limit ? which[s] : -1;
    const last = runs.at(-1);
    if (index < 0) continue;
    if (last && last.index === index && last.end === s) last.end = s + 1;
    else runs.push({ index, start: s, end: s + 1 });
  }
  const heard: HeardRung[] = [];
  for (const run of runs.filter((r) => r.end - r.start >= rungBlipMs)) {
    const last = heard.at(-1);
    const sound = (run.end - run.start) * stepMs;
    if (last && last.song * ladder.rungs + last.rung === run.index) {
      last.endMs = run.end * stepMs;
      last.soundMs += sound;
    } else {
      heard.push({ song: Math.floor(run.index / ladder.rungs), rung: run.index % ladder.rungs, startMs: run.start * stepMs, endMs: run.end * stepMs, soundMs: sound });
    }
  }
  return heard;
}
