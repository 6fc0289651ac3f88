// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  builtInPresets,
  cleanPresetName,
  defaultAudioEffects,
  equalizerFrequencies,
  equalizerResponse,
  logFrequencies,
  readEffectsDocument,
  sanitizeAudioEffects,
  sanitizeEffectsSettings,
  type AudioEffects,
} from "./audioEffects";

const bandsOf = (n: number, gainDb = 3) => Array.from({ length: n }, (_, i) => ({ frequency: 100 * (i + 1), gainDb, q: 2 }));

describe("sanitizeAudioEffects", () => {
  it.each<{ name: string; input: Record<string, unknown>; check: (e: AudioEffects) => unknown; expected: unknown }>([
    { name: "a preamp given as text is rounded", input: { preampDb: "3.456" }, check: (e) => e.preampDb, expected: 3.46 },
    { name: "a preamp above the bound is clamped", input: { preampDb: 9 }, check: (e) => e.preampDb, expected: 6 },
    { name: "a width of null takes the default", input: { stereoWidth: null }, check: (e) => e.stereoWidth, expected: 1 },
    { name: "a blank text takes the default", input: { balance: " " }, check: (e) => e.balance, expected: 0 },
    { name: "an infinite gain takes the default", input: { bassDb: Infinity }, check: (e) => e.bassDb, expected: 0 },
    { name: "twelve bands keep the first ten", input: { bands: bandsOf(12) }, check: (e) => e.bands.map((b) => b.frequency), expected: bandsOf(10).map((b) => b.frequency) },
    { name: "three bands get seven defaults", input: { bands: bandsOf(3) }, check: (e) => e.bands.slice(2, 4), expected: [{ frequency: 300, gainDb: 3, q: 2 }, { frequency: 250, gainDb: 0, q: 1.4 }] },
    { name: "a band frequency of 19.4 becomes 20", input: { bands: [{ frequency: 19.4 }] }, check: (e) => e.bands[0].frequency, expected: 20 },
    { name: "a band frequency of 1000.6 becomes 1001", input: { bands: [{ frequency: 1000.6 }] }, check: (e) => e.bands[0].frequency, expected: 1001 },
    { name: "band gain and Q are bounded", input: { bands: [{ gainDb: 40, q: 0.01 }] }, check: (e) => e.bands[0], expected: { frequency: 32, gainDb: 12, q: 0.3 } },
    { name: "a band that is not an object is defaulted", input: { bands: [7] }, check: (e) => e.bands[0], expected: { frequency: 32, gainDb: 0, q: 1.4 } },
    { name: "bands that are not an array", input: { bands: "loud" }, check: (e) => e.bands, expected: defaultAudioEffects.bands },
    { name: "an upper-case preset id", input: { presetId: "Rock" }, check: (e) => e.presetId, expected: "custom" },
    { name: "a 41-character preset id", input: { presetId: "a".repeat(41) }, check: (e) => e.presetId, expected: "custom" },
    { name: "a truthy enabled is not true", input: { enabled: "true", loudnessLeveler: 1 }, check: (e) => [e.enabled, e.loudnessLeveler], expected: [false, false] },
    { name: "unknown enumerations", input: { spatial: "cathedral", loudnessTarget: "max" }, check: (e) => [e.spatial, e.loudnessTarget], expected: ["off", "normal"] },
    { name: "known enumerations", input: { spatial: "hall", loudnessTarget: "loud" }, check: (e) => [e.spatial, e.loudnessTarget], expected: ["hall", "loud"] },
  ])("$name", ({ input, check, expected }) => {
    expect(check(sanitizeAudioEffects(input))).toEqual(expected);
  });

  it.each([null, [], 3, "x"])("gives the defaults for %j", (value) => {
    expect(sanitizeAudioEffects(value)).toEqual(defaultAudioEffects);
  });
});

describe("sanitizeEffectsSettings", () => {
  it("keeps valid presets and profiles in order, dropping bad ids, empty names and repeats", () => {
    const settings = sanitizeEffectsSettings({
      effects: { enabled: true },
      customPresets: [
        { id: "user-a", name: "First", preampDb: -20, bands: bandsOf(10, 20) },
        { id: "user-a", name: "Repeat" },
        { id: "user-B", name: "Capitals" },
        { id: "flat", name: "Not a user id" },
        { id: "user-c", name: "<>" },
        { id: "user-d", name: "  Name\u0007 <b>  " },
        "junk",
      ],
      profiles: [{ id: "profile-x", name: "Mine", effects: { enabled: false, preampDb: 2 } }, { id: "user-y", name: "Wrong prefix" }],
    });
    expect(settings.effects.enabled).toBe(true);
    expect(settings.customPresets.map((p) => [p.id, p.name])).toEqual([
      ["user-a", "First"],
      ["user-d", "Name b"],
    ]);
    expect(settings.customPresets[0]).toMatchObject({ preampDb: -12, bassDb: 0, trebleDb: 0 });
    expect(settings.customPresets[0].bands.every((b) => b.gainDb === 12)).toBe(true);
    expect(settings.profiles).toEqual([{ id: "profile-x", name: "Mine", effects: { ...defaultAudioEffects, presetId: "custom", preampDb: 2 } }]);
  });

  it("keeps at most 20 presets and 10 profiles", () => {
    const settings = sanitizeEffectsSettings({
      customPresets: Array.from({ length: 25 }, (_, i) => ({ id: `user-${i}`, name: `P${i}` })),
      profiles: Array.from({ length: 12 }, (_, i) => ({ id: `profile-${i}`, name: `S${i}` })),
    });
    expect(settings.customPresets).toHaveLength(20);
    expect(settings.profiles).toHaveLength(10);
    expect(settings.customPresets[19].id).toBe("user-19");
  });

  it("reads a document's stamp, and a non-object as no document", () => {
    expect(readEffectsDocument({ updatedAt: "12" })?.updatedAt).toBe(12);
    expect(readEffectsDocument({ updatedAt: "soon" })?.updatedAt).toBe(0);
    expect(readEffectsDocument([1])).toBeNull();
    expect(sanitizeEffectsSettings(null)).toEqual({ effects: defaultAudioEffects, customPresets: [], profiles: [] });
  });

  it.each([
    ["  Evening\n", "Evening"],
    ["<script>x</script>", "scriptx/script"],
    ["a".repeat(40), "a".repeat(32)],
    [42, ""],
  ])("cleans the name %j", (input, expected) => {
    expect(cleanPresetName(input)).toBe(expected);
  });
});

describe("the built-in presets", () => {
  it("has 26 presets with ten bands at the standard centres and Q 1.4", () => {
    expect(builtInPresets).toHaveLength(26);
    expect(new Set(builtInPresets.map((p) => p.id)).size).toBe(26);
    for (const preset of builtInPresets) {
      expect(preset.bands.map((b) => b.frequency)).toEqual([...equalizerFrequencies]);
      expect(preset.bands.every((b) => b.q === 1.4)).toBe(true);
      expect(sanitizeAudioEffects({ presetId: preset.id }).presetId).toBe(preset.id);
    }
  });
});

/** Runs the cookbook biquad as a difference equation over a sine and measures the gain. */
function measuredGainDb(coefficients: number[], f: number, rate = 48000): number {
  const [b0, b1, b2, a0, a1, a2] = coefficients;
  let x1 = 0;
  let x2 = 0;
  let y1 = 0;
  let y2 = 0;
  let inPower = 0;
  let outPower = 0;
  const settle = rate; // one second
  const length = settle + rate;
  for (let n = 0; n < length; n += 1) {
    const x = Math.sin((2 * Math.PI * f * n) / rate);
    const y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    if (n >= settle) {
      inPower += x * x;
      outPower += y * y;
    }
  }
  return 10 * Math.log10(outPower / inPower);
}

function cookbook(kind: "peaking" | "lowshelf" | "highshelf", f0: number, gainDb: number, q = 1): number[] {
  const A = 10 ** (gainDb / 40);
  const w0 = (2 * Math.PI * f0) / 48000;
  const cs = Math.cos(w0);
  if (kind === "peaking") {
    const al = Math.sin(w0) / (2 * q);
    return [1 + al * A, -2 * cs, 1 - al * A, 1 + al / A, -2 * cs, 1 - al / A];
  }
  const al = (Math.sin(w0) / 2) * Math.sqrt((A + 1 / A) * (1 / 1 - 1) + 2);
  const s = 2 * Math.sqrt(A) * al;
  return kind === "lowshelf"
    ? [A * (A + 1 - (A - 1) * cs + s), 2 * A * (A - 1 - (A + 1) * cs), A * (A + 1 - (A - 1) * cs - s), A + 1 + (A - 1) * cs + s, -2 * (A - 1 + (A + 1) * cs), A + 1 + (A - 1) * cs - s]
    : [A * (A + 1 + (A - 1) * cs + s), -2 * A * (A - 1 + (A + 1) * cs), A * (A + 1 + (A - 1) * cs - s), A + 1 - (A - 1) * cs + s, 2 * (A - 1 - (A + 1) * cs), A + 1 - (A - 1) * cs - s];
}

describe("equalizerResponse", () => {
  const flat = (): AudioEffects => ({ ...defaultAudioEffects, enabled: true, bands: defaultAudioEffects.bands.map((b) => ({ ...b })) });

  it("is 0 dB everywhere while disabled, whatever the preamp", () => {
    expect(equalizerResponse({ ...defaultAudioEffects, preampDb: -12, bassDb: 9 }, logFrequencies(5))).toEqual([0, 0, 0, 0, 0]);
  });

  it("spaces frequencies from 20 Hz to 20 kHz on a log axis", () => {
    const f = logFrequencies(4);
    expect(f[0]).toBe(20);
    expect(f[3]).toBeCloseTo(20000, 6);
    expect(f[1] / f[0]).toBeCloseTo(f[2] / f[1], 9);
  });

  it("matches a filter run sample by sample, for a peak, both shelves and their sum", () => {
    const effects = flat();
    effects.preampDb = -3;
    effects.bassDb = 6;
    effects.trebleDb = -4;
    effects.bands[5] = { frequency: 1000, gainDb: 9, q: 2 };
    const frequencies = [50, 300, 1000, 3000, 12000];
    const curve = equalizerResponse(effects, frequencies);
    frequencies.forEach((f, i) => {
      const expected =
        -3 +
        measuredGainDb(cookbook("lowshelf", 100, 6), f) +
        measuredGainDb(cookbook("highshelf", 8000, -4), f) +
        measuredGainDb(cookbook("peaking", 1000, 9, 2), f);
      expect(curve[i]).toBeCloseTo(expected, 1);
    });
  });

  it("reaches each band's gain at its centre when only that band is set", () => {
    equalizerFrequencies.forEach((centre, i) => {
      const effects = flat();
      effects.bands[i].gainDb = 12;
      expect(equalizerResponse(effects, [centre])[0]).toBeGreaterThan(11.5);
    });
  });
});
