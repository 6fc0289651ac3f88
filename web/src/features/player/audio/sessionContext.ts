// What the parts of an audio session share: the engine, the store, the session's clocks and
// sources, and the few facts about the current load that more than one part reads.
import { mediaErrorCode } from "../playbackErrors";
import { usePlayerStore } from "../playerStore";
import type { PlayerState } from "../playerTypes";
import type { CrossfadeEngine } from "../sound/crossfadeEngine";
import type { OfflinePlayback } from "./offlinePlayback";
import type { PlayLogRecord } from "./playLog";

/** What the provider drives of the crossfade engine. */
export type AudioEngine = Pick<
  CrossfadeEngine,
  | "addEventListener"
  | "removeEventListener"
  | "getActiveAudio"
  | "getInactiveAudio"
  | "playUrl"
  | "play"
  | "pause"
  | "seek"
  | "setVolume"
  | "setSilenced"
  | "setSound"
  | "setCrossfadeDuration"
  | "preloadUrl"
  | "dropPreload"
  | "holds"
  | "ensureContext"
  | "recoverGraph"
  | "graphClock"
  | "stop"
  | "heardPositionMs"
  | "heardUntilMs"
  | "emit"
>;

/** A position to seek to once the metadata of one load arrives; no other load takes it. */
export interface PendingRestore {
  positionMs: number;
  loadNonce: number;
}

/** The session's record of the load it follows; each field is read by more than one part. */
export interface SessionState {
  currentTrackId: string | null;
  currentLoadNonce: number;
  /** The load whose URL is still being resolved; the engine's events belong to the song before. */
  loadingNonce: number | null;
  lastSeekNonce: number;
  lastReportedProgress: number;
  /** A "pause" event the session caused itself, swallowed once. */
  pauseExpected: boolean;
  pendingRestore: PendingRestore | null;
  /** Where the track being loaded starts: a seek asked before its element plays it. */
  loadStartMs: number | null;
  // Where a stalled element's time stood at its last report; see `noteTimeWhileStalled`.
  stalledAt: number | null;
  /** The load that starts playing once its metadata arrives (the restored one), or null. */
  playAfterRestore: number | null;
  /** Waiting for the load under way to hand its URL to the engine (or to give up). */
  loadWaiters: (() => void)[];
  record: PlayLogRecord | null;
  /** The song last reported playing: the one heard, until another is. */
  heardTrackId: string | null;
  stopped: boolean;
}

export interface SessionContext {
  engine: AudioEngine;
  store: typeof usePlayerStore;
  player: () => PlayerState;
  /** The wall clock, ms: for what is told to others (logs, a jam's service time). */
  now: () => number;
  /** Elapsed ms, for how long something took: the wall clock may step (set by hand, corrected, woken from sleep). */
  elapsed: () => number;
  online: () => boolean;
  offline: () => OfflinePlayback | null;
  /** A timer the session clears when it stops. */
  later: (fn: () => void, ms: number) => ReturnType<typeof setTimeout>;
  state: SessionState;
}

export function initialSessionState(): SessionState {
  return {
    currentTrackId: null,
    currentLoadNonce: -1,
    loadingNonce: null,
    lastSeekNonce: 0,
    lastReportedProgress: 0,
    pauseExpected: false,
    pendingRestore: null,
    loadStartMs: null,
    stalledAt: null,
    playAfterRestore: null,
    loadWaiters: [],
    record: null,
    heardTrackId: null,
    stopped: false,
  };
}

/** Whether a load is resolving its URL. */
export function isLoading(state: SessionState): boolean {
  return state.loadingNonce !== null;
}

/** Marks the load `nonce` as resolving its URL. */
export function startLoading(state: SessionState, nonce: number): void {
  state.loadingNonce = nonce;
}

/**
 * Ends the load `nonce` (only when it is still the one resolving, so that an older load never
 * unblocks a newer one) and wakes whatever waited for it. Their continuations run after the
 * caller's current step, by which time the load has handed its URL to the engine.
 */
export function endLoading(state: SessionState, nonce: number | null): void {
  if (nonce !== null && state.loadingNonce !== nonce) return;
  state.loadingNonce = null;
  const waiters = state.loadWaiters;
  state.loadWaiters = [];
  for (const wake of waiters) wake();
}

/** Resolves once no load is resolving its URL (at once when none is). */
export async function loadHandedOver(state: SessionState): Promise<void> {
  while (isLoading(state)) await new Promise<void>((resolve) => state.loadWaiters.push(resolve));
}

export function sameTuple(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((v, i) => Object.is(v, b[i]));
}

export function errorName(error: unknown): string {
  return error instanceof DOMException || (error instanceof Error && error.name) ? (error as Error).name : "";
}

/** Reports a refused play call of `audio` to the player store. */
export function handlePlayRejection(audio: HTMLAudioElement | null, error: unknown): void {
  const player = usePlayerStore.getState();
  const name = error instanceof DOMException ? error.name : "";
  if (name === "NotAllowedError") return player.reportError("autoplay_blocked");
  if (name === "AbortError" || name === "InvalidStateError") return;
  if (audio && !audio.error && audio.readyState < 1) return;
  if (audio?.error) return player.reportError(mediaErrorCode(audio.error.code));
  player.reportError("unknown");
}
