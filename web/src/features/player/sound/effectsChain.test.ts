import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultAudioEffects, type AudioEffects } from "../audioEffects";
import { bypassSettleMs, EffectsChain, limiterWanted, reverbSettleMs } from "./effectsChain";

/** An audio parameter that follows its schedule at once (enough to read where it is going). */
class Param {
  constructor(public value: number) {}
  cancelScheduledValues() {}
  setValueAtTime(v: number) {
    this.value = v;
  }
  setTargetAtTime(v: number) {
    this.value = v;
  }
}

class Node {
  connections: [Node, number, number][] = [];
  channelCount = 2;
  channelCountMode = "max";
  channelInterpretation = "speakers";
  connect(target: Node, output = 0, input = 0) {
    this.connections.push([target, output, input]);
    return target;
  }
  disconnect() {
    this.connections = [];
  }
}

const withParams = <T extends Node>(node: T, params: Record<string, number>) => Object.assign(node, Object.fromEntries(Object.entries(params).map(([k, v]) => [k, new Param(v)])));

class FakeAnalyser extends Node {
  fftSize = 0;
  /** RMS level in dB of what the analyser "hears". */
  levelDb = -120;
  getFloatTimeDomainData(out: Float32Array) {
    // A square wave of that RMS level.
    const amplitude = Math.pow(10, this.levelDb / 20);
    for (let i = 0; i < out.length; i += 1) out[i] = i % 2 ? amplitude : -amplitude;
  }
}

class FakeContext {
  currentTime = 0;
  sampleRate = 48000;
  buffersMade = 0;
  destination = new Node();
  createGain = () => withParams(new Node(), { gain: 1 });
  createBiquadFilter = () => Object.assign(withParams(new Node(), { gain: 0, frequency: 350, Q: 1 }), { type: "lowpass" });
  createChannelSplitter = () => new Node();
  createChannelMerger = () => new Node();
  createStereoPanner = () => withParams(new Node(), { pan: 0 });
  createDelay = () => withParams(new Node(), { delayTime: 0 });
  createConvolver = () => Object.assign(new Node(), { buffer: null as unknown });
  createDynamicsCompressor = () => withParams(new Node(), { threshold: -24, knee: 30, ratio: 12, attack: 0.003, release: 0.25 });
  createAnalyser = () => new FakeAnalyser();
  createBuffer = (channels: number, length: number) => {
    this.buffersMade += 1;
    const data = Array.from({ length: channels }, () => new Float32Array(length));
    return { length, numberOfChannels: channels, getChannelData: (c: number) => data[c] };
  };
}

function makeChain() {
  const ctx = new FakeContext();
  const chain = new EffectsChain(ctx as unknown as BaseAudioContext, ctx.destination as unknown as AudioNode);
  const p = (param: AudioParam) => (param as unknown as Param).value;
  return { ctx, chain, p, analyser: chain.analyser as unknown as FakeAnalyser };
}

const effects = (overrides: Partial<AudioEffects> = {}): AudioEffects => ({
  ...defaultAudioEffects,
  bands: defaultAudioEffects.bands.map((b) => ({ ...b })),
  enabled: true,
  ...overrides,
});

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("effects chain", () => {
  it("is neutral with effects disabled, even when the record says otherwise", () => {
    const { chain, p } = makeChain();
    chain.apply({ effects: { ...effects({ preampDb: 6, bassDb: 9, stereoWidth: 2, balance: 1, spatial: "hall", loudnessLeveler: true }), enabled: false }, normalize: false });
    expect([chain.input, chain.levelerMakeup, chain.normalizer, chain.spatialDry].map((n) => p(n.gain))).toEqual([1, 1, 1, 1]);
    expect([chain.bass, chain.treble, ...chain.bands].every((f) => p(f.gain) === 0)).toBe(true);
    expect([chain.leftToLeft, chain.rightToLeft, chain.leftToRight, chain.rightToRight].map((n) => p(n.gain))).toEqual([1, 0, 0, 1]);
    expect([p(chain.panner.pan), p(chain.reverbWet.gain), p(chain.crossfeed.gain)]).toEqual([0, 0, 0]);
    expect([p(chain.leveler.ratio), p(chain.limiter.ratio), p(chain.limiter.threshold)]).toEqual([1, 1, 0]);
    expect(chain.normalizeTimer).toBeNull();
    expect(chain.reverb.buffer).toBeNull();
  });

  it("keeps normalising with effects disabled, with the limiter on", () => {
    const { chain, p } = makeChain();
    chain.apply({ effects: { ...effects({ loudnessTarget: "loud" }), enabled: false }, normalize: true });
    expect(chain.normalizeTimer).not.toBeNull();
    expect([p(chain.limiter.threshold), p(chain.limiter.ratio), p(chain.limiter.attack)]).toEqual([-1, 20, 0.002]);
    expect(p(chain.input.gain)).toBe(1);
  });

  it("realises the settings: preamp, width matrix, pan, leveler and its makeup", () => {
    const { chain, p } = makeChain();
    const e = effects({ preampDb: -6, stereoWidth: 0, balance: -0.5, loudnessLeveler: true });
    e.bands[3] = { frequency: 300, gainDb: -2, q: 3 };
    chain.apply({ effects: e, normalize: false });
    expect(p(chain.input.gain)).toBeCloseTo(0.501, 3);
    expect([chain.leftToLeft, chain.rightToLeft, chain.leftToRight, chain.rightToRight].map((n) => p(n.gain))).toEqual([0.5, 0.5, 0.5, 0.5]);
    expect(p(chain.panner.pan)).toBe(-0.5);
    expect([p(chain.bands[3].gain), p(chain.bands[3].frequency), p(chain.bands[3].Q)]).toEqual([-2, 300, 3]);
    expect([p(chain.leveler.threshold), p(chain.leveler.knee), p(chain.leveler.ratio)]).toEqual([-24, 12, 3]);
    expect(p(chain.levelerMakeup.gain)).toBeCloseTo(1.585, 3);
    expect(chain.current.effects).toBe(e);
  });

  it.each<{ name: string; e: Partial<AudioEffects>; normalize?: boolean; band?: number; on: boolean }>([
    { name: "a band at +0.5 dB", e: {}, band: 0.5, on: true },
    { name: "bands at 0 or below", e: { preampDb: -3, bassDb: -2 }, band: -4, on: false },
    { name: "a positive preamp", e: { preampDb: 0.1 }, on: true },
    { name: "a treble boost", e: { trebleDb: 1 }, on: true },
    { name: "extra width", e: { stereoWidth: 1.2 }, on: true },
    { name: "narrower width", e: { stereoWidth: 0.5 }, on: false },
    { name: "crossfeed", e: { spatial: "crossfeed" }, on: true },
    { name: "normalisation", e: {}, normalize: true, on: true },
  ])("turns the limiter on for $name: $on", ({ e, normalize = false, band, on }) => {
    const settings = effects(e);
    if (band !== undefined) settings.bands[4].gainDb = band;
    expect(limiterWanted(settings, normalize)).toBe(on);
    const { chain, p } = makeChain();
    chain.apply({ effects: settings, normalize });
    expect(p(chain.limiter.ratio)).toBe(on ? 20 : 1);
  });

  it("builds a reverb's impulse once, and sets the wet, dry and crossfeed levels", () => {
    const { ctx, chain, p } = makeChain();
    chain.setSpatial("room", 1);
    expect([p(chain.reverbWet.gain), p(chain.spatialDry.gain), p(chain.crossfeed.gain)]).toEqual([0.35, 0.8, 0]);
    chain.setSpatial("off", 1);
    expect([p(chain.reverbWet.gain), p(chain.spatialDry.gain)]).toEqual([0, 1]);
    chain.setSpatial("room", 0.5);
    expect(ctx.buffersMade).toBe(1);
    chain.setSpatial("crossfeed", 4);
    expect(p(chain.crossfeed.gain)).toBeCloseTo(0.45);
    expect(p(chain.spatialDry.gain)).toBeCloseTo(1 / 1.225);
    chain.setSpatial("hall", 1);
    expect(ctx.buffersMade).toBe(2);
    expect(chain.reverbMode).toBe("hall");
  });

  it("joins the reverb's branch only while a reverb is chosen, cutting it off once its level has glided away", () => {
    const { chain } = makeChain();
    const joined = () => (chain.reverbWet as unknown as Node).connections.map(([target]) => target);
    expect(joined()).toEqual([]);
    chain.setSpatial("hall", 1);
    expect(joined()).toEqual([chain.leveler]);
    chain.setSpatial("crossfeed", 1);
    vi.advanceTimersByTime(reverbSettleMs - 1);
    expect(joined()).toEqual([chain.leveler]);
    // Chosen again within the glide: it stays joined.
    chain.setSpatial("room", 1);
    vi.advanceTimersByTime(reverbSettleMs);
    expect(joined()).toEqual([chain.leveler]);
    chain.setSpatial("off", 1);
    vi.advanceTimersByTime(reverbSettleMs);
    expect(joined()).toEqual([]);
  });

  it("settles a steady -20 dB programme towards the +6 dB bound with the loud target", () => {
    const { chain, p, analyser } = makeChain();
    chain.apply({ effects: effects({ loudnessTarget: "loud" }), normalize: true });
    analyser.levelDb = -20;
    vi.advanceTimersByTime(200 * 100);
    expect(chain.averageDb).toBeCloseTo(-20, 3);
    expect(p(chain.normalizer.gain)).toBeCloseTo(Math.pow(10, 6 / 20), 5);
  });

  it("ignores measurements below the silence gate, and resets when switched off", () => {
    const { chain, p, analyser } = makeChain();
    chain.apply({ effects: effects(), normalize: true });
    analyser.levelDb = -10;
    vi.advanceTimersByTime(200);
    const correction = p(chain.normalizer.gain);
    expect(correction).toBeCloseTo(Math.pow(10, -6 / 20), 5);
    analyser.levelDb = -50;
    vi.advanceTimersByTime(2000);
    expect(p(chain.normalizer.gain)).toBe(correction);
    expect(chain.averageDb).toBeCloseTo(-10, 3);

    chain.apply({ effects: effects(), normalize: false });
    expect([chain.normalizeTimer, chain.averageDb, p(chain.normalizer.gain)]).toEqual([null, null, 1]);
  });

  it("connects the graph in signal order", () => {
    const { ctx, chain } = makeChain();
    chain.apply({ effects: effects({ bassDb: 3 }), normalize: false });
    const next = (node: unknown) => (node as Node).connections.map(([target]) => target);
    expect(next(chain.input)).toEqual([chain.dryDelay, chain.effectsIn]);
    expect(next(chain.dryDelay)).toEqual([chain.dry]);
    expect(next(chain.dry)).toEqual([chain.limiter]);
    // The straight path waits as long as the leveler's look-ahead (288 frames at 48 kHz), so the two paths meet in step.
    expect(chain.dryDelay.delayTime.value).toBe(288 / 48000);
    expect(next(chain.effectsIn)).toEqual([chain.bass]);
    expect(next(chain.bass)).toEqual([chain.bands[0]]);
    expect(next(chain.bands[9])).toEqual([chain.treble]);
    expect(next(chain.levelerMakeup)).toEqual([chain.normalizer, chain.meterTap]);
    expect(next(chain.meterTap)).toEqual([chain.analyser]);
    expect(next(chain.normalizer)).toEqual([chain.wet]);
    expect(next(chain.wet)).toEqual([chain.limiter]);
    expect(next(chain.limiter)).toEqual([ctx.destination]);
    expect(next(chain.leftToRight)[0]).toBe(next(chain.rightToRight)[0]);
    expect((chain.leftToRight as unknown as Node).connections[0][2]).toBe(1);
  });

  describe("the straight path while nothing changes the sound", () => {
    // Whether the effects are joined to the graph (the graph computes what it can reach) and
    // where the two paths' gains are going, after the settings were applied in turn.
    const joined = (chain: EffectsChain) =>
      [chain.effectsIn, chain.wet, chain.meterTap].map((node) => (node as unknown as Node).connections.length > 0);
    it.each([
      { name: "new chain", steps: [], effectsOn: false },
      { name: "effects off", steps: [{ effects: effects({ enabled: false, bassDb: 6 }), normalize: false }], effectsOn: false },
      { name: "effects on at neutral values", steps: [{ effects: effects(), normalize: false }], effectsOn: false },
      { name: "one band raised", steps: [{ effects: effects({ bands: effects().bands.map((b, i) => ({ ...b, gainDb: i === 4 ? 2 : 0 })) }), normalize: false }], effectsOn: true },
      { name: "balance", steps: [{ effects: effects({ balance: -0.5 }), normalize: false }], effectsOn: true },
      { name: "crossfeed", steps: [{ effects: effects({ spatial: "crossfeed" }), normalize: false }], effectsOn: true },
      { name: "normaliser alone", steps: [{ effects: effects({ enabled: false }), normalize: true }], effectsOn: true },
      {
        name: "an effect, then back to neutral",
        steps: [{ effects: effects({ trebleDb: 4 }), normalize: false }, { effects: effects(), normalize: false }],
        effectsOn: false,
      },
    ])("$name", ({ steps, effectsOn }) => {
      const { chain, p } = makeChain();
      for (const sound of steps) chain.apply(sound);
      vi.advanceTimersByTime(bypassSettleMs);
      expect({ joined: joined(chain), wet: p(chain.wet.gain), dry: p(chain.dry.gain) }).toEqual({
        joined: [effectsOn, effectsOn, effectsOn],
        wet: effectsOn ? 1 : 0,
        dry: effectsOn ? 0 : 1,
      });
    });

    it("keeps the effects joined until the glide away from them has ended, and when they are wanted again meanwhile", () => {
      const { chain } = makeChain();
      chain.apply({ effects: effects({ bassDb: 3 }), normalize: false });
      chain.apply({ effects: effects(), normalize: false });
      vi.advanceTimersByTime(bypassSettleMs - 1);
      expect(joined(chain)).toEqual([true, true, true]);
      chain.apply({ effects: effects({ bassDb: 3 }), normalize: false });
      vi.advanceTimersByTime(bypassSettleMs);
      expect(joined(chain)).toEqual([true, true, true]);
    });
  });
});
