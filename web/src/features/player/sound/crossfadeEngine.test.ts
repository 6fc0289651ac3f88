import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CrossfadeEngine, equalPowerCurve, getCrossfadeEngine, primeHearWaitMs, seekRefeedMs, startLeadMs, unreadiedLeadMs, type EngineChain } from "./crossfadeEngine";

/** An audio element stand-in: plays are promises the test settles. */
class FakeAudio extends EventTarget {
  crossOrigin: string | null = null;
  preload = "";
  paused = true;
  ended = false;
  currentTime = 0;
  duration = Number.NaN;
  readyState = 0;
  volume = 1;
  muted = false;
  loads = 0;
  private source = "";
  pendingPlays: { resolve: () => void; reject: (error: unknown) => void }[] = [];
  autoPlay = true;

  get src() {
    return this.source;
  }
  // As the element's load does: a new source starts from its beginning.
  set src(value: string) {
    this.source = value;
    this.readyState = 0;
    this.currentTime = 0;
    this.ended = false;
  }
  removeAttribute(name: string) {
    if (name === "src") this.source = "";
  }
  load() {
    this.loads += 1;
  }
  /** Called with how far the element's clock moved while it played; the rig runs the audio clock with it. */
  onRun: (seconds: number) => void = () => {};
  /** Runs as the page gets to the element's "play" event, which a busy page handles late. */
  beforePlayEvent: () => void = () => {};
  play(): Promise<void> {
    this.paused = false;
    this.beforePlayEvent();
    this.dispatchEvent(new Event("play"));
    if (this.autoPlay) {
      this.dispatchEvent(new Event("playing"));
      return Promise.resolve();
    }
    return new Promise((resolve, reject) =>
      this.pendingPlays.push({
        resolve: () => {
          this.dispatchEvent(new Event("playing"));
          resolve();
        },
        reject,
      }),
    );
  }
  pause() {
    if (this.paused) return;
    this.paused = true;
    this.dispatchEvent(new Event("pause"));
  }
  /** The element learns its length. */
  metadata(seconds = 200) {
    this.duration = seconds;
    this.readyState = 1;
    this.dispatchEvent(new Event("loadedmetadata"));
  }
  tick(currentTime: number) {
    if (!this.paused && currentTime > this.currentTime) this.onRun(currentTime - this.currentTime);
    this.currentTime = currentTime;
    this.dispatchEvent(new Event("timeupdate"));
  }
}

type ParamCall = [method: string, ...args: number[]];

class FakeParam {
  calls: ParamCall[] = [];
  private current: number;
  constructor(value: number) {
    this.current = value;
  }
  get value() {
    return this.current;
  }
  set value(v: number) {
    this.current = v;
    this.calls.push(["value", v]);
  }
  cancelScheduledValues(t: number) {
    this.calls.push(["cancel", t]);
  }
  setValueAtTime(v: number, t: number) {
    this.calls.push(["set", v, t]);
  }
  linearRampToValueAtTime(v: number, t: number) {
    this.calls.push(["ramp", v, t]);
    this.current = v;
  }
  setValueCurveAtTime(values: Float32Array, t: number, duration: number) {
    // Read to six places: the curve is single precision.
    const at = (i: number) => Math.round(values[i] * 1e6) / 1e6;
    this.calls.push(["curve", at(0), at(Math.floor(values.length / 2)), at(values.length - 1), t, duration]);
    this.current = at(values.length - 1);
  }
  /** The last scheduled or written value. */
  last(): number {
    return this.current;
  }
}

class FakeNode {
  connections: unknown[] = [];
  connect(target: unknown) {
    this.connections.push(target);
    return target;
  }
}

class FakeGain extends FakeNode {
  gain = new FakeParam(1);
}

/**
 * An element's tap: it hears its element's sound up to `soundUntil` (audio clock), silence after,
 * and the sound of each of `buffers` ([from, until] by the audio clock).
 */
class FakeAnalyser extends FakeNode {
  fftSize = 2048;
  soundUntil: number | null = null;
  buffers: [number, number][] = [];
  constructor(private readonly ctx: FakeContext) {
    super();
  }
  getFloatTimeDomainData(frames: Float32Array) {
    const { currentTime, sampleRate } = this.ctx;
    for (let i = 0; i < frames.length; i += 1) {
      const at = currentTime - (frames.length - 1 - i) / sampleRate;
      const sounds = (this.soundUntil !== null && at <= this.soundUntil) || this.buffers.some(([from, until]) => at >= from && at <= until);
      frames[i] = sounds ? 0.5 : 0;
    }
  }
}

class FakeContext extends EventTarget {
  currentTime = 10;
  sampleRate = 48_000;
  state: AudioContextState = "running";
  resumes = 0;
  resumeAnswer: () => Promise<void> = async () => {
    this.state = "running";
  };
  gains: FakeGain[] = [];
  sources = new Map<unknown, FakeNode>();
  taps = new Map<unknown, FakeAnalyser>();
  createAnalyser() {
    return new FakeAnalyser(this);
  }
  createGain() {
    const gain = new FakeGain();
    this.gains.push(gain);
    return gain;
  }
  createMediaElementSource(audio: unknown) {
    const node = new FakeNode();
    const connect = node.connect.bind(node);
    node.connect = (target: unknown) => {
      if (target instanceof FakeAnalyser) this.taps.set(audio, target);
      return connect(target);
    };
    this.sources.set(audio, node);
    return node;
  }
  resume() {
    this.resumes += 1;
    return this.resumeAnswer();
  }
  closed = false;
  close() {
    this.closed = true;
    this.state = "closed";
    return Promise.resolve();
  }
}

interface Rig {
  engine: CrossfadeEngine;
  ctx: FakeContext | null;
  /** Every context the engine made, `ctx` first: a graph made anew takes a new one. */
  contexts: FakeContext[];
  /** Every element the engine made, `a` and `b` first. */
  audios: FakeAudio[];
  chain: EngineChain & { applied: unknown[] };
  a: FakeAudio;
  b: FakeAudio;
  gainOf(audio: FakeAudio): FakeParam;
  events: [string, unknown][];
  active(): FakeAudio;
  idle(): FakeAudio;
}

function rig({ withContext = true, primeNewSources = false } = {}): Rig {
  const audios: FakeAudio[] = [];
  const ctx = withContext ? new FakeContext() : null;
  const contexts: FakeContext[] = [];
  const applied: unknown[] = [];
  const chain = { input: { chainInput: true }, apply: (sound: unknown) => applied.push(sound), applied } as unknown as Rig["chain"];
  const engine = new CrossfadeEngine({
    win: window,
    createAudio: () => {
      const audio = new FakeAudio();
      audios.push(audio);
      return audio as unknown as HTMLAudioElement;
    },
    createContext: () => {
      if (!ctx || contexts.length === 0) {
        if (ctx) contexts.push(ctx);
        return ctx as unknown as AudioContext | null;
      }
      const next = new FakeContext();
      contexts.push(next);
      return next as unknown as AudioContext;
    },
    createChain: () => chain,
    primeNewSources,
  });
  const events: [string, unknown][] = [];
  for (const name of ["error", "crossfadeTrigger", "timeupdate", "ended"] as const) {
    engine.addEventListener(name, (payload) => events.push([name, payload]));
  }
  const [a, b] = audios;
  // Unless a test says otherwise, the graph hears an element as its clock runs.
  for (const audio of audios) audio.onRun = (seconds) => ctx && (ctx.currentTime += seconds);
  return {
    engine,
    ctx,
    contexts,
    audios,
    chain,
    a,
    b,
    events,
    gainOf: (audio) => (ctx!.sources.get(audio)!.connections[0] as FakeGain).gain,
    active: () => engine.getActiveAudio() as unknown as FakeAudio,
    idle: () => engine.getInactiveAudio() as unknown as FakeAudio,
  };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

/** Runs the page's timers and the audio clock together for `ms`, 10 ms at a time; `step` looks after each. */
async function runFor(r: Rig, ms: number, step: () => void = () => {}) {
  for (let t = 0; t < ms; t += 10) {
    r.ctx!.currentTime += 0.01;
    await vi.advanceTimersByTimeAsync(10);
    step();
  }
}

/** The element's new source can play and feeds its first buffer (95 ms of its song) into the graph at once. */
async function readied(r: Rig, audio: FakeAudio) {
  audio.dispatchEvent(new Event("canplay"));
  const now = r.ctx!.currentTime;
  r.ctx!.taps.get(audio)!.buffers.push([now, now + 0.095]);
  await runFor(r, 200);
}
const names = (events: [string, unknown][]) => events.map(([name]) => name);

/** Plays "blob:0", then a track whose play() the web view refuses; the first element still sounds. */
async function playRefusedAfterOne(r: Rig) {
  await r.engine.playUrl("blob:0", 6000);
  const playing = r.active();
  const next = r.idle();
  next.autoPlay = false;
  const call = r.engine.playUrl("blob:bad", 6000);
  await flush();
  const refusal = new DOMException("Not allowed", "NotSupportedError");
  next.pendingPlays[0].reject(refusal);
  await call;
  return { playing, refusal };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("crossfade engine: elements and graph", () => {
  it("makes CORS-clean, preloading elements and routes each through its own gain into the chain", async () => {
    const r = rig();
    expect([r.a.crossOrigin, r.a.preload, r.b.crossOrigin, r.b.preload]).toEqual(["anonymous", "auto", "anonymous", "auto"]);
    await r.engine.ensureContext();
    expect(r.ctx!.gains).toHaveLength(2);
    for (const gain of r.ctx!.gains) expect(gain.connections).toEqual([r.chain.input]);
    // The idle element is silent until its turn: a web view feeds a preload's first moments
    // into the graph.
    expect(r.ctx!.gains.map((gain) => gain.gain.value)).toEqual([0.8, 0]);
    // The elements play at full volume; the gain nodes carry the user's volume.
    expect([r.a.volume, r.b.volume]).toEqual([1, 1]);
    expect(r.chain.applied).toHaveLength(1);
  });

  it("keeps one engine on the window", () => {
    const first = getCrossfadeEngine();
    expect(getCrossfadeEngine()).toBe(first);
    expect((window as unknown as Record<string, unknown>).__crossfadeEngine).toBe(first);
  });

  it("waits at most a second for a context that does not resume, and resumes it when the page becomes visible", async () => {
    const r = rig();
    r.ctx!.state = "suspended";
    r.ctx!.resumeAnswer = () => new Promise(() => {});
    let done = false;
    void r.engine.ensureContext().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);

    const before = r.ctx!.resumes;
    document.dispatchEvent(new Event("visibilitychange"));
    r.ctx!.dispatchEvent(new Event("statechange"));
    expect(r.ctx!.resumes).toBe(before + 2);
  });

  it("resumes a suspended graph whose clock stood, and makes one that runs yet stands anew with two new elements", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const old = r.active();
    r.ctx!.state = "suspended";
    await r.engine.recoverGraph();
    expect([r.contexts.length, r.ctx!.resumes, r.audios.length]).toEqual([1, 1, 2]);

    // It says it runs, yet its clock stood: resuming does nothing, so it is made anew.
    await r.engine.recoverGraph();
    const [, next] = r.contexts;
    expect([r.contexts.length, r.ctx!.closed, r.audios.length]).toEqual([2, true, 4]);
    const fresh = r.audios.slice(2);
    for (const audio of fresh) expect(next.sources.has(audio)).toBe(true);
    // The new elements tell of letting go of a source, as the old ones did (the session revokes
    // the stored songs' blob: URLs then).
    const emptied = vi.fn();
    r.engine.addEventListener("emptied", emptied);
    for (const audio of fresh) audio.dispatchEvent(new Event("emptied"));
    expect(emptied).toHaveBeenCalledTimes(2);
    r.engine.removeEventListener("emptied", emptied);
    expect([old.src, old.paused]).toEqual(["", true]);
    expect(r.engine.preloadedUrl).toBeNull();
    // The song loaded again plays in the new graph, at the listener's volume; the old element no longer speaks.
    await r.engine.playUrl("blob:1", 6000, true, 3000);
    const active = r.active();
    expect(fresh).toContain(active);
    expect([active.src, active.paused, active.volume]).toEqual(["blob:1", false, 1]);
    expect((next.sources.get(active)!.connections[0] as FakeGain).gain.last()).toBe(0.8);
    r.events.length = 0;
    old.tick(4);
    active.tick(4);
    expect(r.events.map(([, event]) => (event as Event).target)).toEqual([active]);
  });

  it("forwards only the active element's events", async () => {
    const r = rig();
    await r.engine.playUrl("blob:one", 6000);
    const active = r.active();
    const idle = r.idle();
    idle.dispatchEvent(new Event("ended"));
    idle.dispatchEvent(new Event("error"));
    active.dispatchEvent(new Event("ended"));
    expect(names(r.events)).toEqual(["ended"]);
  });
});

describe("crossfade engine: the trigger", () => {
  it("fires once at 193.9 s of a 200 s track, and not again after seeking back", async () => {
    const r = rig();
    await r.engine.playUrl("blob:long", 6000);
    const audio = r.active();
    audio.duration = 200;
    audio.tick(193.8);
    expect(names(r.events)).not.toContain("crossfadeTrigger");
    audio.tick(193.9);
    expect(names(r.events).filter((n) => n === "crossfadeTrigger")).toHaveLength(1);
    r.engine.seek(100_000);
    audio.tick(100);
    audio.tick(195);
    expect(names(r.events).filter((n) => n === "crossfadeTrigger")).toHaveLength(1);
  });

  it("fires again for the next track", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const first = r.active();
    first.duration = 20;
    first.tick(15);
    await r.engine.playUrl("blob:2", 6000);
    const second = r.active();
    second.duration = 20;
    second.tick(15);
    expect(names(r.events).filter((n) => n === "crossfadeTrigger")).toHaveLength(2);
  });

  // A track shorter than two crossfades plays whole: the next one follows at its end.
  it.each([
    { duration: 3, fires: false },
    { duration: 11.9, fires: false },
    { duration: 12.2, fires: true },
  ])("with a 6 s crossfade, a $duration s track fires: $fires", async ({ duration, fires }) => {
    const r = rig();
    await r.engine.playUrl("blob:short", 6000);
    const audio = r.active();
    audio.duration = duration;
    audio.tick(0.25);
    audio.tick(duration - 6.2);
    expect(names(r.events)).not.toContain("crossfadeTrigger");
    audio.tick(duration - 6.1);
    audio.tick(duration - 0.1);
    expect(names(r.events).includes("crossfadeTrigger")).toBe(fires);
  });

  it("fires by what the graph has played, not by the element's clock that runs ahead of it", async () => {
    const r = rig();
    await r.engine.playUrl("blob:ahead", 6000);
    const audio = r.active();
    audio.onRun = () => {};
    audio.duration = 200;
    r.ctx!.currentTime += 192.8;
    audio.tick(193.9);
    expect(names(r.events)).not.toContain("crossfadeTrigger");
    r.ctx!.currentTime += 1.1;
    audio.tick(195);
    expect(names(r.events)).toContain("crossfadeTrigger");
  });

  it("waits while the track is paused: a seek into its last seconds fires once it plays on", async () => {
    const r = rig();
    await r.engine.playUrl("blob:paused", 6000);
    const audio = r.active();
    audio.duration = 20;
    audio.tick(1);
    r.engine.pause();
    r.engine.seek(15_000);
    // The element reports the seek's position while still paused.
    audio.tick(15);
    audio.tick(16);
    expect(names(r.events)).not.toContain("crossfadeTrigger");
    await r.engine.play();
    audio.tick(16.2);
    expect(names(r.events).filter((n) => n === "crossfadeTrigger")).toHaveLength(1);
  });

  it("never fires with a crossfade of 0, and empties the outgoing element at once", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0);
    const first = r.active();
    first.duration = 10;
    first.tick(9.99);
    await r.engine.playUrl("blob:2", 0);
    expect(names(r.events)).not.toContain("crossfadeTrigger");
    expect(first.paused).toBe(true);
    expect(first.src).toBe("");
  });
});

// The user changes the crossfade length in the settings while a 36 s song plays with 5 s.
describe("crossfade engine: a length changed while a song plays", () => {
  /** Plays `audio` on from `from` in tenths of a second to its end; answers where the trigger fired, or null. */
  function triggerTime(r: Rig, audio: FakeAudio, from: number): number | null {
    const before = names(r.events).filter((n) => n === "crossfadeTrigger").length;
    for (let tenth = Math.round(from * 10) + 1; tenth < audio.duration * 10; tenth++) {
      audio.tick(tenth / 10);
      if (names(r.events).filter((n) => n === "crossfadeTrigger").length > before) return tenth / 10;
    }
    return null;
  }

  /** The trigger fired at the first report at or after `expected` (the reports come every 0.1 s). */
  function expectFiredAt(fired: number | null, expected: number | null) {
    if (expected === null || fired === null) return expect(fired).toBe(expected);
    expect(fired).toBeGreaterThanOrEqual(expected);
    expect(fired).toBeLessThanOrEqual(expected + 0.1 + 1e-9);
  }

  async function playingAt(r: Rig, seconds: number) {
    await r.engine.playUrl("blob:1", 5000);
    const first = r.active();
    first.duration = 36;
    first.tick(seconds);
    return first;
  }

  // The next song is started on the trigger with the new length, as the provider does; the song
  // playing fades out over the crossfade, or over what is left of it when that is shorter.
  it.each([
    { change: "5 s to 0 s", at: 24, to: 0, firesAt: null, fadeSeconds: null },
    { change: "5 s to 3 s", at: 24, to: 3000, firesAt: 32.9, fadeSeconds: 3 },
    { change: "5 s to 12 s", at: 20, to: 12_000, firesAt: 23.9, fadeSeconds: 12 },
    { change: "5 s to 12 s, 8 s before the end", at: 28, to: 12_000, firesAt: 28.1, fadeSeconds: 7.9 },
  ])("$change: the crossfade starts at the new length's point and ends with the song", async ({ at, to, firesAt, fadeSeconds }) => {
    const r = rig();
    const first = await playingAt(r, at);
    r.engine.setCrossfadeDuration(to);
    expectFiredAt(triggerTime(r, first, at), firesAt);
    if (fadeSeconds === null) return;
    await r.engine.playUrl("blob:2", to);
    expect(r.gainOf(first).calls.at(-1)).toEqual(["curve", 0.8, expect.any(Number), expect.closeTo(0, 6), expect.any(Number), expect.closeTo(fadeSeconds, 2)]);
    expect(r.gainOf(r.active()).calls.at(-1)).toEqual(["curve", 0, expect.any(Number), 0.8, expect.any(Number), expect.closeTo(fadeSeconds, 2)]);
  });

  it("fades a song sought into its last seconds over what is left of it", async () => {
    const r = rig();
    const first = await playingAt(r, 10);
    r.engine.seek(34_000);
    expectFiredAt(triggerTime(r, first, 34), 34.1);
    await r.engine.playUrl("blob:2", 5000);
    // The heard clock stands at the sought place until the seek is done: 2 s are left of the song.
    expect(r.gainOf(first).calls.at(-1)?.at(-1)).toBeCloseTo(2, 3);
  });

  // Changed during a fade: that fade goes on; the song that came in takes the new length.
  it.each([
    { to: 0, firesAt: null },
    { to: 12_000, firesAt: 23.9 },
  ])("changed to $to ms during a fade, the fade goes on and the next crossfade point moves", async ({ to, firesAt }) => {
    const r = rig();
    const first = await playingAt(r, 31);
    expect(names(r.events)).toContain("crossfadeTrigger");
    await r.engine.playUrl("blob:2", 5000);
    const second = r.active();
    second.duration = 36;
    second.tick(1);
    r.engine.setCrossfadeDuration(to);
    expect(r.gainOf(first).calls.at(-1)).toEqual(["curve", 0.8, expect.any(Number), expect.closeTo(0, 6), expect.any(Number), 5]);
    await vi.advanceTimersByTimeAsync(4000);
    expect(first.paused).toBe(false);
    await vi.advanceTimersByTimeAsync(1200);
    expect(first.paused).toBe(true);
    expectFiredAt(triggerTime(r, second, 1), firesAt);
  });
});

/** Plays `element`'s 20 s song to its end, its pipeline running 1.1 s ahead of what the graph plays. */
/** When the end of `endAheadOfTheGraph`'s song is reported with the next song readied, ms after the element's own end. */
const endReportedMs = 1100 - startLeadMs;

function endAheadOfTheGraph(r: ReturnType<typeof rig>, element: ReturnType<ReturnType<typeof rig>["active"]>) {
  element.duration = 20;
  element.onRun = () => {};
  r.ctx!.currentTime += 18.9;
  element.tick(20);
  element.ended = true;
  element.pause();
  element.dispatchEvent(new Event("ended"));
}

describe("crossfade engine: the end of a song", () => {
  it("reports the end once the graph has played it, and keeps the ended element's source until then", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0);
    const first = r.active();
    endAheadOfTheGraph(r, first);
    // Heard 1100 ms after the element's end, and reported a short lead before that: nothing is
    // readied to follow, and what follows may act on this element.
    await vi.advanceTimersByTimeAsync(1100 - unreadiedLeadMs - 1);
    expect(names(r.events)).not.toContain("ended");
    await vi.advanceTimersByTimeAsync(1);
    expect(names(r.events)).toContain("ended");

    // The next song starts; a preload waits until the ended element's end has been heard.
    r.ctx!.currentTime += 1.1;
    await r.engine.playUrl("blob:2", 0);
    r.engine.preloadUrl("blob:3");
    expect([first.src, r.gainOf(first).last()]).toEqual(["blob:1", 0.8]);
    await vi.advanceTimersByTimeAsync(1500 - (1100 - unreadiedLeadMs));
    expect([first.src, r.gainOf(first).last()]).toEqual(["blob:3", 0]);
  });

  // The end is reported a little early to cover the hand-over to the next song; a hand-over
  // quicker than that must not start the next song over the last moments of this one.
  // The change starts its song 3 ms early, for its timer and the play call.
  it.each([
    { handOverMs: 0, startsAfterMs: startLeadMs - 3 },
    { handOverMs: 12, startsAfterMs: startLeadMs - 15 },
    { handOverMs: startLeadMs - 3, startsAfterMs: 0 },
    { handOverMs: startLeadMs + 15, startsAfterMs: 0 },
  ])("starts the next song where the last is heard to end, after a hand-over of $handOverMs ms", async ({ handOverMs, startsAfterMs }) => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0);
    const first = r.active();
    const second = r.idle();
    endAheadOfTheGraph(r, first);
    r.engine.preloadUrl("blob:2");
    await vi.advanceTimersByTimeAsync(endReportedMs);
    r.ctx!.currentTime += endReportedMs / 1000 + handOverMs / 1000;
    const change = r.engine.playUrl("blob:2", 0);
    await flush();
    if (startsAfterMs > 0) {
      expect(second.paused).toBe(true);
      r.ctx!.currentTime += (startsAfterMs - 1) / 1000;
      await vi.advanceTimersByTimeAsync(startsAfterMs - 1);
      expect(second.paused).toBe(true);
      r.ctx!.currentTime += 0.001;
      await vi.advanceTimersByTimeAsync(1);
    }
    await change;
    expect([second.paused, r.gainOf(second).last()]).toEqual([false, 0.8]);
  });
});

describe("crossfade engine: the heard clock", () => {
  // [how the song is started, whether its data is at hand]
  it.each([
    ["a change to a readied song", "change"],
    ["a resume", "resume"],
  ])("runs from the play call of %s, however late the page handles its \"play\" event", async (_, how) => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0);
    let song = r.active();
    if (how === "change") {
      r.engine.preloadUrl("blob:2");
      song = r.idle();
    }
    song.metadata(20);
    song.readyState = 4;
    if (how === "resume") r.engine.pause();
    song.beforePlayEvent = () => (r.ctx!.currentTime += 0.3);
    if (how === "change") await r.engine.playUrl("blob:2", 0);
    else await r.engine.play();
    expect(r.active()).toBe(song);
    // 10 s on the audio clock since the call: 10 s of the song heard, whatever the event's lag.
    r.ctx!.currentTime += 9.7;
    song.currentTime = 11.1;
    expect(r.engine.heardRemainingMs(song as unknown as HTMLAudioElement)).toBeCloseTo(10_000, 0);
  });
});

// The web view hears a place sought while the song plays only once the seek is done and the
// place's first buffer, fed twice, has sounded through.
describe("crossfade engine: a seek while the song plays", () => {
  it.each([
    ["a seek", [192_000]],
    ["a seek made over one not yet done", [150_000, 192_000]],
  ])("is heard from its place once done: %s", async (_, seeks) => {
    const r = rig();
    await r.engine.playUrl("blob:long", 0);
    const song = r.active();
    song.metadata(200);
    song.tick(10);
    // The element's clock runs ahead of the graph's from here on.
    song.onRun = () => {};
    for (const ms of seeks) r.engine.seek(ms);
    r.ctx!.currentTime += 0.02;
    song.dispatchEvent(new Event("seeked"));
    r.ctx!.currentTime += seekRefeedMs / 1000;
    song.tick(193);
    expect(r.engine.heardPositionMs(song as unknown as HTMLAudioElement)).toBe(192_000);
    // 8 s were left at the seek; 7.9 s of them heard since: the end is still 100 ms away.
    r.ctx!.currentTime += 7.9;
    song.tick(200);
    expect(r.engine.heardRemainingMs(song as unknown as HTMLAudioElement)).toBeCloseTo(100, 0);
  });
});

describe("crossfade engine: a song played again from its end", () => {
  // One song on repeat starts again by a seek to 0 once its end is heard.
  it.each([
    { readied: true, joinsFrom: "idle" },
    { readied: false, joinsFrom: "same" },
  ])("with its next turn readied: $readied, plays on from the $joinsFrom element", async ({ readied, joinsFrom }) => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0);
    const first = r.active();
    const second = r.idle();
    if (readied) r.engine.preloadUrl("blob:1");
    endAheadOfTheGraph(r, first);
    await vi.advanceTimersByTimeAsync(endReportedMs);
    r.ctx!.currentTime += 1.1;
    r.engine.seek(0);
    await vi.advanceTimersByTimeAsync(20);
    if (joinsFrom === "idle") {
      // The ended element is left alone: its queued end still sounds, and no flush cuts it.
      expect([r.active(), second.paused, second.loads, r.gainOf(second).last()]).toEqual([second, false, 1, 0.8]);
      expect([first.src, first.currentTime]).toEqual(["blob:1", 20]);
    } else {
      expect([r.active(), first.currentTime]).toEqual([first, 0]);
    }
  });
});

describe("crossfade engine: fades", () => {
  it("crossfades on equal-power curves, the incoming song rising from silence, and releases the outgoing one after its fade", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 3000);
    const first = r.active();
    await r.engine.playUrl("blob:2", 3000);
    const second = r.active();
    expect(second).not.toBe(first);
    const half = 0.8 * Math.SQRT1_2;
    // [first value, middle value, last value, start, length]
    expect(r.gainOf(first).calls.at(-1)).toEqual(["curve", 0.8, expect.closeTo(half, 3), expect.closeTo(0, 6), 10, 3]);
    expect(r.gainOf(second).calls.at(-1)).toEqual(["curve", 0, expect.closeTo(half, 3), 0.8, 10, 3]);
    // The summed power stays that of one song all through.
    const out = equalPowerCurve(0.8, "out");
    const into = equalPowerCurve(0.8, "in");
    for (let i = 0; i < out.length; i++) expect(out[i] ** 2 + into[i] ** 2).toBeCloseTo(0.64, 5);
    await vi.advanceTimersByTimeAsync(3099);
    expect(first.paused).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect([first.paused, first.src]).toEqual([true, ""]);
    expect(r.gainOf(first).last()).toBe(0);
    expect(second.paused).toBe(false);
  });

  it("fades over 50 ms when asked to change at once, whatever the crossfade", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const first = r.active();
    await r.engine.playUrl("blob:2", 6000, true);
    expect(r.gainOf(first).calls.at(-1)).toEqual(["curve", 0.8, expect.closeTo(0.8 * Math.SQRT1_2, 3), expect.closeTo(0, 6), 10, 0.05]);
    // The song asked for sounds at once.
    expect(r.gainOf(r.active()).calls.at(-1)).toEqual(["value", 0.8]);
    await vi.advanceTimersByTimeAsync(150);
    expect(first.paused).toBe(true);
  });

  it("leaves only the second of two quick calls audible, and reports no error of the first", async () => {
    const r = rig();
    await r.engine.playUrl("blob:0", 6000);
    const playing = r.active();
    const other = r.idle();
    other.autoPlay = false;
    playing.autoPlay = false;

    const first = r.engine.playUrl("blob:1", 6000);
    await flush();
    expect(other.src).toBe("blob:1");
    const second = r.engine.playUrl("blob:2", 6000);
    await flush();
    // The second call takes the other element back: the one that was playing.
    expect(playing.src).toBe("blob:2");
    other.pendingPlays[0].reject(new DOMException("The play() request was interrupted.", "AbortError"));
    playing.pendingPlays[0].resolve();
    await Promise.all([first, second]);
    await vi.advanceTimersByTimeAsync(6200);

    expect(names(r.events)).not.toContain("error");
    expect(r.engine.getActiveAudio()).toBe(playing as unknown as HTMLAudioElement);
    expect(other.paused).toBe(true);
    expect(playing.paused).toBe(false);
  });

  it("reports a play refusal of the newest call as an error and keeps the outgoing track playing", async () => {
    const r = rig();
    const { playing, refusal } = await playRefusedAfterOne(r);
    expect(r.events).toContainEqual(["error", refusal]);
    expect(playing.paused).toBe(false);
  });

  // The song after a refused one (the failure policy's retry, or the song after it) must fade
  // from the song still heard, which sounds on in the idle element, not take that element over;
  // a crossfade fits in what is left of that song, so that it ends faded out, not at level.
  it.each([
    { how: "at once", immediate: true, fadeSeconds: 0.05 },
    { how: "with a crossfade", immediate: false, fadeSeconds: 6 },
    { how: "with a crossfade, 2 s before the end of the song heard", immediate: false, fadeSeconds: 2, heardAt: 10 },
  ])("changes $how after a refused song by fading out the song still heard, never cutting it off", async ({ immediate, fadeSeconds, heardAt }) => {
    const r = rig();
    const { playing } = await playRefusedAfterOne(r);
    if (heardAt !== undefined) {
      playing.metadata(12);
      playing.tick(heardAt);
    }
    // The web view leaves a refused element paused.
    const refused = r.active();
    refused.paused = true;
    refused.autoPlay = true;
    await r.engine.playUrl("blob:2", 6000, immediate);
    expect(r.active()).toBe(refused);
    expect([refused.src, refused.paused]).toEqual(["blob:2", false]);
    expect([playing.src, playing.paused]).toEqual(["blob:0", false]);
    expect(r.gainOf(playing).calls.at(-1)).toEqual(["curve", 0.8, expect.closeTo(0.8 * Math.SQRT1_2, 3), expect.closeTo(0, 6), r.ctx!.currentTime, fadeSeconds]);
    await vi.advanceTimersByTimeAsync(fadeSeconds * 1000 + 100);
    expect([playing.src, playing.paused]).toEqual(["", true]);
  });

  it("tells of a preloaded song whose stream fails, and forgets it once the element is let go", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const events: unknown[] = [];
    r.engine.addEventListener("preloaderror", (payload) => events.push(payload));
    r.engine.preloadUrl("blob:2");
    const idle = r.idle();
    Object.assign(idle, { error: { code: 4 } });
    idle.dispatchEvent(new Event("error"));
    expect(events).toEqual([{ url: "blob:2", code: 4 }]);
    expect(names(r.events)).not.toContain("error");
    r.engine.dropPreload();
    idle.dispatchEvent(new Event("error"));
    expect(events).toHaveLength(1);
  });

  it("reuses a fading element for the next track, and pause silences both", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const x = r.active();
    await r.engine.playUrl("blob:2", 6000);
    const y = r.active();
    await vi.advanceTimersByTimeAsync(1000);
    expect(x.paused).toBe(false);

    await r.engine.playUrl("blob:3", 6000);
    expect(r.engine.getActiveAudio()).toBe(x as unknown as HTMLAudioElement);
    expect(x.src).toBe("blob:3");
    expect(r.gainOf(x).last()).toBe(0.8);
    expect(r.gainOf(y).calls.at(-1)?.[0]).toBe("curve");

    r.engine.pause();
    expect([x.paused, y.paused]).toEqual([true, true]);
    expect(y.src).toBe("");
    // The cancelled clean-up does not touch the element later.
    const yLoads = y.loads;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(y.loads).toBe(yLoads);
  });

  it("readies a new source silently before it plays, so its first buffer is not heard twice; a preloaded one starts at once", async () => {
    const r = rig({ primeNewSources: true });
    const call = r.engine.playUrl("blob:1", 0);
    await flush();
    const first = r.active();
    // The session asks to play while the change is under way; the change plays the song itself.
    await r.engine.play();
    expect([first.paused, r.gainOf(first).last()]).toEqual([true, 0]);
    await readied(r, first);
    await call;
    expect([first.paused, r.gainOf(first).last()]).toEqual([false, 0.8]);
    r.engine.preloadUrl("blob:2");
    await r.engine.playUrl("blob:2", 0);
    expect([r.active().paused, r.active().src]).toEqual([false, "blob:2"]);
    // A pause asked while a song is readied leaves it ready and paused, until a play.
    const paused = r.engine.playUrl("blob:3", 0);
    await flush();
    const third = r.active();
    r.engine.pause();
    await readied(r, third);
    await paused;
    expect([third.src, third.paused]).toEqual(["blob:3", true]);
    await r.engine.play();
    expect(third.paused).toBe(false);
    // A source that fails while it is readied is reported once, by its element, and never played.
    const failing = r.engine.playUrl("blob:bad", 0);
    await flush();
    r.active().dispatchEvent(new Event("error"));
    await failing;
    expect([r.active().src, r.active().paused, names(r.events).filter((name) => name === "error")]).toEqual(["blob:bad", true, ["error"]]);
  });

  // The web view feeds a new source's first buffer (some 95 ms of its song) into the graph once
  // as it readies it and again as it plays it: the first time must sound through the silent gain,
  // whenever it comes. Times are ms from when the page handles "canplay".
  it.each([
    { how: "soon after its \"canplay\"", buffers: [[30, 125]], raisedBy: 175 },
    { how: "late, as on a loaded machine", buffers: [[200, 295]], raisedBy: 345 },
    { how: "before the page handled its \"canplay\"", buffers: [[-60, 35]], raisedBy: 85 },
    { how: "at its new place after a seek, one fed from its start before it", buffers: [[-95, -15], [200, 295]], seekAt: 0, raisedBy: 345 },
    { how: "never (a song that starts in silence): it is raised all the same", buffers: [], raisedBy: primeHearWaitMs + 30 },
  ])("raises a readied source once its first buffer has sounded through its silent gain: fed $how", async ({ buffers, seekAt, raisedBy }) => {
    const r = rig({ primeNewSources: true });
    const call = r.engine.playUrl("blob:1", 0);
    await flush();
    const audio = r.active();
    const gain = r.gainOf(audio);
    const tap = r.ctx!.taps.get(audio)!;
    // The page handles "canplay" 100 ms on; a seek, as the song's start is known, comes with it.
    const canplay = r.ctx!.currentTime + 0.1;
    tap.buffers = buffers.map(([from, until]) => [canplay + from / 1000, canplay + until / 1000]);
    const at = () => Math.round((r.ctx!.currentTime - canplay) * 1000);
    const heardAtLevel: number[] = [];
    let raisedAt: number | null = null;
    await runFor(r, 100);
    if (seekAt === 0) audio.dispatchEvent(new Event("seeking"));
    audio.dispatchEvent(new Event("canplay"));
    await runFor(r, primeHearWaitMs + 100, () => {
      if (tap.buffers.some(([from, until]) => r.ctx!.currentTime >= from && r.ctx!.currentTime <= until) && gain.last() > 0) heardAtLevel.push(at());
      if (raisedAt === null && !audio.paused) raisedAt = at();
    });
    await call;
    expect({ heardAtLevel, gain: gain.last() }).toEqual({ heardAtLevel: [], gain: 0.8 });
    expect(raisedAt).not.toBeNull();
    expect(raisedAt!).toBeLessThanOrEqual(raisedBy);
  });

  it("starts a preloaded URL without loading it again", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const idle = r.idle();
    r.engine.preloadUrl("blob:2");
    r.engine.preloadUrl("blob:2");
    expect([idle.src, idle.loads]).toEqual(["blob:2", 1]);
    await r.engine.playUrl("blob:2", 6000);
    expect(r.engine.getActiveAudio()).toBe(idle as unknown as HTMLAudioElement);
    expect(idle.loads).toBe(1);
    expect(r.engine.preloadedUrl).toBeNull();
  });

  // A preload that touched the idle element during a change would land on the element about
  // to take over (thrown away: the song loads twice) or cut the outgoing fade short.
  it.each([
    { when: "while the change waits for its element to start", fadeMs: 0, during: "start" },
    { when: "while the outgoing track fades out", fadeMs: 3000, during: "fade" },
  ])("keeps a preload $when until the idle element is free, and holds its URL meanwhile", async ({ fadeMs, during }) => {
    const r = rig();
    await r.engine.playUrl("blob:1", fadeMs);
    const first = r.active();
    const second = r.idle();
    second.autoPlay = false;
    const change = r.engine.playUrl("blob:2", fadeMs);
    await flush();
    if (during === "start") r.engine.preloadUrl("blob:3");
    second.pendingPlays[0].resolve();
    await change;
    if (during === "fade") r.engine.preloadUrl("blob:3");
    expect(r.engine.holds("blob:3")).toBe(true);
    if (during === "fade") {
      // The fading element still sounds its own track.
      expect([first.src, first.paused]).toEqual(["blob:1", false]);
      await vi.advanceTimersByTimeAsync(fadeMs + 100);
    }
    expect([first.src, first.loads]).toEqual(["blob:3", 2]);
    expect(second.src).toBe("blob:2");
    // The next change starts the preloaded element without loading it again.
    await r.engine.playUrl("blob:3", fadeMs);
    expect(r.active()).toBe(first);
    expect(first.loads).toBe(2);
    expect(r.engine.holds("blob:1")).toBe(false);
  });

  it("never preloads into the element that still sounds after the new track was refused", async () => {
    const r = rig();
    const { playing } = await playRefusedAfterOne(r);
    r.engine.preloadUrl("blob:3");
    expect([playing.src, playing.paused]).toEqual(["blob:0", false]);
    expect(r.engine.holds("blob:3")).toBe(true);
  });

  it("drops a waiting preload that the change itself plays", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 3000);
    await r.engine.playUrl("blob:2", 3000);
    r.engine.preloadUrl("blob:3");
    await r.engine.playUrl("blob:3", 3000);
    await vi.advanceTimersByTimeAsync(3100);
    expect(r.engine.holds("blob:3")).toBe(true);
    expect(r.idle().src).toBe("");
    expect(r.engine.pendingPreloadUrl).toBeNull();
  });

  it("lets go of a preload no longer wanted, in the idle element or waiting, and leaves a fading one sounding", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 3000);
    const idle = r.idle();
    r.engine.preloadUrl("blob:2");
    r.engine.dropPreload();
    expect([idle.src, r.engine.holds("blob:2"), r.engine.preloadedUrl]).toEqual(["", false, null]);

    await r.engine.playUrl("blob:3", 3000);
    r.engine.preloadUrl("blob:4");
    r.engine.dropPreload();
    expect([r.idle().src, r.idle().paused, r.engine.holds("blob:4")]).toEqual(["blob:1", false, false]);
    await vi.advanceTimersByTimeAsync(3100);
    expect(r.idle().src).toBe("");
  });

  it("starts at the asked position: a new source once it knows its length, a preloaded one at once", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000, true, 42_000);
    const first = r.active();
    expect(first.currentTime).toBe(0);
    first.metadata();
    expect(first.currentTime).toBe(42);

    const idle = r.idle();
    r.engine.preloadUrl("blob:2");
    idle.metadata();
    idle.currentTime = 3;
    await r.engine.playUrl("blob:2", 6000, true, 7000);
    expect(r.active()).toBe(idle);
    expect(idle.currentTime).toBe(7);
    // Without a position a reused element starts from the beginning.
    await r.engine.playUrl("blob:3", 6000);
    expect([r.active(), r.active().currentTime]).toEqual([first, 0]);
  });

  it("leaves a newer track alone when the metadata of an overtaken call arrives", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000, true, 42_000);
    const overtaken = r.active();
    await r.engine.playUrl("blob:2", 6000, true);
    await r.engine.playUrl("blob:3", 6000, true);
    expect(r.active()).toBe(overtaken);
    overtaken.metadata();
    expect(overtaken.currentTime).toBe(0);
  });

  it.each([
    // [what changes, new level, incoming song at 3/4 of the fade, outgoing song there]
    ["volume", (e: CrossfadeEngine) => e.setVolume(0.5), 0.5],
    ["silencing", (e: CrossfadeEngine) => e.setSilenced(true), 0],
  ])("keeps both songs on their fade curves when the %s changes halfway through a crossfade", async (_, change, level) => {
    const r = rig();
    await r.engine.playUrl("blob:1", 3000);
    const first = r.active();
    await r.engine.playUrl("blob:2", 3000);
    const second = r.active();
    r.ctx!.currentTime = 11.5;
    change(r.engine);
    // The rest of the fade from its middle, at the new level: [first, middle, last, start, length].
    const mid = Math.PI * 0.375;
    expect(r.gainOf(second).calls.at(-1)).toEqual(["curve", 0.8, expect.closeTo(level * Math.sin(mid), 5), level, 11.5, 1.5]);
    expect(r.gainOf(first).calls.at(-1)).toEqual(["curve", expect.any(Number), expect.closeTo(level * Math.cos(mid), 5), expect.closeTo(0, 6), 11.5, 1.5]);
    // Once the fade is over, a change ramps the song that plays, as at any other time.
    await vi.advanceTimersByTimeAsync(3100);
    r.ctx!.currentTime = 13.1;
    r.engine.setSilenced(false);
    r.engine.setVolume(0.3);
    expect(r.gainOf(second).calls.at(-1)).toEqual(["ramp", 0.3, expect.closeTo(13.15, 6)]);
  });

  it("ramps only the active gain for volume and silencing", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 6000);
    const active = r.active();
    const idle = r.idle();
    const idleCalls = r.gainOf(idle).calls.length;
    r.engine.setVolume(0.5);
    expect(r.gainOf(active).calls.at(-1)).toEqual(["ramp", 0.5, 10.05]);
    r.engine.setSilenced(true);
    expect(r.gainOf(active).calls.at(-1)).toEqual(["ramp", 0, 10.05]);
    expect(active.muted).toBe(false);
    expect(r.gainOf(idle).calls).toHaveLength(idleCalls);
  });
});

// A song not preloaded is readied silently before it plays (see `prime`); what the listener or
// the session asks for meanwhile must still hold once it plays.
describe("crossfade engine: asked for while a song is readied", () => {
  /** Plays "blob:1" with a 6 s crossfade and starts a change to "blob:2", which is readied. */
  async function readying() {
    const r = rig({ primeNewSources: true });
    // The first song is readied and started before the change begins.
    const started = r.engine.playUrl("blob:1", 6000);
    await flush();
    const first = r.active();
    await readied(r, first);
    await started;
    const change = r.engine.playUrl("blob:2", 6000);
    await flush();
    return { r, first, second: r.active(), change };
  }

  async function ready(r: Rig, second: FakeAudio, change: Promise<void>) {
    await readied(r, second);
    await change;
  }

  it("is heard at the user's volume when resumed after a pause asked during the readying", async () => {
    const { r, first, second, change } = await readying();
    r.engine.pause();
    await ready(r, second, change);
    expect([first.paused, second.paused]).toEqual([true, true]);
    await r.engine.play();
    expect([second.paused, r.gainOf(second).last()]).toEqual([false, 0.8]);
  });

  it("hears a seek made during the readying: the crossfade starts and the end is reported by the song's real place", async () => {
    const { r, second, change } = await readying();
    // As the retry of a failed song does: the session seeks once the new element knows its length.
    second.metadata(200);
    r.engine.seek(150_000);
    await ready(r, second, change);
    expect(second.currentTime).toBe(150);
    second.tick(193.8);
    expect(names(r.events)).not.toContain("crossfadeTrigger");
    second.tick(194);
    expect(names(r.events)).toContain("crossfadeTrigger");
    expect(r.engine.heardRemainingMs(second as unknown as HTMLAudioElement)).toBeCloseTo(6000, 0);
  });

  it("keeps a seek made before the new element knows its length over the change's own start", async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0);
    const change = r.engine.playUrl("blob:2", 0, true, 20_000);
    await flush();
    const second = r.active();
    expect(second.src).toBe("blob:2");
    r.engine.seek(90_000);
    await change;
    second.metadata(200);
    expect(second.currentTime).toBe(90);
  });
});

describe("crossfade engine without an audio context", () => {
  it("carries volume and silencing on the element and never crossfades", async () => {
    const r = rig({ withContext: false });
    r.engine.preloadUrl("blob:ahead");
    expect(r.b.src).toBe("");

    await r.engine.playUrl("blob:1", 6000);
    await r.engine.playUrl("blob:2", 6000);
    expect(r.engine.getActiveAudio()).toBe(r.a as unknown as HTMLAudioElement);
    expect([r.a.src, r.b.src]).toEqual(["blob:2", ""]);
    expect(r.engine.crossfadeDurationMs).toBe(0);
    r.a.duration = 10;
    r.a.tick(9.9);
    expect(names(r.events)).not.toContain("crossfadeTrigger");

    r.engine.setSilenced(true);
    expect(r.a.muted).toBe(true);
    r.engine.setSilenced(false);
    expect(r.a.muted).toBe(false);
  });

  it.each([
    { volume: 0.5, expected: 0.5 },
    { volume: Number.NaN, expected: 0 },
    { volume: Infinity, expected: 0 },
    { volume: 1.5, expected: 1 },
    { volume: -2, expected: 0 },
  ])("sets the element's volume to $expected for $volume", ({ volume, expected }) => {
    const r = rig({ withContext: false });
    r.engine.setVolume(volume);
    expect([r.a.volume, r.b.volume]).toEqual([expected, expected]);
  });

  it("starts at the asked position once the element knows its length", async () => {
    const r = rig({ withContext: false });
    await r.engine.playUrl("blob:1", 6000, true, 42_000);
    r.a.metadata();
    expect(r.a.currentTime).toBe(42);
  });

  it("reports a play refusal as an error", async () => {
    const r = rig({ withContext: false });
    r.a.autoPlay = false;
    const call = r.engine.playUrl("blob:1", 6000);
    await flush();
    r.a.pendingPlays[0].reject(new Error("no"));
    await call;
    expect(names(r.events)).toEqual(["error"]);
  });
});

describe("the heard position", () => {
  it.each([
    // [graph, element clock (s), audio clock moved on (s), heard (ms)]
    ["behind an element whose pipeline runs ahead", true, 1.1, 0.4, 400],
    ["the element's own clock without a graph", false, 1.1, 0.4, 1100],
  ] as const)("is %s", async (_, withContext, elementSeconds, audioSeconds, heardMs) => {
    const r = rig({ withContext });
    await r.engine.playUrl("blob:1", 6000, true);
    const audio = r.active();
    audio.metadata();
    // The element feeds its pipeline ahead of what the graph plays.
    audio.onRun = () => {};
    audio.tick(elementSeconds);
    if (r.ctx) r.ctx.currentTime += audioSeconds;
    expect(r.engine.heardPositionMs(audio as unknown as HTMLAudioElement)).toBe(heardMs);
  });
});

// The web view drops the clock of an element that waits for data to about 0.09 s, and may still
// carry that clock as it plays on; once it plays on its clock is back where the graph is.
describe("the heard position while the song waits for data", () => {
  const stalledRig = async () => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0, true);
    const audio = r.active();
    audio.metadata(12);
    audio.tick(5);
    const heard = () => r.engine.heardPositionMs(audio as unknown as HTMLAudioElement);
    const wait = () => {
      audio.currentTime = 0.094;
      audio.dispatchEvent(new Event("waiting"));
      // The graph plays out what the pipeline held, then nothing, while its clock runs on.
      r.ctx!.currentTime += 6;
    };
    return { r, audio, heard, wait };
  };

  it("holds where the song was heard while it waits, and moves on from there once it plays on", async () => {
    const { r, audio, heard, wait } = await stalledRig();
    wait();
    expect(heard()).toBe(5000);
    audio.dispatchEvent(new Event("timeupdate"));
    expect(heard()).toBe(5000);
    // "playing" with the stale clock still.
    audio.dispatchEvent(new Event("playing"));
    expect(heard()).toBe(5000);
    audio.tick(5.25);
    expect(heard()).toBe(5250);
    // A second wait holds at the new place.
    wait();
    expect(heard()).toBe(5250);
    audio.dispatchEvent(new Event("playing"));
    // The end is reported where it is heard, by the element's clock as before.
    audio.tick(11);
    expect(r.engine.heardRemainingMs(audio as unknown as HTMLAudioElement)).toBeCloseTo(1000, 0);
  });

  it("follows the element's clock again once the song played on past where it stood, also back", async () => {
    const { audio, heard, wait } = await stalledRig();
    wait();
    audio.dispatchEvent(new Event("playing"));
    audio.tick(5.25);
    // Put back on the element itself, as a drift test does, not through the engine's seek.
    audio.currentTime = 2;
    expect(heard()).toBe(2000);
  });

  // The web view at times plays on after "waiting" without a "playing": the place held must not
  // stand for the rest of the song, or its end comes with no crossfade and the time shown stands.
  it.each([
    // Sought, it waits at the new place with its clock there.
    { how: "after a seek", dropsClock: false, clocks: [8.25, 8.5], held: 8000 },
    // Mid-song, its clock drops while it waits and comes back where the graph is.
    { how: "mid-song", dropsClock: true, clocks: [0.094, 5.1, 5.35], held: 5000 },
  ])("lets go of the held place once the clock moves on by a little between two reports, $how", async ({ dropsClock, clocks, held }) => {
    const { r, audio, heard, wait } = await stalledRig();
    if (dropsClock) wait();
    else {
      r.engine.seek(held);
      audio.dispatchEvent(new Event("seeked"));
      audio.dispatchEvent(new Event("waiting"));
    }
    // One report, or a jump, proves nothing.
    for (const clock of clocks.slice(0, -1)) {
      audio.tick(clock);
      expect(heard()).toBe(held);
    }
    audio.tick(clocks.at(-1)!);
    expect(heard()).toBeGreaterThan(held);
  });

  // What the graph plays out after the wait began is heard, up to where the element's clock
  // last stood; a song loaded again after a stall starts there, so nothing is heard twice.
  it.each([
    { how: "as it waits for data", waits: true, reported: true },
    { how: "with its clock dropped back and no word of a wait", waits: false, reported: true },
    // Its clock seen only as it started playing, already ahead of what is heard.
    { how: "before any report of its time", waits: true, reported: false },
  ])("tells where the sound stopped $how: the graph plays out what the element had fed it", async ({ waits, reported }) => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0, true);
    const audio = r.active();
    audio.metadata(12);
    // The element's clock runs 1.4 s ahead of what the graph plays.
    audio.onRun = () => {};
    if (reported) audio.tick(8.5);
    else {
      audio.currentTime = 8.5;
      audio.dispatchEvent(new Event("playing"));
    }
    r.ctx!.currentTime += 7.1;
    const element = audio as unknown as HTMLAudioElement;
    if (waits) {
      audio.currentTime = 0.094;
      audio.dispatchEvent(new Event("waiting"));
    } else audio.tick(0.012);
    expect(r.engine.heardUntilMs(element)).toBe(7100);
    r.ctx!.currentTime += 1;
    expect(r.engine.heardUntilMs(element)).toBe(8100);
    r.ctx!.currentTime += 12;
    expect(r.engine.heardUntilMs(element)).toBe(8500);
  });

  // The graph plays out what the element had fed it, which its clock was last reported short
  // of (or, with the pipeline holding some back, past): where that sound is last heard, the
  // song loaded again starts.
  it.each([
    { how: "past its clock's last report", soundTo: 8.9, heardUntil: 8900 },
    { how: "short of its clock's last report", soundTo: 7.6, heardUntil: 7600 },
    { how: "nowhere in the wait: the clock's last report stands in", soundTo: null, heardUntil: 8500 },
  ])("tells where the sound of an element waiting for data was last heard: $how", async ({ soundTo, heardUntil }) => {
    const r = rig();
    await r.engine.playUrl("blob:1", 0, true);
    const audio = r.active();
    const start = r.ctx!.currentTime;
    audio.metadata(12);
    audio.onRun = () => {};
    audio.tick(8.5);
    r.ctx!.currentTime += 7.1;
    r.ctx!.taps.get(audio)!.soundUntil = soundTo === null ? null : start + soundTo;
    audio.currentTime = 0.094;
    audio.dispatchEvent(new Event("waiting"));
    for (let i = 0; i < 30; i += 1) {
      r.ctx!.currentTime += 0.1;
      await vi.advanceTimersByTimeAsync(100);
    }
    const element = audio as unknown as HTMLAudioElement;
    expect(r.engine.heardUntilMs(element)).toBe(heardUntil);
    r.ctx!.currentTime += 12;
    await vi.advanceTimersByTimeAsync(12_000);
    expect(r.engine.heardUntilMs(element)).toBe(heardUntil);
  });

  // On a loaded machine the web view may stand silent for seconds as it waits, then play on from
  // where it stood: those seconds were not heard, so a later wait's sound stops that much earlier.
  it("places where a later wait's sound stopped by what was heard, not counting a silent wait before it", async () => {
    const { r, audio, wait } = await stalledRig();
    // Heard to 5 s, then 6 s of silence, then on from 5 s to 6.5 s.
    wait();
    audio.dispatchEvent(new Event("playing"));
    for (const clock of [5.25, 5.5, 6, 6.5]) audio.tick(clock);
    // It waits again; the graph plays out 0.3 s more of what the element had fed it.
    r.ctx!.taps.get(audio)!.soundUntil = r.ctx!.currentTime + 0.3;
    audio.currentTime = 0.094;
    audio.dispatchEvent(new Event("waiting"));
    for (let i = 0; i < 10; i += 1) {
      r.ctx!.currentTime += 0.1;
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(r.engine.heardUntilMs(audio as unknown as HTMLAudioElement)).toBeCloseTo(6800, -1);
  });

  it("lets go of the held place for a seek made while the song waits", async () => {
    const { r, heard, wait } = await stalledRig();
    wait();
    r.engine.seek(1000);
    expect(heard()).toBe(1000);
  });
});
