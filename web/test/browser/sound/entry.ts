// Test-only page: exposes the effects chain on an offline audio context, so that the browser
// tests can render real sound through it. Never part of the application's build.
import { defaultAudioEffects, equalizerResponse, type AudioEffects } from "../../../src/features/player/audioEffects";
import { EffectsChain, makeReverbImpulse } from "../../../src/features/player/sound/effectsChain";

export interface Tone {
  frequency: number;
  amplitude: number;
}

export interface RenderRequest {
  effects?: Partial<AudioEffects>;
  /** Band gains by index. */
  bandGains?: Record<number, number>;
  normalize?: boolean;
  left: Tone;
  right: Tone;
  /** Frequencies whose amplitude to report in each output channel. */
  probe: number[];
}

export interface RenderResult {
  left: number[];
  right: number[];
  rmsLeft: number;
  rmsRight: number;
  maxChannelDifference: number;
  limiter: { threshold: number; knee: number; ratio: number; attack: number; release: number };
  curveDb: number[];
}

const rate = 48000;
const seconds = 1;
/** The settled part that is measured: the last half second (every glide is long finished). */
const measuredFrom = rate / 2;

function amplitudeAt(samples: Float32Array, frequency: number): number {
  let re = 0;
  let im = 0;
  const n = samples.length - measuredFrom;
  for (let i = measuredFrom; i < samples.length; i += 1) {
    const phase = (2 * Math.PI * frequency * i) / rate;
    re += samples[i] * Math.cos(phase);
    im -= samples[i] * Math.sin(phase);
  }
  return (2 / n) * Math.hypot(re, im);
}

function rms(samples: Float32Array): number {
  let sum = 0;
  for (let i = measuredFrom; i < samples.length; i += 1) sum += samples[i] * samples[i];
  return Math.sqrt(sum / (samples.length - measuredFrom));
}

async function render(request: RenderRequest): Promise<RenderResult> {
  const ctx = new OfflineAudioContext(2, rate * seconds, rate);
  const chain = new EffectsChain(ctx, ctx.destination);
  const merger = ctx.createChannelMerger(2);
  for (const [index, tone] of [request.left, request.right].entries()) {
    const oscillator = ctx.createOscillator();
    oscillator.frequency.value = tone.frequency;
    const level = ctx.createGain();
    level.gain.value = tone.amplitude;
    oscillator.connect(level).connect(merger, 0, index);
    oscillator.start();
  }
  merger.connect(chain.input);
  const effects: AudioEffects = { ...defaultAudioEffects, bands: defaultAudioEffects.bands.map((b) => ({ ...b })), ...request.effects };
  for (const [index, gain] of Object.entries(request.bandGains ?? {})) effects.bands[Number(index)].gainDb = gain;
  chain.apply({ effects, normalize: request.normalize ?? false });
  const limiter = {
    threshold: chain.limiter.threshold.value,
    knee: chain.limiter.knee.value,
    ratio: chain.limiter.ratio.value,
    attack: chain.limiter.attack.value,
    release: chain.limiter.release.value,
  };
  const buffer = await ctx.startRendering();
  chain.setNormalizing(false);
  const left = buffer.getChannelData(0);
  const right = buffer.getChannelData(1);
  let maxChannelDifference = 0;
  for (let i = measuredFrom; i < left.length; i += 1) maxChannelDifference = Math.max(maxChannelDifference, Math.abs(left[i] - right[i]));
  return {
    left: request.probe.map((f) => amplitudeAt(left, f)),
    right: request.probe.map((f) => amplitudeAt(right, f)),
    rmsLeft: rms(left),
    rmsRight: rms(right),
    maxChannelDifference,
    limiter,
    curveDb: equalizerResponse(effects, request.probe),
  };
}

function hallImpulse(): { channels: number; length: number; leadingZeros: number[]; firstSound: number[]; same: boolean } {
  const ctx = new OfflineAudioContext(2, 1, rate);
  const buffer = makeReverbImpulse(ctx, 2.4, 0.025);
  const channels = [0, 1].map((c) => buffer.getChannelData(c));
  const leadingZeros = channels.map((data) => data.findIndex((v) => v !== 0));
  const again = makeReverbImpulse(ctx, 2.4, 0.025).getChannelData(1);
  return {
    channels: buffer.numberOfChannels,
    length: buffer.length,
    leadingZeros,
    firstSound: channels.map((data) => data[1200]),
    same: again.every((v, i) => v === channels[1][i]),
  };
}

declare global {
  interface Window {
    __soundLab?: { render: typeof render; hallImpulse: typeof hallImpulse };
  }
}

window.__soundLab = { render, hallImpulse };
document.body.dataset.ready = "true";
