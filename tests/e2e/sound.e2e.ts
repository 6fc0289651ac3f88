// The audio engine in the real web view: test-service tones through the effects chain,
// measured at the limiter's output with a splitter and two analysers.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { equalizerResponse, defaultAudioEffects } from "../../web/src/features/player/audioEffects.ts";
import { recoverAfterFailedCases, startE2eEnvironment, untilInPage, type E2eEnvironment, type TarvelloClient } from "./harness/index.ts";

interface Measurement {
  rms: [number, number];
  /** Level in dB of each asked frequency, per channel. */
  tones: [number[], number[]];
  maxDifference: number;
}

// Installs the tap and the helpers the tests call once the engine is there; answers what the
// runtime offers.
const installTap = `
  const engine = window.__crossfadeEngine;
  if (!engine) return { problem: "the test build did not load the audio engine" };
  await engine.ensureContext();
  const ctx = engine.ctx;
  if (!ctx) return { problem: "no audio context" };
  const splitter = ctx.createChannelSplitter(2);
  const analysers = [0, 1].map((channel) => {
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 8192;
    analyser.smoothingTimeConstant = 0;
    splitter.connect(analyser, channel);
    return analyser;
  });
  // Left minus right, summed by one mono analyser, so both sides come from the same moment.
  const inverted = ctx.createGain();
  inverted.gain.value = -1;
  const difference = ctx.createAnalyser();
  difference.fftSize = 8192;
  difference.channelCount = 1;
  difference.channelCountMode = "explicit";
  splitter.connect(difference, 0);
  splitter.connect(inverted, 1).connect(difference);
  engine.chain.limiter.connect(splitter);
  engine.setVolume(0.1);
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // The engine starts with the default sound; every measurement builds on a copy of it.
  const defaults = engine.sound.effects;
  const base = () => ({ ...defaults, bands: defaults.bands.map((b) => ({ ...b })) });
  window.__soundTap = {
    base,
    sleep,
    async measure(frequencies, reads = 6) {
      const time = analysers.map((a) => new Float32Array(a.fftSize));
      const spectrum = analysers.map((a) => new Float32Array(a.frequencyBinCount));
      const rms = [0, 0], tones = [frequencies.map(() => -Infinity), frequencies.map(() => -Infinity)];
      let maxDifference = 0;
      for (let read = 0; read < reads; read++) {
        await sleep(100);
        analysers.forEach((a, c) => {
          a.getFloatTimeDomainData(time[c]);
          a.getFloatFrequencyData(spectrum[c]);
          let sum = 0;
          for (const v of time[c]) sum += v * v;
          rms[c] += Math.sqrt(sum / time[c].length) / reads;
          frequencies.forEach((f, i) => {
            const bin = Math.round(f / (ctx.sampleRate / a.fftSize));
            let peak = -Infinity;
            for (let b = bin - 3; b <= bin + 3; b++) peak = Math.max(peak, spectrum[c][b]);
            tones[c][i] = Math.max(tones[c][i], peak);
          });
        });
        const sides = new Float32Array(difference.fftSize);
        difference.getFloatTimeDomainData(sides);
        for (const v of sides) maxDifference = Math.max(maxDifference, Math.abs(v));
      }
      return { rms, tones, maxDifference };
    },
    async play(url, crossfadeMs, loop) {
      const events = [];
      const record = (name) => (payload) => events.push(name);
      for (const name of ["playing", "error"]) engine.addEventListener(name, record(name));
      await engine.playUrl(url, crossfadeMs);
      // Bounded by the clock, not by a count of timers that run late on a loaded machine, so the
      // call ends well inside one call's limit.
      for (const started = performance.now(); events.length === 0 && performance.now() - started < 10000; ) await sleep(100);
      engine.getActiveAudio().loop = Boolean(loop);
      return events;
    },
  };
  return {
    state: ctx.state,
    panner: typeof ctx.createStereoPanner === "function",
    setTarget: typeof AudioParam.prototype.setTargetAtTime === "function",
    crossOrigin: engine.getActiveAudio().crossOrigin,
  };`;

describe("audio engine in the real host", () => {
  let environment: E2eEnvironment;
  let client: TarvelloClient;
  let media: (track: string) => string;

  const measure = async (effects: string, frequencies: number[]): Promise<Measurement> =>
    (await client.evalInPage(`
      const tap = window.__soundTap;
      const effects = Object.assign(tap.base(), ${effects});
      window.__crossfadeEngine.setSound({ effects, normalize: false });
      await tap.sleep(400);
      return await tap.measure(${JSON.stringify(frequencies)});`)) as Measurement;

  before(async () => {
    environment = await startE2eEnvironment();
    client = await environment.launchClient();
    media = (track) => `${environment.service.url}/media/audio/${track}.wav`;
    await untilInPage(client, "!!window.__crossfadeEngine", "the audio engine");
    const offered = await client.evalInPage(installTap);
    assert.deepEqual(offered, { state: "running", panner: true, setTarget: true, crossOrigin: "anonymous" });
  });

  after(async () => {
    await environment?.stop();
  });
  recoverAfterFailedCases(async (loaded) => {
    await untilInPage(loaded, "!!window.__crossfadeEngine", "the audio engine");
    await loaded.evalInPage(installTap);
  });

  it("plays a tone through the graph; balance and width shape the channels", async () => {
    assert.deepEqual(await client.evalInPage(`return await window.__soundTap.play(${JSON.stringify(media("trk-13"))}, 0, true);`), ["playing"]);
    const neutral = await measure(`{}`, [440]);
    assert.ok(neutral.rms[0] > 0.005 && neutral.rms[1] > 0.005, `the tone should sound: ${JSON.stringify(neutral)}`);

    const left = await measure(`{ enabled: true, balance: -1 }`, [440]);
    assert.ok(left.rms[1] < neutral.rms[1] / 100, `right channel at balance -1: ${left.rms[1]}`);
    assert.ok(left.rms[0] > neutral.rms[0], "the left channel carries both sides");

    const panned = await measure(`{ enabled: true, balance: 0.5 }`, [440]);
    assert.ok(panned.maxDifference > 1e-3, `a panned tone differs between the channels: ${panned.maxDifference}`);
    // The test tones are mono, so this shows the matrix keeps the channels equal, not that it sums them.
    const mono = await measure(`{ enabled: true, stereoWidth: 0 }`, [440]);
    assert.ok(mono.maxDifference < 1e-4, `channels differ: ${JSON.stringify(mono)}`);
  });

  it("raises the tone by about what the curve says with +12 dB on the nearest band", async () => {
    const reference = await measure(`{ enabled: true, spatial: "crossfeed", spatialMix: 0 }`, [440]);
    const boosted = await measure(`{ enabled: true, spatial: "crossfeed", spatialMix: 0, bands: tap.base().bands.map((b, i) => i === 4 ? { ...b, gainDb: 12 } : b) }`, [440]);
    const effects = { ...defaultAudioEffects, enabled: true, bands: defaultAudioEffects.bands.map((b, i) => (i === 4 ? { ...b, gainDb: 12 } : b)) };
    const expected = equalizerResponse(effects, [440])[0];
    const measured = boosted.tones[0][0] - reference.tones[0][0];
    assert.ok(Math.abs(measured - expected) < 1.5, `measured ${measured.toFixed(2)} dB, the curve says ${expected.toFixed(2)} dB`);
  });

  it("overlaps two tones during a 3 s crossfade and silences the first after it", async () => {
    await measure(`{}`, [220]);
    // The first tone starts at once (a crossfade would bring it in from silence), then fades into
    // the second. Both loop: the tones last 6 and 11 s, and the waits below can outlast them on a
    // loaded machine; a first tone that went on looping would also be heard after the fade.
    assert.deepEqual(await client.evalInPage(`return await window.__soundTap.play(${JSON.stringify(media("trk-01"))}, 0, true);`), ["playing"]);
    const during = (await client.evalInPage(`
      const tap = window.__soundTap;
      await tap.play(${JSON.stringify(media("trk-13"))}, 3000, true);
      // Where the fade ends on the audio clock.
      const fade = window.__crossfadeEngine.fade;
      if (!fade) throw new Error("the second tone did not fade in over the first");
      window.__fadeEnd = fade.start + fade.seconds;
      await tap.sleep(500);
      const during = await tap.measure([220, 440], 4);
      window.__outgoing = window.__crossfadeEngine.getInactiveAudio();
      return during;`)) as Measurement;
    // The fade runs on the audio clock, which falls behind the page's on a busy machine: the
    // first tone is listened for once the engine has let go of its element, as it does when the
    // fade is over, and the audio clock has run on past the fade's end by more than the
    // analysers' window.
    await untilInPage(client, "window.__outgoing.paused", "the engine to let go of the first tone's element");
    await untilInPage(client, "window.__crossfadeEngine.ctx.currentTime >= window.__fadeEnd + 0.4", "the audio clock to run on past the fade");
    const afterwards = (await client.evalInPage("return await window.__soundTap.measure([220, 440], 4);")) as Measurement;
    const [low, high] = during.tones[0];
    assert.ok(low > -70 && high > -70, `both tones during the overlap: ${JSON.stringify(during.tones)}`);
    const [lowAfter, highAfter] = afterwards.tones[0];
    // Gone: 40 dB under the second tone, or at the floor should the second tone's own stream
    // have run dry for a moment on a loaded machine (it was heard at −44 dB once).
    assert.ok(highAfter > -70 && lowAfter < Math.max(highAfter - 40, -70), `the first tone after the fade: ${JSON.stringify(afterwards.tones)}`);
  });

  it("plays a stored song from a same-origin blob: URL through the graph", async () => {
    const outcome = (await client.evalInPage(`
      const tap = window.__soundTap;
      const stream = await fetch(${JSON.stringify(media("trk-25"))});
      const url = URL.createObjectURL(await stream.blob());
      const events = await tap.play(url, 0, true);
      window.__crossfadeEngine.setSound({ effects: tap.base(), normalize: false });
      await tap.sleep(300);
      return { events, url: url.slice(0, 5), level: await tap.measure([311.13]) };`)) as { events: string[]; url: string; level: Measurement };
    assert.deepEqual([outcome.events, outcome.url], [["playing"], "blob:"]);
    assert.ok(outcome.level.rms[0] > 0.005, `the stored song should sound: ${JSON.stringify(outcome.level)}`);
  });

  it("reports an error for a stream without CORS headers instead of playing it silent", async () => {
    const rule = await fetch(`${environment.service.url}/__test/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ mode: "no-cors", path: "/media/audio/", times: 50 }),
    });
    assert.equal(rule.status, 200);
    try {
      const events = await client.evalInPage(`return await window.__soundTap.play(${JSON.stringify(media("trk-05"))}, 0, false);`);
      assert.deepEqual(events, ["error"]);
    } finally {
      await fetch(`${environment.service.url}/__test/faults`, { method: "DELETE" });
    }
  });
});
