// The Web Audio graph between the two players and the output: preamp, shelves, ten-band
// equaliser, stereo width, balance, crossfeed, reverb, leveler, loudness normaliser and a
// safety limiter. Every parameter change glides, so moving a slider never clicks. While no
// setting changes the sound, the signal goes straight to the limiter and the effects are cut
// off from the graph, which then does not compute them; switching glides between the two
// paths, so it never clicks either.
import { defaultAudioEffects, equalizerFrequencies, loudnessTargets, type AudioEffects, type SpatialMode } from "../audioEffects";

export interface EngineSound {
  effects: AudioEffects;
  /** Volume normalisation on. */
  normalize: boolean;
}

export const defaultEngineSound: EngineSound = Object.freeze({ effects: defaultAudioEffects, normalize: false });

export const rampTimeConstant = 0.04;
export const spatialGlide = 0.08;
export const levelerMakeupDb = 4;
export const crossfeedCutoffHz = 700;
export const crossfeedDelaySeconds = 0.0003;
export const crossfeedAmount = 0.45;
export const analyserSize = 2048;
export const measurementPeriodMs = 200;
export const silenceGateDb = -45;
export const levelSmoothing = 0.07;
export const normaliserRange = { min: -9, max: 6 } as const;

export type ReverbMode = "room" | "hall";
export const reverbPresets: Record<ReverbMode, { decay: number; preDelay: number; wet: number }> = {
  room: { decay: 0.6, preDelay: 0.008, wet: 0.35 },
  hall: { decay: 2.4, preDelay: 0.025, wet: 0.3 },
};

interface CompressorSettings {
  threshold: number;
  knee: number;
  ratio: number;
  attack: number;
  release: number;
}

/**
 * A compressor node looks ahead: it passes its input on 6 ms late, counted in whole frames
 * (264 at 44.1 kHz, measured in the web view). The effects path runs through the leveler and
 * the straight path does not, so while the switch between them glides, the two would sound
 * 6 ms apart and comb-filter; the straight path waits as long.
 */
export function compressorDelaySeconds(sampleRate: number): number {
  return Math.floor(0.006 * sampleRate) / sampleRate;
}

export const levelerSettings: { on: CompressorSettings; off: CompressorSettings } = {
  on: { threshold: -24, knee: 12, ratio: 3, attack: 0.01, release: 0.25 },
  off: { threshold: 0, knee: 0, ratio: 1, attack: 0.01, release: 0.25 },
};

export const limiterSettings: { on: CompressorSettings; off: CompressorSettings } = {
  on: { threshold: -1, knee: 0, ratio: 20, attack: 0.002, release: 0.1 },
  off: { threshold: 0, knee: 0, ratio: 1, attack: 0.002, release: 0.1 },
};

/** How long after a reverb is turned off its branch is cut off: the wet level's glide to 0. */
export const reverbSettleMs = 500;
/** How long after the switch to the straight path the effects are cut off: the glide's end. */
export const bypassSettleMs = 300;

const dbToGain = (db: number) => Math.pow(10, db / 20);

/** Whether these settings change the sound at all (with neither, the effects are left out). */
export function effectsWanted(sound: EngineSound): boolean {
  if (sound.normalize) return true;
  const e = sound.effects;
  if (!e.enabled) return false;
  return (
    e.preampDb !== 0 ||
    e.bassDb !== 0 ||
    e.trebleDb !== 0 ||
    e.balance !== 0 ||
    e.stereoWidth !== 1 ||
    e.loudnessLeveler ||
    e.spatial !== "off" ||
    e.bands.some((band) => band.gainDb !== 0)
  );
}

/** Whether anything in these settings can raise the level above the input's. */
export function limiterWanted(effects: AudioEffects, normalize: boolean): boolean {
  return (
    effects.preampDb > 0 ||
    effects.bassDb > 0 ||
    effects.trebleDb > 0 ||
    effects.stereoWidth > 1 ||
    effects.loudnessLeveler ||
    effects.spatial !== "off" ||
    normalize ||
    effects.bands.some((band) => band.gainDb > 0)
  );
}

/**
 * Decaying stereo noise for the convolver: a fixed-seed xorshift generator, so each reverb
 * sounds the same on every run; it falls by about 60 dB over the decay time.
 */
export function makeReverbImpulse(ctx: BaseAudioContext, decay: number, preDelay: number): AudioBuffer {
  const rate = ctx.sampleRate;
  const length = Math.max(1, Math.floor(rate * (decay + preDelay)));
  const buffer = ctx.createBuffer(2, length, rate);
  let state = 0x9e3779b9 | 0;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return ((state >>> 0) / 4294967295) * 2 - 1;
  };
  const start = Math.floor(rate * preDelay);
  for (let channel = 0; channel < 2; channel += 1) {
    const data = buffer.getChannelData(channel);
    for (let i = start; i < length; i += 1) data[i] = next() * Math.exp((-6.9 * (i - start)) / rate / decay);
  }
  return buffer;
}

export class EffectsChain {
  readonly ctx: BaseAudioContext;
  readonly input: GainNode;
  readonly bass: BiquadFilterNode;
  readonly bands: BiquadFilterNode[];
  readonly treble: BiquadFilterNode;
  readonly leftToLeft: GainNode;
  readonly rightToLeft: GainNode;
  readonly leftToRight: GainNode;
  readonly rightToRight: GainNode;
  readonly panner: StereoPannerNode;
  readonly spatialDry: GainNode;
  readonly crossfeed: GainNode;
  readonly reverb: ConvolverNode;
  readonly reverbWet: GainNode;
  readonly leveler: DynamicsCompressorNode;
  readonly levelerMakeup: GainNode;
  readonly normalizer: GainNode;
  readonly analyser: AnalyserNode;
  readonly limiter: DynamicsCompressorNode;
  /** The straight path, input to limiter, and the effects path's ends: its entry, exit and meter feed. */
  readonly dry: GainNode;
  /** Holds the straight path back as long as the leveler holds the effects path; see `compressorDelaySeconds`. */
  readonly dryDelay: DelayNode;
  readonly effectsIn: GainNode;
  readonly wet: GainNode;
  readonly meterTap: GainNode;
  /** Whether the signal takes the effects path (or is gliding onto it). */
  routed = true;
  /** Whether the effects path is joined to the graph. */
  effectsJoined = true;
  unjoinTimer: ReturnType<typeof setTimeout> | null = null;
  /**
   * Whether the reverb's branch is joined to the graph. A convolver costs more than all the
   * other effects together, and it convolves even at wet level 0, so it is cut off while no
   * reverb is chosen.
   */
  reverbJoined = true;
  reverbTimer: ReturnType<typeof setTimeout> | null = null;
  readonly samples: Float32Array<ArrayBuffer>;
  reverbMode: ReverbMode | null = null;
  normalizeTimer: ReturnType<typeof setInterval> | null = null;
  averageDb: number | null = null;
  sound: EngineSound = defaultEngineSound;

  constructor(ctx: BaseAudioContext, output: AudioNode) {
    this.ctx = ctx;
    const gain = (value: number) => {
      const node = ctx.createGain();
      node.gain.value = value;
      return node;
    };
    const filter = (type: BiquadFilterType, frequency: number) => {
      const node = ctx.createBiquadFilter();
      node.type = type;
      node.frequency.value = frequency;
      node.gain.value = 0;
      return node;
    };

    this.input = gain(1);
    this.input.channelCount = 2;
    this.input.channelCountMode = "explicit";
    this.input.channelInterpretation = "speakers";
    this.bass = filter("lowshelf", 100);
    this.bands = equalizerFrequencies.map((frequency) => {
      const band = filter("peaking", frequency);
      band.Q.value = 1.4;
      return band;
    });
    this.treble = filter("highshelf", 8000);
    const splitter = ctx.createChannelSplitter(2);
    this.leftToLeft = gain(1);
    this.rightToLeft = gain(0);
    this.leftToRight = gain(0);
    this.rightToRight = gain(1);
    const merger = ctx.createChannelMerger(2);
    this.panner = ctx.createStereoPanner();
    this.panner.pan.value = 0;
    this.spatialDry = gain(1);
    const feedSplitter = ctx.createChannelSplitter(2);
    const feedMerger = ctx.createChannelMerger(2);
    const feedPath = () => {
      const lowPass = filter("lowpass", crossfeedCutoffHz);
      const delay = ctx.createDelay(0.01);
      delay.delayTime.value = crossfeedDelaySeconds;
      lowPass.connect(delay);
      return { lowPass, delay };
    };
    const leftFeed = feedPath();
    const rightFeed = feedPath();
    this.crossfeed = gain(0);
    this.reverb = ctx.createConvolver();
    this.reverbWet = gain(0);
    this.leveler = ctx.createDynamicsCompressor();
    this.levelerMakeup = gain(1);
    this.normalizer = gain(1);
    this.analyser = ctx.createAnalyser();
    this.analyser.fftSize = analyserSize;
    this.limiter = ctx.createDynamicsCompressor();
    this.samples = new Float32Array(analyserSize);
    this.dry = gain(0);
    this.dryDelay = ctx.createDelay(0.05);
    this.dryDelay.delayTime.value = compressorDelaySeconds(ctx.sampleRate);
    this.effectsIn = gain(1);
    this.wet = gain(1);
    this.meterTap = gain(1);

    // Tone: preamp → bass → bands → treble.
    this.input.connect(this.dryDelay).connect(this.dry).connect(this.limiter);
    this.input.connect(this.effectsIn);
    let previous: AudioNode = this.effectsIn;
    for (const node of [this.bass, ...this.bands, this.treble]) {
      previous.connect(node);
      previous = node;
    }
    // Width matrix.
    previous.connect(splitter);
    splitter.connect(this.leftToLeft, 0);
    splitter.connect(this.leftToRight, 0);
    splitter.connect(this.rightToLeft, 1);
    splitter.connect(this.rightToRight, 1);
    this.leftToLeft.connect(merger, 0, 0);
    this.rightToLeft.connect(merger, 0, 0);
    this.leftToRight.connect(merger, 0, 1);
    this.rightToRight.connect(merger, 0, 1);
    merger.connect(this.panner);
    // Dry, crossfeed and reverb paths into the leveler.
    this.panner.connect(this.spatialDry).connect(this.leveler);
    this.panner.connect(feedSplitter);
    feedSplitter.connect(leftFeed.lowPass, 0);
    feedSplitter.connect(rightFeed.lowPass, 1);
    leftFeed.delay.connect(feedMerger, 0, 1);
    rightFeed.delay.connect(feedMerger, 0, 0);
    feedMerger.connect(this.crossfeed).connect(this.leveler);
    this.panner.connect(this.reverb).connect(this.reverbWet).connect(this.leveler);
    // Dynamics and output; the normaliser measures before its own gain.
    this.leveler.connect(this.levelerMakeup).connect(this.normalizer).connect(this.wet).connect(this.limiter).connect(output);
    this.levelerMakeup.connect(this.meterTap).connect(this.analyser);

    this.setLeveler(false);
    this.setLimiter(false);
    this.reverbWet.disconnect();
    this.reverbJoined = false;
    // Nothing sounds yet: the straight path at once.
    this.routed = false;
    this.dry.gain.value = 1;
    this.wet.gain.value = 0;
    this.unjoinEffects();
  }

  /**
   * Puts the signal on the effects path or the straight one, gliding between them. The effects
   * are joined before the glide onto them and cut off once the glide away has ended: the graph
   * computes every node it can reach from the output (and every analyser), so joined effects
   * cost their full price even at neutral settings.
   */
  private route(effects: boolean): void {
    if (effects === this.routed) return;
    this.routed = effects;
    if (this.unjoinTimer !== null) clearTimeout(this.unjoinTimer);
    this.unjoinTimer = null;
    if (effects && !this.effectsJoined) {
      this.effectsIn.connect(this.bass);
      this.wet.connect(this.limiter);
      this.meterTap.connect(this.analyser);
      this.effectsJoined = true;
    }
    this.ramp(this.wet.gain, effects ? 1 : 0);
    this.ramp(this.dry.gain, effects ? 0 : 1);
    if (!effects) {
      this.unjoinTimer = setTimeout(() => {
        this.unjoinTimer = null;
        if (!this.routed) this.unjoinEffects();
      }, bypassSettleMs);
    }
  }

  private unjoinEffects(): void {
    if (!this.effectsJoined) return;
    this.effectsIn.disconnect();
    this.wet.disconnect();
    this.meterTap.disconnect();
    this.effectsJoined = false;
  }

  /** Glide: cancel what is scheduled, hold the present value, then move towards the target. */
  ramp(param: AudioParam, value: number, timeConstant: number = rampTimeConstant): void {
    const t = this.ctx.currentTime;
    param.cancelScheduledValues(t);
    param.setValueAtTime(param.value, t);
    param.setTargetAtTime(value, t, timeConstant);
  }

  get current(): EngineSound {
    return this.sound;
  }

  apply(sound: EngineSound): void {
    this.sound = sound;
    const e = sound.effects.enabled ? sound.effects : defaultAudioEffects;
    this.ramp(this.input.gain, dbToGain(e.preampDb));
    this.ramp(this.bass.gain, e.bassDb);
    this.ramp(this.treble.gain, e.trebleDb);
    e.bands.forEach((band, i) => {
      const node = this.bands[i];
      if (!node) return;
      this.ramp(node.gain, band.gainDb);
      this.ramp(node.frequency, band.frequency);
      this.ramp(node.Q, band.q);
    });
    const w = e.stereoWidth;
    this.ramp(this.leftToLeft.gain, (1 + w) / 2);
    this.ramp(this.rightToRight.gain, (1 + w) / 2);
    this.ramp(this.rightToLeft.gain, (1 - w) / 2);
    this.ramp(this.leftToRight.gain, (1 - w) / 2);
    this.ramp(this.panner.pan, e.balance);
    this.setSpatial(e.spatial, e.spatialMix);
    this.setLeveler(e.loudnessLeveler);
    this.ramp(this.levelerMakeup.gain, e.loudnessLeveler ? dbToGain(levelerMakeupDb) : 1);
    this.setLimiter(limiterWanted(e, sound.normalize));
    this.setNormalizing(sound.normalize);
    this.route(effectsWanted(sound));
  }

  private writeCompressor(node: DynamicsCompressorNode, settings: CompressorSettings): void {
    const t = this.ctx.currentTime;
    for (const key of ["threshold", "knee", "ratio", "attack", "release"] as const) {
      node[key].cancelScheduledValues(t);
      node[key].value = settings[key];
    }
  }

  setLeveler(on: boolean): void {
    this.writeCompressor(this.leveler, on ? levelerSettings.on : levelerSettings.off);
  }

  setLimiter(on: boolean): void {
    this.writeCompressor(this.limiter, on ? limiterSettings.on : limiterSettings.off);
  }

  setSpatial(mode: SpatialMode, mix: number): void {
    const amount = mode === "off" ? 0 : Math.min(1, Math.max(0, Number.isFinite(mix) ? mix : 0));
    if (this.reverbTimer !== null) clearTimeout(this.reverbTimer);
    this.reverbTimer = null;
    if (mode === "room" || mode === "hall") {
      if (!this.reverbJoined) {
        this.reverbWet.connect(this.leveler);
        this.reverbJoined = true;
      }
      const preset = reverbPresets[mode];
      if (this.reverbMode !== mode) {
        this.reverb.buffer = makeReverbImpulse(this.ctx, preset.decay, preset.preDelay);
        this.reverbMode = mode;
      }
      this.ramp(this.reverbWet.gain, amount * preset.wet, spatialGlide);
      this.ramp(this.crossfeed.gain, 0, rampTimeConstant);
      this.ramp(this.spatialDry.gain, 1 - amount * 0.2, spatialGlide);
      return;
    }
    this.ramp(this.reverbWet.gain, 0, spatialGlide);
    if (this.reverbJoined) {
      this.reverbTimer = setTimeout(() => {
        this.reverbTimer = null;
        this.reverbWet.disconnect();
        this.reverbJoined = false;
      }, reverbSettleMs);
    }
    const level = mode === "crossfeed" ? amount * crossfeedAmount : 0;
    this.ramp(this.crossfeed.gain, level, rampTimeConstant);
    this.ramp(this.spatialDry.gain, 1 / (1 + level * 0.5), rampTimeConstant);
  }

  setNormalizing(on: boolean): void {
    if (!on) {
      if (this.normalizeTimer !== null) clearInterval(this.normalizeTimer);
      this.normalizeTimer = null;
      this.averageDb = null;
      this.ramp(this.normalizer.gain, 1, 0.25);
      return;
    }
    if (this.normalizeTimer === null) this.normalizeTimer = setInterval(() => this.measure(), measurementPeriodMs);
  }

  /** One normaliser step: a plain RMS level of the signal after the leveler, smoothed. */
  measure(): void {
    this.analyser.getFloatTimeDomainData(this.samples);
    let sum = 0;
    for (let i = 0; i < this.samples.length; i += 1) sum += this.samples[i] * this.samples[i];
    const mean = sum / this.samples.length;
    const level = 10 * Math.log10(mean === 0 ? 1e-12 : mean);
    if (level < silenceGateDb) return;
    this.averageDb = this.averageDb === null ? level : this.averageDb + (level - this.averageDb) * levelSmoothing;
    const target = loudnessTargets[this.sound.effects.loudnessTarget] ?? loudnessTargets.normal;
    const correction = Math.min(normaliserRange.max, Math.max(normaliserRange.min, target - this.averageDb));
    this.ramp(this.normalizer.gain, dbToGain(correction), 1);
  }

  dispose(): void {
    if (this.normalizeTimer !== null) clearInterval(this.normalizeTimer);
    this.normalizeTimer = null;
    if (this.unjoinTimer !== null) clearTimeout(this.unjoinTimer);
    this.unjoinTimer = null;
    if (this.reverbTimer !== null) clearTimeout(this.reverbTimer);
    this.reverbTimer = null;
    this.input.disconnect();
    this.limiter.disconnect();
  }
}
