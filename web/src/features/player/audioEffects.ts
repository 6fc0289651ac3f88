// The user's sound settings: the record the effects chain realises and the sound screen edits,
// the built-in presets, the rules that repair any stored or received value, and the response
// curve the screen draws.

export interface EqualizerBand {
  /** Hz, a whole number after sanitising. */
  frequency: number;
  gainDb: number;
  q: number;
}

export type SpatialMode = "off" | "crossfeed" | "room" | "hall";
export type LoudnessTarget = "quiet" | "normal" | "loud";

export interface AudioEffects {
  enabled: boolean;
  presetId: string;
  preampDb: number;
  bands: EqualizerBand[];
  bassDb: number;
  trebleDb: number;
  balance: number;
  stereoWidth: number;
  loudnessLeveler: boolean;
  spatial: SpatialMode;
  spatialMix: number;
  loudnessTarget: LoudnessTarget;
}

export interface EqualizerPreset {
  id: string;
  name: string;
  preampDb: number;
  bands: EqualizerBand[];
  bassDb: number;
  trebleDb: number;
}

export interface SoundProfile {
  id: string;
  name: string;
  effects: AudioEffects;
}

/** The part of the document that is sanitised as a whole; `updatedAt` travels beside it. */
export interface EffectsSettings {
  effects: AudioEffects;
  customPresets: EqualizerPreset[];
  profiles: SoundProfile[];
}

export interface AudioEffectsSettings extends EffectsSettings {
  /** Local epoch ms of the last change; 0 when unknown. */
  updatedAt: number;
}

export const equalizerFrequencies = [32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000] as const;
export const defaultBandQ = 1.4;

export const loudnessTargets: Record<LoudnessTarget, number> = { quiet: -23, normal: -16, loud: -11 };

export const effectLimits = Object.freeze({
  gainDb: { min: -12, max: 12 },
  preampDb: { min: -12, max: 6 },
  shelfDb: { min: -12, max: 12 },
  frequency: { min: 20, max: 20000 },
  q: { min: 0.3, max: 8 },
  balance: { min: -1, max: 1 },
  stereoWidth: { min: 0, max: 2 },
  spatialMix: { min: 0, max: 1 },
  customPresets: 20,
  profiles: 10,
  nameLength: 32,
});

export const defaultPresetName = "My preset";
export const defaultProfileName = "My sound";
export const userPresetPrefix = "user-";
export const profilePrefix = "profile-";

const defaultBands = (): EqualizerBand[] => equalizerFrequencies.map((frequency) => ({ frequency, gainDb: 0, q: defaultBandQ }));

export const defaultAudioEffects: Readonly<AudioEffects> = Object.freeze({
  enabled: false,
  presetId: "flat",
  preampDb: 0,
  bands: defaultBands(),
  bassDb: 0,
  trebleDb: 0,
  balance: 0,
  stereoWidth: 1,
  loudnessLeveler: false,
  spatial: "off",
  spatialMix: 0.5,
  loudnessTarget: "normal",
});

/** A fresh, mutable copy of the defaults. */
export const defaultEffects = (): AudioEffects => ({ ...defaultAudioEffects, bands: defaultBands() });

const preset = (id: string, name: string, preampDb: number, gains: number[], bassDb = 0, trebleDb = 0): EqualizerPreset => ({
  id,
  name,
  preampDb,
  bands: equalizerFrequencies.map((frequency, i) => ({ frequency, gainDb: gains[i], q: defaultBandQ })),
  bassDb,
  trebleDb,
});

export const builtInPresets: readonly EqualizerPreset[] = [
  preset("flat", "Flat", 0, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0]),
  preset("bass-boost", "Bass boost", -4, [6, 5, 4, 2, 0, 0, 0, 0, 0, 0], 2, 0),
  preset("bass-reducer", "Bass reducer", 0, [-6, -5, -4, -2, 0, 0, 0, 0, 0, 0]),
  preset("treble-boost", "Treble boost", -3, [0, 0, 0, 0, 0, 1, 2, 4, 5, 6], 0, 1),
  preset("vocal", "Vocal", -2, [-2, -2, -1, 1, 3, 4, 3, 1, 0, -1]),
  preset("pop", "Pop", -2, [-1, 0, 2, 3, 4, 3, 1, 0, -1, -1]),
  preset("rock", "Rock", -3, [5, 4, 2, 0, -1, -1, 1, 3, 4, 5]),
  preset("electronic", "Electronic", -3, [5, 4, 1, 0, -2, 1, 0, 1, 4, 5]),
  preset("hip-hop", "Hip-hop", -4, [6, 5, 2, 3, -1, -1, 1, 0, 2, 3]),
  preset("jazz", "Jazz", -2, [3, 2, 1, 2, -1, -1, 0, 1, 2, 3]),
  preset("classical", "Classical", -2, [4, 3, 2, 1, -1, -1, 0, 2, 3, 4]),
  preset("acoustic", "Acoustic", -2, [4, 3, 2, 1, 1, 1, 2, 2, 3, 2]),
  preset("lounge", "Lounge", -1, [-3, -2, -1, 1, 3, 1, 0, -1, 1, 0]),
  preset("small-speakers", "Small speakers", -4, [0, 3, 5, 4, 1, 0, 0, 1, 2, 0]),
  preset("late-night", "Late night", 0, [-3, -2, -1, 0, 1, 2, 2, 1, -1, -2]),
  preset("deep", "Deep", -4, [5, 4, 3, 1, 0, -1, -1, 0, 1, 2], 2, -1),
  preset("loudness", "Loudness", -4, [5, 4, 2, 0, -1, -1, 0, 2, 4, 4]),
  preset("r-n-b", "R&B", -3, [4, 5, 3, 0, -2, -1, 1, 2, 2, 3]),
  preset("dance", "Dance", -4, [5, 6, 3, 0, 0, -1, 0, 2, 4, 4]),
  preset("metal", "Metal", -4, [4, 3, 1, 0, -2, 0, 2, 4, 4, 3]),
  preset("lo-fi", "Lo-fi", -1, [2, 2, 1, 1, 0, 0, -1, -3, -5, -7]),
  preset("piano", "Piano", -2, [1, 1, 0, 2, 3, 1, 3, 4, 2, 2]),
  preset("bollywood", "Bollywood", -3, [3, 3, 1, 0, 1, 3, 3, 2, 2, 2]),
  preset("spoken-word", "Spoken word", -2, [-6, -5, -3, 0, 2, 4, 4, 3, 1, -2]),
  preset("headphones", "Headphones", -3, [3, 2, 1, 0, 0, -1, 0, 2, 1, -1]),
  preset("car", "Car", -4, [4, 3, 2, 0, -1, 0, 1, 2, 3, 4]),
];

// ---- Sanitising ----

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A number from a number or a numeric text; NaN for anything else. */
function readNumber(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && value.trim() !== "") return Number(value);
  return Number.NaN;
}

function boundedNumber(value: unknown, range: { min: number; max: number }, fallback: number): number {
  const number = readNumber(value);
  if (!Number.isFinite(number)) return fallback;
  return Math.min(range.max, Math.max(range.min, Math.round(number * 100) / 100));
}

const presetIdPattern = /^[a-z0-9-]{1,40}$/;

/** A preset id of 1 to 40 characters of a-z, 0-9 and "-", else "custom". */
export function sanitizePresetId(value: unknown): string {
  return typeof value === "string" && presetIdPattern.test(value) ? value : "custom";
}

function sanitizeBands(value: unknown): EqualizerBand[] {
  if (!Array.isArray(value)) return defaultBands();
  return equalizerFrequencies.map((centre, i) => {
    const raw: Record<string, unknown> = isPlainObject(value[i]) ? value[i] : {};
    return {
      frequency: Math.round(boundedNumber(raw.frequency, effectLimits.frequency, centre)),
      gainDb: boundedNumber(raw.gainDb, effectLimits.gainDb, 0),
      q: boundedNumber(raw.q, effectLimits.q, defaultBandQ),
    };
  });
}

export function sanitizeAudioEffects(value: unknown): AudioEffects {
  if (!isPlainObject(value)) return defaultEffects();
  const d = defaultAudioEffects;
  const spatial: SpatialMode = (["off", "crossfeed", "room", "hall"] as const).find((mode) => mode === value.spatial) ?? "off";
  const loudnessTarget: LoudnessTarget = (["quiet", "normal", "loud"] as const).find((t) => t === value.loudnessTarget) ?? "normal";
  return {
    enabled: value.enabled === true,
    presetId: sanitizePresetId(value.presetId),
    preampDb: boundedNumber(value.preampDb, effectLimits.preampDb, d.preampDb),
    bands: sanitizeBands(value.bands),
    bassDb: boundedNumber(value.bassDb, effectLimits.shelfDb, d.bassDb),
    trebleDb: boundedNumber(value.trebleDb, effectLimits.shelfDb, d.trebleDb),
    balance: boundedNumber(value.balance, effectLimits.balance, d.balance),
    stereoWidth: boundedNumber(value.stereoWidth, effectLimits.stereoWidth, d.stereoWidth),
    loudnessLeveler: value.loudnessLeveler === true,
    spatial,
    spatialMix: boundedNumber(value.spatialMix, effectLimits.spatialMix, d.spatialMix),
    loudnessTarget,
  };
}

/** Control characters and angle brackets removed, trimmed, at most 32 characters; "" for a non-text. */
export function cleanPresetName(value: unknown): string {
  if (typeof value !== "string") return "";
  // eslint-disable-next-line no-control-regex
  return value.replace(/[\u0000-\u001f<>]/g, "").trim().slice(0, effectLimits.nameLength);
}

/** Keeps, in order, the first `limit` objects with a fresh id of the prefix and a non-empty name. */
function sanitizeList<T>(value: unknown, prefix: string, limit: number, make: (raw: Record<string, unknown>, id: string, name: string) => T): T[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const kept: T[] = [];
  for (const element of value) {
    if (kept.length >= limit) break;
    if (!isPlainObject(element)) continue;
    const id = sanitizePresetId(element.id);
    const name = cleanPresetName(element.name);
    if (!id.startsWith(prefix) || name === "" || seen.has(id)) continue;
    seen.add(id);
    kept.push(make(element, id, name));
  }
  return kept;
}

export function sanitizeEffectsSettings(value: unknown): EffectsSettings {
  if (!isPlainObject(value)) return { effects: defaultEffects(), customPresets: [], profiles: [] };
  return {
    effects: sanitizeAudioEffects(value.effects),
    customPresets: sanitizeList(value.customPresets, userPresetPrefix, effectLimits.customPresets, (raw, id, name) => {
      const { preampDb, bands, bassDb, trebleDb } = sanitizeAudioEffects(raw);
      return { id, name, preampDb, bands, bassDb, trebleDb };
    }),
    profiles: sanitizeList(value.profiles, profilePrefix, effectLimits.profiles, (raw, id, name) => ({
      id,
      name,
      effects: sanitizeAudioEffects(raw.effects),
    })),
  };
}

/** A stored or received document with its stamp; null for a value that is not an object. */
export function readEffectsDocument(value: unknown): AudioEffectsSettings | null {
  if (!isPlainObject(value)) return null;
  const updatedAt = Number(value.updatedAt);
  return { ...sanitizeEffectsSettings(value), updatedAt: Number.isFinite(updatedAt) ? updatedAt : 0 };
}

// ---- Presets and profiles ----

const copyBands = (bands: EqualizerBand[]) => bands.map((band) => ({ ...band }));

/** The id seed's safe part: a-z, 0-9 and "-", lower-cased, at most 30 characters. */
const seedPart = (seed: string) =>
  seed
    .replace(/[^a-zA-Z0-9-]/g, "")
    .toLowerCase()
    .slice(0, 30);

/** The local time in base 36 followed by six random base-36 characters. */
export function makeIdSeed(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = "";
  for (let i = 0; i < 6; i += 1) tail += Math.floor(random() * 36).toString(36);
  return Math.floor(now).toString(36) + tail;
}

export function makeUserPreset(effects: AudioEffects, name: unknown, seed: string): EqualizerPreset {
  return {
    id: userPresetPrefix + seedPart(seed),
    name: cleanPresetName(name) || defaultPresetName,
    preampDb: effects.preampDb,
    bands: copyBands(effects.bands),
    bassDb: effects.bassDb,
    trebleDb: effects.trebleDb,
  };
}

export function makeSoundProfile(effects: AudioEffects, name: unknown, seed: string): SoundProfile {
  return {
    id: profilePrefix + seedPart(seed),
    name: cleanPresetName(name) || defaultProfileName,
    effects: { ...effects, bands: copyBands(effects.bands), enabled: true },
  };
}

/** The preset's curve over the effects; balance, width, leveler, spatial and target stay. */
export function applyPresetToEffects(effects: AudioEffects, preset: EqualizerPreset): AudioEffects {
  return {
    ...effects,
    enabled: true,
    presetId: preset.id,
    preampDb: preset.preampDb,
    bands: copyBands(preset.bands),
    bassDb: preset.bassDb,
    trebleDb: preset.trebleDb,
  };
}

// ---- The response curve ----

/** n frequencies from 20 Hz to 20000 Hz, evenly spaced on a logarithmic axis. */
export function logFrequencies(n: number): number[] {
  if (n <= 0) return [];
  if (n === 1) return [20];
  return Array.from({ length: n }, (_, i) => 20 * Math.pow(1000, i / (n - 1)));
}

export const responseSampleRate = 48000;

type Biquad = [b0: number, b1: number, b2: number, a0: number, a1: number, a2: number];

function peaking(f0: number, gainDb: number, q: number): Biquad {
  const a = Math.pow(10, gainDb / 40);
  const w0 = (2 * Math.PI * f0) / responseSampleRate;
  const alpha = Math.sin(w0) / (2 * q);
  const cos = Math.cos(w0);
  return [1 + alpha * a, -2 * cos, 1 - alpha * a, 1 + alpha / a, -2 * cos, 1 - alpha / a];
}

function shelf(kind: "low" | "high", f0: number, gainDb: number): Biquad {
  const a = Math.pow(10, gainDb / 40);
  const w0 = (2 * Math.PI * f0) / responseSampleRate;
  const alpha = (Math.sin(w0) / 2) * Math.SQRT2;
  const cos = Math.cos(w0);
  const root = 2 * Math.sqrt(a) * alpha;
  if (kind === "low") {
    return [
      a * (a + 1 - (a - 1) * cos + root),
      2 * a * (a - 1 - (a + 1) * cos),
      a * (a + 1 - (a - 1) * cos - root),
      a + 1 + (a - 1) * cos + root,
      -2 * (a - 1 + (a + 1) * cos),
      a + 1 + (a - 1) * cos - root,
    ];
  }
  return [
    a * (a + 1 + (a - 1) * cos + root),
    -2 * a * (a - 1 + (a + 1) * cos),
    a * (a + 1 + (a - 1) * cos - root),
    a + 1 - (a - 1) * cos + root,
    2 * (a - 1 - (a + 1) * cos),
    a + 1 - (a - 1) * cos - root,
  ];
}

function magnitudeDb([b0, b1, b2, a0, a1, a2]: Biquad, f: number): number {
  const w = (2 * Math.PI * f) / responseSampleRate;
  const c1 = Math.cos(w);
  const s1 = Math.sin(w);
  const c2 = Math.cos(2 * w);
  const s2 = Math.sin(2 * w);
  const numerator = (b0 + b1 * c1 + b2 * c2) ** 2 + (b1 * s1 + b2 * s2) ** 2;
  const denominator = (a0 + a1 * c1 + a2 * c2) ** 2 + (a1 * s1 + a2 * s2) ** 2;
  return 10 * Math.log10(numerator / denominator);
}

/** The equaliser's intended response in dB at each frequency (0 everywhere while disabled). */
export function equalizerResponse(effects: AudioEffects, frequencies: readonly number[]): number[] {
  if (!effects.enabled) return frequencies.map(() => 0);
  const filters: Biquad[] = [
    shelf("low", 100, effects.bassDb),
    shelf("high", 8000, effects.trebleDb),
    ...effects.bands.map((band) => peaking(band.frequency, band.gainDb, band.q)),
  ];
  return frequencies.map((f) => filters.reduce((sum, filter) => sum + magnitudeDb(filter, f), effects.preampDb));
}
