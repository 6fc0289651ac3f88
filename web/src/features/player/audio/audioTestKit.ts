// A stand-in engine and downloads for the audio provider's tests: two element-like records
// that take turns, and a store of "stored" songs answering fake blob: URLs.
import { vi } from "vitest";
import type { EngineEvent, EngineListener } from "../sound/crossfadeEngine";
import type { AudioEngine } from "./sessionContext";
import type { OfflinePlayback } from "./offlinePlayback";

export interface FakeAudio {
  src: string;
  paused: boolean;
  ended: boolean;
  seeking: boolean;
  currentTime: number;
  duration: number;
  readyState: number;
  playbackRate: number;
  error: { code: number } | null;
  buffered: { length: number; end(i: number): number };
  networkState: number;
  load(): void;
  addEventListener(name: string, fn: () => void): void;
  removeEventListener(name: string, fn: () => void): void;
  fire(name: string): void;
}

export function fakeAudio(): FakeAudio {
  const listeners = new Map<string, Set<() => void>>();
  return {
    src: "",
    paused: true,
    ended: false,
    seeking: false,
    currentTime: 0,
    duration: Number.NaN,
    readyState: 0,
    playbackRate: 1,
    error: null,
    buffered: { length: 0, end: () => 0 },
    networkState: HTMLMediaElement.NETWORK_IDLE,
    load: vi.fn(),
    addEventListener(name, fn) {
      const set = listeners.get(name) ?? new Set();
      set.add(fn);
      listeners.set(name, set);
    },
    removeEventListener(name, fn) {
      listeners.get(name)?.delete(fn);
    },
    fire(name) {
      for (const fn of [...(listeners.get(name) ?? [])]) fn();
    },
  };
}

export class FakeEngine {
  a = fakeAudio();
  b = fakeAudio();
  activeIsA = true;
  listeners = new Map<string, Set<EngineListener>>();
  /** A play() refusal to answer next, once. */
  refuseNextPlay: unknown = null;
  /** Keeps the fading element's source until `finishFade`. */
  holdFade = false;
  fading: FakeAudio | null = null;

  constructor() {
    // As the engine does, it tells of either element letting go of its source.
    for (const audio of [this.a, this.b]) audio.addEventListener("emptied", () => this.emit("emptied"));
  }

  get active(): FakeAudio {
    return this.activeIsA ? this.a : this.b;
  }
  get idle(): FakeAudio {
    return this.activeIsA ? this.b : this.a;
  }

  addEventListener = (name: EngineEvent, fn: EngineListener) => {
    const set = this.listeners.get(name) ?? new Set();
    set.add(fn);
    this.listeners.set(name, set);
  };
  removeEventListener = (name: EngineEvent, fn: EngineListener) => {
    this.listeners.get(name)?.delete(fn);
  };
  emit(name: EngineEvent, payload?: unknown): void {
    for (const fn of [...(this.listeners.get(name) ?? [])]) fn(payload);
  }
  listenerTotal(): number {
    return [...this.listeners.values()].reduce((n, set) => n + set.size, 0);
  }

  getActiveAudio = () => this.active as unknown as HTMLAudioElement;
  getInactiveAudio = () => this.idle as unknown as HTMLAudioElement;

  playUrl = vi.fn(async (url: string, _crossfadeMs?: number, _immediate?: boolean, startMs = 0) => {
    // As the engine does, the elements change over only after a wait (for the audio context).
    await this.ensureContext();
    const outgoing = this.active;
    this.activeIsA = !this.activeIsA;
    this.active.src = url;
    this.active.paused = false;
    this.active.currentTime = startMs / 1000;
    if (outgoing.src === "") return;
    if (this.holdFade) {
      this.fading = outgoing;
      return;
    }
    FakeEngine.release(outgoing);
  });
  finishFade(): void {
    if (this.fading) FakeEngine.release(this.fading);
    this.fading = null;
    const waiting = this.pendingPreload;
    this.pendingPreload = null;
    if (waiting !== null) this.preloadUrl(waiting);
  }
  static release(audio: FakeAudio): void {
    audio.paused = true;
    audio.src = "";
    audio.fire("emptied");
  }

  play = vi.fn(async () => {
    const refusal = this.refuseNextPlay;
    if (refusal) {
      this.refuseNextPlay = null;
      throw refusal;
    }
    this.active.paused = false;
  });
  pause = vi.fn(() => {
    this.active.paused = true;
  });
  stop = vi.fn(() => {
    for (const audio of [this.a, this.b]) {
      FakeEngine.release(audio);
      audio.currentTime = 0;
    }
  });
  seek = vi.fn((ms: number) => {
    this.active.currentTime = ms / 1000;
    this.active.ended = false;
  });
  setVolume = vi.fn();
  setSilenced = vi.fn();
  setSound = vi.fn();
  setCrossfadeDuration = vi.fn();
  preloadUrl = vi.fn((url: string) => {
    // A fading element is left to finish its fade; the preload waits for it.
    if (this.fading === this.idle) {
      this.pendingPreload = url;
      return;
    }
    this.idle.src = url;
  });
  dropPreload = vi.fn(() => {
    this.pendingPreload = null;
    if (this.idle !== this.fading && this.idle.paused && this.idle.src !== "") FakeEngine.release(this.idle);
  });
  /** A preload waiting for the fading element. */
  pendingPreload: string | null = null;
  holds = (url: string) => url !== "" && (this.a.src === url || this.b.src === url || this.pendingPreload === url);
  ensureContext = vi.fn(async () => undefined);
  recoverGraph = vi.fn(async () => undefined);
  /** How far the element's clock runs ahead of what is heard, in ms. */
  heardLagMs = 0;
  heardPositionMs = (audio: HTMLAudioElement) => Math.max(0, Math.round(audio.currentTime * 1000) - this.heardLagMs);
  /** What the element has fed the graph is heard to its end: the sound stops at its clock. */
  heardUntilMs = (audio: HTMLAudioElement) => Math.round(audio.currentTime * 1000);
  /** The audio clock, seconds; null (the default) plays without a graph. */
  graphSeconds: number | null = null;
  graphClock = () => this.graphSeconds;

  asEngine(): AudioEngine {
    return this as unknown as AudioEngine;
  }

  /** The active element reaches `seconds` while playing, as "timeupdate" reports it. */
  tick(seconds: number): void {
    this.active.currentTime = seconds;
    this.emit("timeupdate");
  }
}

export interface FakeOffline extends OfflinePlayback {
  stored: Set<string>;
  mode: boolean;
  made: string[];
}

/** Stored songs by track id; each copy opened becomes a new fake blob: URL. */
export function fakeOffline(stored: string[] = [], mode = false): FakeOffline {
  const made: string[] = [];
  const offline: FakeOffline = {
    stored: new Set(stored),
    mode,
    made,
    playableUri: (id) => (offline.stored.has(id) ? `asset://localhost/${id}.audio` : null),
    offlineMode: () => offline.mode,
    toPlayableUrl: async (uri) => {
      const url = `blob:app://localhost/${made.length}-${uri.slice(uri.lastIndexOf("/") + 1)}`;
      made.push(url);
      return url;
    },
  };
  return offline;
}
