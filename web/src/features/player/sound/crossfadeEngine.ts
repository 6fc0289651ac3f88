// The page's audio output: two audio elements that take turns, each feeding its own gain node
// into one shared effects chain. It plays a URL on the idle element while the other fades
// out, warns shortly before the active track ends so that the next one can start early, and
// applies volume, silencing and the sound settings. It knows nothing of queues or tracks.
import { defaultEngineSound, EffectsChain, type EngineSound } from "./effectsChain";

export interface EngineNode {
  audio: HTMLAudioElement;
  source: MediaElementAudioSourceNode | null;
  gain: GainNode | null;
  /** Listens to the element's own sound, ahead of its gain; see `listenForSoundEnd`. */
  tap?: AnalyserNode | null;
  /** Set while the element's queued end still sounds after its "ended"; see `endedTailMs`. */
  tailTimer?: ReturnType<typeof setTimeout> | null;
  /**
   * Where the graph is in the element's song: `position` (s) as of the audio clock's `since`,
   * running from there while the element plays, held while it does not (`since` null). The
   * element's own clock runs up to about a second ahead of it, as far as its pipeline has
   * buffered into the graph, even before it plays.
   */
  heard?: { position: number; since: number | null };
  /** Set while `heard` was given by `playUrl` for a source whose "loadstart" is still to come. */
  heardFromPlay?: boolean;
  /** When (audio clock) the end of the song is heard; set as the element reports its end. */
  endHeardAt?: number;
  /** The element's clock at its last "timeupdate" outside a wait for data. */
  clockSeen?: number;
  /**
   * The furthest the element's clock has stood since it last started from a place (a load, a
   * seek): what it has fed the graph, which is heard to there even when its clock drops back.
   */
  clockTop?: number;
  /**
   * Where the song was heard as its element began to wait for data. The web view drops the
   * element's clock to about 0.09 s while it waits (and "playing" may still carry that clock), so
   * the heard position stands here while it waits and does not fall below it until the clock is
   * back. The heard clock itself runs on through the wait, as the graph plays out what the
   * pipeline held: once the element plays on, its clock (back where the graph is) gives the
   * place, and the end is reported where it is heard. `soundTo` is where (s, by the heard clock)
   * the element's sound was last heard since the wait began.
   */
  stall?: { position: number; waiting: boolean; clock?: number; soundTo?: number };
}

export type EngineEvent =
  | "loadedmetadata"
  | "progress"
  | "playing"
  | "pause"
  | "waiting"
  | "error"
  | "timeupdate"
  | "ended"
  | "crossfadeTrigger"
  /** The idle element could not load the preloaded URL: {url, code} with the element's media error code. */
  | "preloaderror"
  /** Either element let go of its source (for another, or for none): a blob: URL it held may be revoked. */
  | "emptied";

export const forwardedEvents = ["loadedmetadata", "progress", "playing", "pause", "waiting", "error", "timeupdate", "ended"] as const;

export type EngineListener = (payload: unknown) => void;

/** What the engine needs of its effects chain. */
export type EngineChain = Pick<EffectsChain, "input" | "apply">;

export interface CrossfadeEngineOptions {
  /** A new audio element (default: `new Audio()`). */
  createAudio?: () => HTMLAudioElement;
  /** A new audio context, or null where the runtime has none. */
  createContext?: () => AudioContext | null;
  createChain?: (ctx: AudioContext) => EngineChain;
  /** The page's window; null outside a browser. */
  win?: (Window & typeof globalThis) | null;
  /** Whether a new source is readied silently before it plays (default true; see `prime`). */
  primeNewSources?: boolean;
}

export const defaultVolume = 0.8;
export const defaultCrossfadeMs = 6000;
/** The trigger fires this much earlier than the crossfade's own length. */
export const triggerMarginSeconds = 0.1;
export const volumeRampSeconds = 0.05;
export const immediateFadeMs = 50;
export const fadeCleanupMarginMs = 100;
export const contextResumeWaitMs = 1000;
/**
 * How long an element routed into the graph still sounds after it reports its end: the web
 * view's media pipeline runs this far ahead of what the graph plays (measured about 1.15 s).
 * Until then the element keeps its source, so the queued end of its song is heard whole.
 */
export const endedTailMs = 1500;
/**
 * How long the next song may take from the end being reported to being started (the store moves
 * on, the provider finds the URL and hands it over); the end is reported this much early, and the
 * change waits out what is left of it on one timer. On a busy page that round trip alone takes a
 * few hundred ms, all of which a shorter lead would leave as a gap.
 */
export const startLeadMs = 250;
/**
 * The lead when no next song is readied in the idle element. What follows then either readies
 * its own source first (which takes longer than the lead) or acts on the ended element itself
 * (a song started again, the queue's end), which would cut off what of its end is still to be heard.
 */
export const unreadiedLeadMs = 20;
/** The wait's timer runs late and the play call takes a moment: the next song is started this much early. */
export const startEarlyMs = 3;
/** The longest a new source is readied silently before it plays; see `prime`. */
export const primeWaitMs = 5000;
/**
 * The longest a readied source's first buffer (about 95 ms of its song) is listened for, from
 * when the page handles its "canplay", before the source is raised all the same: a song that
 * starts in silence shows nothing on its tap. The buffer reaches the graph when the web view
 * gets to it, not at a set time after "canplay": on a loaded machine well over 150 ms later,
 * and a source raised before it has sounded through is heard with its first moments twice.
 */
export const primeHearWaitMs = 1000;
/** How often (ms) a readied source's tap is looked at for its first buffer. */
export const primeLookMs = 20;
/** Silence on the tap this long (s) after the first buffer's sound: the buffer has sounded through. */
export const primeQuietSeconds = 0.02;
/**
 * How long after "seeked" the new place of a song sought while it plays is heard: the web view
 * still plays out what it had fed the graph (likely the new place's first buffer, once as it
 * readies the place and again as it plays on). With the heard clock run from "seeked", such a
 * song was measured heard to end 77 to 86 ms after the clock's end.
 */
export const seekRefeedMs = 80;
/**
 * Two reports of a waiting element's clock this close apart, the later ahead, mean it plays on;
 * a longer step is a jump (the dropped clock coming back), which proves nothing.
 */
export const runningOnSeconds = 1;
/** Frames the element's tap holds: a little more than one look at it apart. */
const tapFrames = 8192;
/** How often (ms) a waiting element's sound is looked at, and for how long (s of the audio clock). */
export const soundEndLookMs = 100;
export const soundEndWatchSeconds = 5;
/** A frame below this level (about -80 dB) is silence. */
const silentLevel = 1e-4;
/** `HTMLMediaElement.HAVE_METADATA`. */
const haveMetadata = 1;
/** `HTMLMediaElement.HAVE_FUTURE_DATA`. */
const haveFutureData = 3;

const curvePoints = 65;

/** A quarter sine from silence up to `level` ("in") or a quarter cosine from `level` down to silence ("out"). */
export function equalPowerCurve(level: number, direction: "in" | "out"): Float32Array {
  const curve = new Float32Array(curvePoints);
  for (let i = 0; i < curvePoints; i++) {
    const x = i / (curvePoints - 1);
    curve[i] = level * (direction === "in" ? Math.sin((x * Math.PI) / 2) : Math.cos((x * Math.PI) / 2));
  }
  return curve;
}

/**
 * The rest of a fade from `done` (0..1) of its way on, at `level`, starting from `from`, the value
 * the gain has now: a volume change during a fade moves both songs to the new level and lets the
 * fade go on along its curve.
 */
export function equalPowerRest(from: number, level: number, direction: "in" | "out", done: number): Float32Array {
  const curve = new Float32Array(curvePoints);
  curve[0] = from;
  for (let i = 1; i < curvePoints; i++) {
    const x = done + ((1 - done) * i) / (curvePoints - 1);
    curve[i] = level * (direction === "in" ? Math.sin((x * Math.PI) / 2) : Math.cos((x * Math.PI) / 2));
  }
  return curve;
}

type AudioContextConstructor = new (options?: AudioContextOptions) => AudioContext;

function standardContext(win: (Window & typeof globalThis) | null): AudioContext | null {
  if (!win) return null;
  const Ctor = (win.AudioContext ?? (win as unknown as { webkitAudioContext?: AudioContextConstructor }).webkitAudioContext) as
    | AudioContextConstructor
    | undefined;
  if (!Ctor) return null;
  return new Ctor({ latencyHint: "playback" });
}

const needsResume = (ctx: AudioContext) => ctx.state === "suspended" || (ctx.state as string) === "interrupted";

/** Touch phones and tablets, where the graph is made only when the sound settings need it. */
export function isTouchMobile(userAgent: string, maxTouchPoints: number): boolean {
  return /Android|iPhone|iPad|iPod/.test(userAgent) || (userAgent.includes("Macintosh") && maxTouchPoints > 1);
}

export class CrossfadeEngine {
  ctx: AudioContext | null = null;
  chain: EngineChain | null = null;
  sound: EngineSound = defaultEngineSound;
  nodeA: EngineNode;
  nodeB: EngineNode;
  activeId: "A" | "B" = "A";
  listeners = new Map<string, Set<EngineListener>>();
  globalVolume = defaultVolume;
  silenced = false;
  crossfadeFired = false;
  crossfadeDurationMs = defaultCrossfadeMs;
  fadeOutTimer: ReturnType<typeof setTimeout> | null = null;
  /** The crossfade under way: both songs' gains follow their curves from `start` (audio clock) for `seconds`. */
  fade: { start: number; seconds: number; outgoing: EngineNode; incoming: EngineNode } | null = null;
  playGeneration = 0;
  preloadedUrl: string | null = null;
  /** A preload that waits for the idle element to be free. */
  pendingPreloadUrl: string | null = null;
  /** True from the start of a track change until the outgoing element starts fading or is released. */
  changing = false;
  /** Set when a pause is asked while a change readies its song: the change then leaves it ready and paused. */
  pauseAsked = false;
  /**
   * Where the song of the last change starts (s): the position asked of `playUrl`, or of a seek
   * made since (the retry of a failed song seeks as soon as its length is known, while it is readied).
   */
  changeStart = 0;
  contextLifecycleAttached = false;

  private readonly win: (Window & typeof globalThis) | null;
  private readonly createContext: () => AudioContext | null;
  private readonly createChain: (ctx: AudioContext) => EngineChain;
  private readonly primeNewSources: boolean;
  private readonly createAudio: () => HTMLAudioElement;

  constructor(options: CrossfadeEngineOptions = {}) {
    this.win = options.win !== undefined ? options.win : typeof window === "undefined" ? null : window;
    this.createContext = options.createContext ?? (() => standardContext(this.win));
    this.createChain = options.createChain ?? ((ctx) => new EffectsChain(ctx, ctx.destination));
    this.primeNewSources = options.primeNewSources ?? true;
    this.createAudio = options.createAudio ?? (() => new Audio());
    this.nodeA = this.makeNode();
    this.nodeB = this.makeNode();
  }

  /** A new element with the engine's listeners. */
  private makeNode(): EngineNode {
    const audio = this.createAudio();
    audio.crossOrigin = "anonymous";
    audio.preload = "auto";
    const node: EngineNode = { audio, source: null, gain: null };
    this.forwardEvents(node);
    audio.addEventListener("emptied", () => this.emit("emptied"));
    audio.addEventListener("ended", () => this.holdTail(node));
    // The heard clock runs from the play call, not from "playing": that comes once the pipeline
    // has run ahead. Where it starts is set by `playUrl` and `seek`, which know the position
    // asked for; the element's own clock may already stand past it.
    // A new source may report its start after the play call that goes with it.
    // A source set elsewhere (the provider's paused load) starts at 0; one `playUrl` set has
    // its start already, which the load's later "loadstart" must not undo.
    audio.addEventListener("loadstart", () => {
      node.stall = undefined;
      node.clockSeen = undefined;
      node.clockTop = undefined;
      if (node.heardFromPlay) node.heardFromPlay = false;
      else node.heard = { position: 0, since: null };
    });
    // An element with data at hand is heard from its play call; one still loading, once
    // it reports "playing".
    const run = () => {
      if (node.heard && node.heard.since === null) node.heard = { position: node.heard.position, since: this.ctx?.currentTime ?? null };
    };
    // The clock an element shows as it starts is what it has fed the graph already.
    const noteClock = () => {
      if (audio.src !== "") node.clockTop = Math.max(node.clockTop ?? 0, audio.currentTime);
    };
    audio.addEventListener("play", () => {
      noteClock();
      this.clearTail(node);
      if (audio.readyState >= haveFutureData) run();
    });
    audio.addEventListener("playing", () => {
      noteClock();
      if (node.stall) node.stall.waiting = false;
      run();
    });
    // By the clock the element last showed before it waited: the one it has now may be the dropped one.
    audio.addEventListener("waiting", () => {
      const position = this.heardClock(node, node.clockSeen ?? audio.currentTime);
      node.stall = { position: Math.max(node.stall?.position ?? 0, position), waiting: true };
      this.listenForSoundEnd(node, node.stall);
    });
    audio.addEventListener("seeking", () => {
      node.clockTop = audio.currentTime;
    });
    audio.addEventListener("timeupdate", () => {
      noteClock();
      const stall = node.stall;
      if (stall?.waiting) {
        // The web view at times plays on after "waiting" with no "playing" (after a seek above
        // all): its clock moving on by a little between two reports says it plays. One report
        // alone, or a jump (the dropped clock coming back), proves nothing.
        const before = stall.clock;
        stall.clock = audio.currentTime;
        const movedOn = before !== undefined && audio.currentTime > before && audio.currentTime - before < runningOnSeconds;
        if (!movedOn || audio.paused || audio.seeking) return;
        stall.waiting = false;
      }
      if (audio.currentTime < (stall?.position ?? 0)) return;
      node.clockSeen = audio.currentTime;
      // Played on past where it stood: its clock is what is heard again, also were it put back
      // by other means than `seek`, and the held place is done with.
      if (stall && audio.currentTime > stall.position) {
        node.stall = undefined;
        // The heard clock ran on through the wait, also while the graph had nothing left to play:
        // ahead of the element's clock now, it runs on from there, or where a later wait's sound
        // stops would be placed as much further on as this wait was silent.
        const heard = node.heard;
        if (this.ctx && heard && heard.since !== null && heard.position + this.ctx.currentTime - heard.since > audio.currentTime) {
          node.heard = { position: audio.currentTime, since: this.ctx.currentTime };
        }
      }
    });
    audio.addEventListener("pause", () => {
      node.heard = { position: this.heardPosition(node), since: null };
    });
    return node;
  }

  private heardPosition(node: EngineNode): number {
    const stall = node.stall;
    if (stall?.waiting) return stall.position;
    const heard = this.heardClock(node, node.audio.currentTime);
    return stall ? Math.max(stall.position, heard) : heard;
  }

  /** Where the graph is in the song by the heard clock, no further than the element's `clock`. */
  private heardClock(node: EngineNode, clock: number): number {
    const heard = node.heard;
    if (!heard) return clock;
    const running = heard.since !== null && this.ctx ? this.ctx.currentTime - heard.since : 0;
    return Math.min(clock, heard.position + Math.max(0, running));
  }

  /** Where the graph's output is in the element's song, in ms: the element's own clock runs ahead of it. */
  heardPositionMs(audio: HTMLAudioElement): number {
    const node = audio === this.nodeA.audio ? this.nodeA : audio === this.nodeB.audio ? this.nodeB : null;
    // Without a graph the element plays straight out: its clock is what is heard.
    return Math.round((this.ctx && node ? this.heardPosition(node) : audio.currentTime) * 1000);
  }

  /**
   * Where the sound of the element's song stops, in ms. An element whose stream stopped sending
   * (waiting for data, or standing while it calls itself playing) drops its clock back, and the
   * position shown holds where that began; but the graph plays out what the element had fed it:
   * a song loaded again starts where that sound was last heard, or that much of it would be heard
   * twice. Where it was not heard (no graph to listen to, or a wait with no word of it), the
   * furthest the element's clock stood, last reported a few hundred ms short of it, stands in.
   */
  heardUntilMs(audio: HTMLAudioElement): number {
    const node = audio === this.nodeA.audio ? this.nodeA : audio === this.nodeB.audio ? this.nodeB : null;
    if (!this.ctx || !node) return Math.round(audio.currentTime * 1000);
    const stall = node.stall;
    if (stall?.soundTo !== undefined) return Math.round(Math.max(stall.position, stall.soundTo) * 1000);
    const fed = Math.max(node.clockTop ?? 0, audio.currentTime);
    return Math.round(Math.max(stall?.position ?? 0, this.heardClock(node, fed)) * 1000);
  }

  /**
   * Notes where the sound of an element that began to wait for data is last heard: the graph
   * plays out what the element had fed it, about a second past its clock's last report, then
   * falls silent. Looks at its tap every `soundEndLookMs` while it waits, for `soundEndWatchSeconds`.
   */
  private listenForSoundEnd(node: EngineNode, stall: NonNullable<EngineNode["stall"]>): void {
    const { ctx } = this;
    const tap = node.tap;
    if (!ctx || !tap) return;
    const frames = new Float32Array(tap.fftSize);
    const until = ctx.currentTime + soundEndWatchSeconds;
    const look = setInterval(() => {
      if (node.stall !== stall || !stall.waiting || this.ctx !== ctx || ctx.currentTime > until) {
        clearInterval(look);
        return;
      }
      const heard = node.heard;
      if (!heard || heard.since === null) return;
      tap.getFloatTimeDomainData(frames);
      const now = ctx.currentTime;
      let last = frames.length - 1;
      while (last >= 0 && Math.abs(frames[last]) < silentLevel) last -= 1;
      if (last >= 0) stall.soundTo = heard.position + now - (frames.length - 1 - last) / ctx.sampleRate - heard.since;
    }, soundEndLookMs);
  }

  /** How much of the element's song is still to be heard, in ms, by the audio clock. */
  heardRemainingMs(audio: HTMLAudioElement): number {
    const node = audio === this.nodeA.audio ? this.nodeA : audio === this.nodeB.audio ? this.nodeB : null;
    if (!this.ctx || !node || !(audio.duration > 0)) return 0;
    return Math.max(0, (audio.duration - this.heardPosition(node)) * 1000);
  }

  /** The audio clock, in seconds: a graph whose output no longer pulls stops it. Null without a graph. */
  graphClock(): number | null {
    return this.ctx?.currentTime ?? null;
  }

  private holdTail(node: EngineNode): void {
    this.clearTail(node);
    // The element paused as it ended, which stopped its heard clock where the graph then was.
    if (this.ctx) node.endHeardAt = this.ctx.currentTime + this.heardRemainingMs(node.audio) / 1000;
    node.tailTimer = setTimeout(() => {
      node.tailTimer = null;
      // An idle element stays silent: a web view that preloads into it plays its first
      // moments into the graph, which must not be heard over the song that plays.
      if (node !== this.active && node.audio.paused) this.setGainNow(node, 0);
      this.loadPendingPreload();
    }, endedTailMs);
  }

  /** Sets the node's gain to `value` at once, dropping whatever was scheduled on it. */
  private setGainNow(node: EngineNode, value: number): void {
    if (!this.ctx || !node.gain) return;
    node.gain.gain.cancelScheduledValues(this.ctx.currentTime);
    node.gain.gain.value = value;
  }

  private clearTail(node: EngineNode): void {
    if (node.tailTimer) clearTimeout(node.tailTimer);
    node.tailTimer = null;
  }

  // ---- Roles ----

  private get active(): EngineNode {
    return this.activeId === "A" ? this.nodeA : this.nodeB;
  }

  private get idle(): EngineNode {
    return this.activeId === "A" ? this.nodeB : this.nodeA;
  }

  getActiveAudio(): HTMLAudioElement | null {
    return this.active.audio ?? null;
  }

  getInactiveAudio(): HTMLAudioElement | null {
    return this.idle.audio ?? null;
  }

  // ---- Events ----

  addEventListener(name: EngineEvent, callback: EngineListener): void {
    let set = this.listeners.get(name);
    if (!set) this.listeners.set(name, (set = new Set()));
    set.add(callback);
  }

  removeEventListener(name: EngineEvent, callback: EngineListener): void {
    this.listeners.get(name)?.delete(callback);
  }

  emit(name: EngineEvent, payload?: unknown): void {
    for (const callback of [...(this.listeners.get(name) ?? [])]) callback(payload);
  }

  private forwardEvents(node: EngineNode): void {
    const audio = node.audio;
    for (const name of forwardedEvents) {
      audio.addEventListener(name, (event) => {
        // The next song's stream failed as it was readied: what plays learns it long before its turn.
        if (name === "error" && this.idle.audio === audio && this.preloadedUrl !== null && audio.src === this.preloadedUrl) {
          this.emit("preloaderror", { url: this.preloadedUrl, code: audio.error?.code ?? 0 });
          return;
        }
        // A track that fades out can no longer report its end, position or errors.
        if (this.active.audio !== audio) return;
        if (name === "ended") {
          // Reported when the end is heard, so that the next song starts where this one stops.
          const readied = this.preloadedUrl !== null && this.idle.audio.src === this.preloadedUrl;
          const wait = Math.min(endedTailMs, this.heardRemainingMs(audio)) - (readied ? startLeadMs : unreadiedLeadMs);
          if (wait > 0) {
            setTimeout(() => {
              if (this.active.audio === audio && audio.ended) this.emit(name, event);
            }, wait);
            return;
          }
        }
        this.emit(name, event);
        if (name === "timeupdate") this.checkTrigger(audio);
      });
    }
  }

  /**
   * Fires "crossfadeTrigger" once per track when the time still to be heard falls to the
   * crossfade's length (plus a margin). A track shorter than two crossfades never fires: it
   * plays whole and the next one follows at its end, so a fade never overlaps the next one
   * and no three songs sound at once. Only while the track plays: a paused track scrubbed
   * into its last seconds stays where it was put, and the crossfade starts once it plays on.
   */
  private checkTrigger(audio: HTMLAudioElement): void {
    const duration = audio.duration;
    // Without a graph songs change only at their end.
    const fadeSeconds = this.ctx ? this.crossfadeDurationMs / 1000 : 0;
    if (this.crossfadeFired || audio.paused || !(duration > 0) || !(fadeSeconds > 0)) return;
    if (duration < 2 * fadeSeconds) return;
    const remaining = this.ctx ? this.heardRemainingMs(audio) / 1000 : duration - audio.currentTime;
    if (remaining <= fadeSeconds + triggerMarginSeconds) {
      this.crossfadeFired = true;
      this.emit("crossfadeTrigger");
    }
  }

  // ---- Context ----

  wantsGraph(): boolean {
    const nav = this.win?.navigator;
    if (!nav || !isTouchMobile(nav.userAgent ?? "", nav.maxTouchPoints ?? 0)) return true;
    return this.sound.effects.enabled || this.sound.normalize;
  }

  async ensureContext(): Promise<void> {
    if (!this.win) return;
    if (!this.ctx) {
      if (!this.wantsGraph()) return;
      this.buildGraph();
    }
    const ctx = this.ctx;
    if (!ctx || !needsResume(ctx)) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    await Promise.race([
      ctx.resume().catch(() => undefined),
      new Promise<void>((resolve) => (timer = setTimeout(resolve, contextResumeWaitMs))),
    ]);
    clearTimeout(timer);
  }

  private buildGraph(): void {
    let ctx: AudioContext | null;
    try {
      ctx = this.createContext();
    } catch {
      ctx = null;
    }
    if (!ctx) return;
    const chain = this.createChain(ctx);
    chain.apply(this.sound);
    for (const node of [this.nodeA, this.nodeB]) {
      node.source = ctx.createMediaElementSource(node.audio);
      node.gain = ctx.createGain();
      node.source.connect(node.gain);
      // An analyser with nothing after it is still run by the graph.
      node.tap = ctx.createAnalyser();
      node.tap.fftSize = tapFrames;
      node.source.connect(node.tap);
      node.gain.connect(chain.input);
      node.gain.gain.value = node === this.active ? this.targetGain() : 0;
    }
    this.ctx = ctx;
    this.chain = chain;
    this.applyElementFallbackVolume();
    ctx.addEventListener("statechange", this.resumeIfVisible);
    if (!this.contextLifecycleAttached) {
      this.contextLifecycleAttached = true;
      this.win?.document.addEventListener("visibilitychange", this.resumeIfVisible);
    }
  }

  private readonly resumeIfVisible = () => {
    const current = this.ctx;
    if (current && needsResume(current) && this.win?.document.visibilityState === "visible") {
      current.resume().catch(() => undefined);
    }
  };

  /**
   * The graph's clock stood while a song played. A suspended context is resumed. One that says
   * it runs while its clock stands no longer pulls from its elements, and resuming it does
   * nothing: it is made anew, with two new elements (an element feeds one context for its
   * life), and the old one closed. The songs of the old elements are let go; the caller loads
   * the song again, into the new graph.
   */
  async recoverGraph(): Promise<void> {
    const old = this.ctx;
    if (!old) return;
    if (needsResume(old)) return this.ensureContext();
    // Changes under way, fades and preloads belonged to the old elements.
    this.playGeneration += 1;
    this.changing = false;
    this.pauseAsked = false;
    this.cancelFadeCleanup();
    this.preloadedUrl = null;
    this.pendingPreloadUrl = null;
    const released = [this.nodeA, this.nodeB];
    // The new elements first, so that the old ones, let go, no longer speak for the song.
    this.nodeA = this.makeNode();
    this.nodeB = this.makeNode();
    for (const node of released) {
      this.clearTail(node);
      CrossfadeEngine.release(node.audio);
    }
    this.ctx = null;
    this.chain = null;
    old.removeEventListener("statechange", this.resumeIfVisible);
    old.close().catch(() => undefined);
    this.buildGraph();
    this.applyElementFallbackVolume();
  }

  // ---- Volume ----

  targetGain(): number {
    return this.silenced ? 0 : this.globalVolume;
  }

  applyElementFallbackVolume(): void {
    for (const node of [this.nodeA, this.nodeB]) {
      node.audio.volume = this.ctx ? 1 : this.globalVolume;
      node.audio.muted = !this.ctx && this.silenced;
    }
  }

  isSilenced(): boolean {
    return this.silenced;
  }

  setSilenced(flag: boolean): void {
    if (flag === this.silenced) return;
    this.silenced = flag;
    this.applyElementFallbackVolume();
    this.rampActiveGain(this.targetGain(), volumeRampSeconds);
  }

  setVolume(volume: number): void {
    this.globalVolume = Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 0;
    this.applyElementFallbackVolume();
    this.rampActiveGain(this.targetGain(), volumeRampSeconds);
  }

  rampActiveGain(value: number, seconds: number): void {
    const gain = this.active.gain;
    if (!this.ctx || !gain) return;
    if (this.followFade(value)) return;
    const t = this.ctx.currentTime;
    gain.gain.cancelScheduledValues(t);
    gain.gain.setValueAtTime(gain.gain.value, t);
    gain.gain.linearRampToValueAtTime(value, t + seconds);
  }

  /**
   * A volume change (or silencing) during a crossfade: the two songs go on along their curves
   * at the new level, so the incoming one still rises over the whole fade and the outgoing one
   * still falls away. False when no crossfade is under way.
   */
  private followFade(level: number): boolean {
    const fade = this.fade;
    const ctx = this.ctx;
    if (!fade || !ctx || fade.incoming !== this.active) return false;
    const t = ctx.currentTime;
    const done = Math.max(0, (t - fade.start) / fade.seconds);
    if (done >= 1) {
      this.fade = null;
      return false;
    }
    for (const [node, direction] of [
      [fade.incoming, "in"],
      [fade.outgoing, "out"],
    ] as const) {
      const param = node.gain?.gain;
      if (!param) continue;
      const from = param.value;
      param.cancelScheduledValues(t);
      param.setValueCurveAtTime(equalPowerRest(from, level, direction, done), t, fade.seconds * (1 - done));
    }
    return true;
  }

  /**
   * The crossfade length from now on: for the song that plays (when its point is still to come)
   * and for every change after it. A fade already under way goes on as it began.
   */
  setCrossfadeDuration(ms: number): void {
    this.crossfadeDurationMs = Number.isFinite(ms) ? Math.max(0, ms) : 0;
  }

  setSound(sound: EngineSound): void {
    this.sound = sound;
    if (!this.ctx && this.wantsGraph() && this.active.audio.src !== "") void this.ensureContext();
    this.chain?.apply(sound);
  }

  // ---- Playing ----

  /**
   * Loads the next track's URL into the idle element. While that element is still in use (a
   * track change is under way, so it is about to take over, or it still sounds, fading out)
   * the URL waits and loads once the element is free: loading it at once would either be
   * thrown away by the change, loading the song twice, or cut the outgoing track short.
   */
  preloadUrl(url: string): void {
    if (!this.ctx || this.preloadedUrl === url) return;
    if (this.idleInUse()) {
      this.pendingPreloadUrl = url;
      return;
    }
    this.pendingPreloadUrl = null;
    const audio = this.idle.audio;
    this.preloadedUrl = url;
    audio.src = url;
    audio.load();
  }

  /** Lets go of the preload when the queue no longer has it next; a change under way takes its own. */
  dropPreload(): void {
    this.pendingPreloadUrl = null;
    const url = this.preloadedUrl;
    if (url === null || this.changing) return;
    this.preloadedUrl = null;
    if (this.idle.audio.src === url && this.idle.audio.paused) CrossfadeEngine.release(this.idle.audio);
  }

  /** Whether `url` is held by either element or waits to be preloaded. */
  holds(url: string): boolean {
    return url !== "" && (this.nodeA.audio.src === url || this.nodeB.audio.src === url || this.pendingPreloadUrl === url);
  }

  /**
   * Also while the active element has nothing: the next `playUrl` takes the idle element, and
   * what a preload already fed from it into the graph would be heard ahead of the new song.
   */
  private idleInUse(): boolean {
    return this.changing || this.fadeOutTimer !== null || !this.idle.audio.paused || !!this.idle.tailTimer || this.active.audio.src === "";
  }

  private loadPendingPreload(): void {
    const url = this.pendingPreloadUrl;
    if (url === null || this.idleInUse()) return;
    this.preloadUrl(url);
  }

  private cancelFadeCleanup(): void {
    if (this.fadeOutTimer !== null) clearTimeout(this.fadeOutTimer);
    this.fadeOutTimer = null;
    this.fade = null;
  }

  private static release(audio: HTMLAudioElement): void {
    audio.pause();
    audio.removeAttribute("src");
    audio.load();
  }

  /**
   * Where `audio`, just given its source, starts: at once when it already knows its length (a
   * preloaded element), else as soon as it does, unless another call has taken over by then.
   * A song from its start is left alone: its element is fresh (a new source, or a preload that
   * never played), and a seek to 0 on it would flush the web view's pipeline as it starts.
   */
  private startAt(audio: HTMLAudioElement, startMs: number, current: () => boolean): void {
    const seconds = Math.max(0, startMs) / 1000;
    this.changeStart = seconds;
    if (seconds === 0) return;
    if (audio.readyState >= haveMetadata) {
      audio.currentTime = seconds;
      return;
    }
    audio.addEventListener(
      "loadedmetadata",
      () => {
        // A seek made meanwhile has already put the element where it now starts.
        if (current() && this.changeStart === seconds) audio.currentTime = seconds;
      },
      { once: true },
    );
  }

  /**
   * Readies a new source silently, as a preload does: the web view feeds an element's first
   * buffer into the graph once as it readies the song and again as it plays it, so a song
   * started straight away would be heard with its first moments twice (some 90 ms), and that
   * much longer than it lasts. Waits until the source can play (or `primeWaitMs` has passed)
   * and its first buffer has sounded through the silent gain, as heard on its tap (or
   * `primeHearWaitMs` has passed); false when the source failed, which its element has already
   * reported.
   */
  private async prime(node: EngineNode): Promise<boolean> {
    const { audio } = node;
    const heard = this.listenForFirstBuffer(node);
    const ready = await new Promise<boolean>((resolve) => {
      const done = (event?: Event) => {
        clearTimeout(timer);
        audio.removeEventListener("canplay", done);
        audio.removeEventListener("error", done);
        resolve(event?.type !== "error");
      };
      const timer = setTimeout(done, primeWaitMs);
      audio.addEventListener("canplay", done);
      audio.addEventListener("error", done);
    });
    await heard.until(ready);
    return ready;
  }

  /**
   * Listens on the element's tap, from now on, for the sound of the first buffer its new source
   * feeds into the graph. `until` resolves once that sound has been followed by
   * `primeQuietSeconds` of silence, or `primeHearWaitMs` after it is called; at once for a
   * source that cannot play. Sound heard before the call (the element's song before) is not its,
   * nor is sound heard before a seek (a start further on, or the listener's seek while it readies):
   * the web view feeds the new place's first buffer then.
   */
  private listenForFirstBuffer(node: EngineNode): { until: (ready: boolean) => Promise<void> } {
    const { ctx } = this;
    const tap = node.tap;
    let heardTo: number | null = null;
    let look: ReturnType<typeof setInterval> | undefined;
    let over = () => {};
    const quiet = () => !!ctx && heardTo !== null && ctx.currentTime - heardTo >= primeQuietSeconds;
    let since = ctx?.currentTime ?? 0;
    const sought = () => {
      since = ctx?.currentTime ?? 0;
      heardTo = null;
    };
    if (ctx && tap) {
      const frames = new Float32Array(tap.fftSize);
      const listen = () => {
        tap.getFloatTimeDomainData(frames);
        let last = frames.length - 1;
        while (last >= 0 && Math.abs(frames[last]) < silentLevel) last -= 1;
        const at = ctx.currentTime - (frames.length - 1 - last) / ctx.sampleRate;
        if (last >= 0 && at > since) heardTo = at;
        if (quiet()) over();
      };
      look = setInterval(listen, primeLookMs);
      node.audio.addEventListener("seeking", sought);
    }
    return {
      until: (ready) =>
        new Promise<void>((resolve) => {
          const timer = ready ? setTimeout(() => over(), primeHearWaitMs) : undefined;
          over = () => {
            clearTimeout(timer);
            clearInterval(look);
            node.audio.removeEventListener("seeking", sought);
            resolve();
          };
          if (!ready || quiet()) over();
        }),
    };
  }

  /** Plays `url` from `startMs`, crossfading from what played before. */
  async playUrl(url: string, crossfadeMs: number, immediate = false, startMs = 0): Promise<void> {
    const generation = ++this.playGeneration;
    const current = () => generation === this.playGeneration;
    this.cancelFadeCleanup();
    if (this.pendingPreloadUrl === url) this.pendingPreloadUrl = null;
    this.changing = true;
    this.pauseAsked = false;
    // Taken now: a length set while the change waits for the graph is the newer one.
    this.crossfadeDurationMs = crossfadeMs;
    try {
      await this.changeTo(url, crossfadeMs, immediate, startMs, current);
    } finally {
      if (current()) {
        this.changing = false;
        this.loadPendingPreload();
      }
    }
  }

  private async changeTo(url: string, crossfadeMs: number, immediate: boolean, startMs: number, current: () => boolean): Promise<void> {
    await this.ensureContext();
    if (!current()) return;
    this.crossfadeFired = false;

    const ctx = this.ctx;
    if (!ctx) {
      // Element-only mode: tracks change only at "ended".
      this.crossfadeDurationMs = 0;
      const audio = this.active.audio;
      audio.src = url;
      this.startAt(audio, startMs, current);
      try {
        await audio.play();
      } catch (error) {
        if (current()) this.emit("error", error);
      }
      return;
    }

    // A change whose song failed, or that a newer one overtook before it started, leaves the
    // song before it sounding in the idle element. That one is what is heard: the new song takes
    // the silent element, and the song heard fades out as any outgoing one does, never cut off.
    const heardInIdle = !this.idle.audio.paused && (this.active.audio.paused || !!this.active.audio.error) && !this.active.tailTimer;
    const outgoing = heardInIdle ? this.idle : this.active;
    if (!heardInIdle) this.activeId = this.activeId === "A" ? "B" : "A";
    const incoming = this.active;
    const fresh = heardInIdle || !(this.preloadedUrl === url && incoming.audio.src !== "");
    if (fresh) incoming.audio.src = url;
    const primes = fresh && this.primeNewSources;
    this.preloadedUrl = null;

    // A crossfade brings the incoming song in from silence; any other change starts it at once.
    const fadesIn = !immediate && crossfadeMs > 0 && !outgoing.audio.paused;
    if (incoming.gain) {
      incoming.gain.gain.cancelScheduledValues(ctx.currentTime);
      incoming.gain.gain.value = fadesIn || primes ? 0 : this.targetGain();
    }
    // An idle element is silent; see `holdTail`.
    if (outgoing.audio.paused && !outgoing.tailTimer) this.setGainNow(outgoing, 0);
    this.startAt(incoming.audio, startMs, current);
    if (primes && incoming.gain) {
      const ready = await this.prime(incoming);
      if (!current() || !ready) return;
      if (!fadesIn) incoming.gain.gain.value = this.targetGain();
      if (this.pauseAsked) {
        // The pause let go of the outgoing song, so there is nothing to fade from: the song is
        // heard at full level once it plays on.
        incoming.gain.gain.value = this.targetGain();
        incoming.heard = { position: this.changeStart, since: null };
        return;
      }
    }
    // The end was reported a little early to cover the hand-over; whatever of that lead is left
    // once the change gets here is waited out, so the song starts where the last one is heard to end.
    const rest = outgoing.tailTimer && outgoing.endHeardAt !== undefined && !fadesIn ? Math.round(Math.min(startLeadMs, (outgoing.endHeardAt - ctx.currentTime) * 1000) - startEarlyMs) : 0;
    if (rest > 0) {
      await new Promise((resolve) => setTimeout(resolve, rest));
      if (!current()) return;
      if (this.pauseAsked) {
        incoming.heard = { position: this.changeStart, since: null };
        return;
      }
    }
    incoming.heard = { position: this.changeStart, since: null };
    incoming.stall = undefined;
    incoming.heardFromPlay = incoming.audio.src !== "" && incoming.audio.readyState === 0;
    this.runFromCall(incoming);
    try {
      await incoming.audio.play();
    } catch (error) {
      if (current()) this.emit("error", error);
      return;
    }
    if (!current() || !outgoing.gain) return;
    if (outgoing.audio.paused) {
      // Nothing to fade from after all (it ended or was paused meanwhile).
      if (fadesIn && incoming.gain) incoming.gain.gain.value = this.targetGain();
      // An ended element keeps sounding its queued end; any other idle element is silent.
      if (!outgoing.tailTimer) this.setGainNow(outgoing, 0);
      return;
    }

    this.cancelFadeCleanup();
    // A crossfade ends with the song that fades out: one that has less left (its point passed
    // by a longer length set meanwhile, or a seek into its last seconds) fades over what is left.
    const left = outgoing.audio.duration > 0 ? Math.round(this.heardRemainingMs(outgoing.audio)) : Infinity;
    const fadeMs = immediate ? immediateFadeMs : Math.min(crossfadeMs, left);
    if (fadeMs > 0) {
      // Equal-power curves: the two songs' summed power stays level through the fade.
      const t = ctx.currentTime;
      const seconds = fadeMs / 1000;
      const gain = outgoing.gain.gain;
      const from = gain.value;
      gain.cancelScheduledValues(t);
      gain.setValueCurveAtTime(equalPowerCurve(from, "out"), t, seconds);
      if (fadesIn && incoming.gain) {
        incoming.gain.gain.cancelScheduledValues(t);
        incoming.gain.gain.setValueCurveAtTime(equalPowerCurve(this.targetGain(), "in"), t, seconds);
        this.fade = { start: t, seconds, outgoing, incoming };
      }
      this.fadeOutTimer = setTimeout(() => {
        this.fadeOutTimer = null;
        this.fade = null;
        if (!current() || this.active === outgoing || !this.ctx) return;
        CrossfadeEngine.release(outgoing.audio);
        this.setGainNow(outgoing, 0);
        this.loadPendingPreload();
      }, fadeMs + fadeCleanupMarginMs);
    } else {
      CrossfadeEngine.release(outgoing.audio);
      this.setGainNow(outgoing, 0);
    }
  }

  async play(): Promise<void> {
    await this.ensureContext();
    // A change under way starts its song itself, once the song is ready to be heard (see `prime`).
    if (this.changing) {
      this.pauseAsked = false;
      return;
    }
    const node = this.active;
    const held = node.heard;
    this.runFromCall(node);
    try {
      await node.audio.play();
    } catch (error) {
      if (node.audio.paused) node.heard = held;
      throw error;
    }
  }

  /**
   * An element with data at hand sounds from its play call. Its "play" event, which would start
   * the heard clock otherwise, comes when the page gets to it: on a busy page hundreds of ms
   * later, and the end of the song would then be reported that late, leaving a gap.
   */
  private runFromCall(node: EngineNode): void {
    if (this.ctx && node.heard && node.heard.since === null && node.audio.paused && node.audio.readyState >= haveFutureData) {
      node.heard = { position: node.heard.position, since: this.ctx.currentTime };
    }
  }

  pause(): void {
    if (this.changing) this.pauseAsked = true;
    this.active.audio.pause();
    const idle = this.idle.audio;
    if (!idle.paused) {
      CrossfadeEngine.release(idle);
      this.cancelFadeCleanup();
      this.loadPendingPreload();
    }
  }

  /**
   * A song started again from its end (one song on repeat) whose next turn waits, readied, in the
   * idle element: it joins as any next song does. A seek of the ended element itself would flush
   * the web view's pipeline and leave a hole, with the song's first moments heard twice.
   */
  private playsAgainFromIdle(node: EngineNode): boolean {
    const url = node.audio.src;
    return !!this.ctx && !this.changing && node.audio.ended && url !== "" && this.preloadedUrl === url && this.idle.audio.src === url;
  }

  /** Silences both elements and lets go of their songs, as at sign-out; `playUrl` starts afresh. */
  stop(): void {
    this.playGeneration += 1;
    this.changing = false;
    this.cancelFadeCleanup();
    this.preloadedUrl = null;
    this.pendingPreloadUrl = null;
    for (const node of [this.nodeA, this.nodeB]) {
      this.clearTail(node);
      CrossfadeEngine.release(node.audio);
      if (node !== this.active) this.setGainNow(node, 0);
    }
  }

  seek(positionMs: number): void {
    const node = this.active;
    if (positionMs <= 0 && this.playsAgainFromIdle(node)) {
      void this.playUrl(node.audio.src, this.crossfadeDurationMs);
      return;
    }
    // Also after the change: its start, still waiting for the element's length, must not undo this.
    this.changeStart = Math.max(0, positionMs) / 1000;
    node.audio.currentTime = positionMs / 1000;
    const heard = { position: Math.max(0, positionMs) / 1000, since: null };
    node.heard = heard;
    node.stall = undefined;
    node.clockSeen = undefined;
    node.clockTop = undefined;
    const ctx = this.ctx;
    if (!ctx || node.audio.paused) return;
    // Sought while it plays, the song is heard from the new place only once the seek is done and
    // what the graph still holds has sounded through: counted from the seek call, its end was
    // reported (the next song started) some 100 ms before it was heard to end.
    node.audio.addEventListener(
      "seeked",
      () => {
        if (node.heard === heard && !node.audio.paused) node.heard = { position: heard.position, since: ctx.currentTime + seekRefeedMs / 1000 };
      },
      { once: true },
    );
  }
}

const engineKey = "__crossfadeEngine";
const windowless: Record<string, unknown> = {};

/** The page's one engine, kept on the window so that a reloaded module finds the same one. */
export function getCrossfadeEngine(): CrossfadeEngine {
  const holder = (typeof window === "undefined" ? windowless : window) as unknown as Record<string, unknown>;
  // Checked by shape, not class: a reloaded module brings a new class but must keep the engine.
  let engine = holder[engineKey] as CrossfadeEngine | undefined;
  if (typeof engine?.playUrl !== "function") {
    engine = new CrossfadeEngine();
    holder[engineKey] = engine;
  }
  return engine;
}
