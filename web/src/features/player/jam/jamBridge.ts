// Between the player store and the jam client: the user's intents go out through here,
// and nothing goes out while remote state is being applied.
import { bareTrackId } from "@/api";
import type { RepeatMode, ShuffleMode } from "@/api/contracts";
import type { PlayerFields } from "../playerTypes";
import { queueSignature } from "../queue/queueItems";
import { randomUuid } from "./randomUuid";

export type JamIntent =
  | { type: "PLAY"; positionMs: number; trackId?: string; durationMs?: number }
  | { type: "PAUSE"; positionMs: number }
  | { type: "SEEK"; positionMs: number }
  | { type: "QUEUE_ADD"; trackId: string }
  | {
      type: "SESSION_SYNC";
      trackId: string | null;
      durationMs: number;
      positionMs: number;
      isPlaying: boolean;
      trackIds: string[];
      queueIndex: number;
      shuffle: ShuffleMode;
      repeatMode: RepeatMode;
    };

export type JamMessage = JamIntent & { jamSessionId: string; commandId: string };

export type JamBroadcaster = (message: JamMessage) => void;

export const jamEchoWindowMs = 1200;
const maxSyncedTrackIds = 200;

let broadcaster: JamBroadcaster | null = null;
let suppressionDepth = 0;
let lastAcceptedAtMs: number | null = null;
let markedSignature: string | null = null;

/** Makes `fn` the one broadcaster; the returned function unregisters it if it still is. */
export function registerJamBroadcaster(fn: JamBroadcaster): () => void {
  broadcaster = fn;
  return () => {
    if (broadcaster === fn) broadcaster = null;
  };
}

export function hasJamBroadcaster(): boolean {
  return broadcaster !== null;
}

export function emitJamBroadcast(message: JamMessage): boolean {
  if (!broadcaster) return false;
  broadcaster(message);
  return true;
}

/** Runs `fn` with broadcasting suppressed; only its synchronous part is covered. */
export function withoutBroadcast<T>(fn: () => T): T {
  suppressionDepth += 1;
  try {
    return fn();
  } finally {
    suppressionDepth -= 1;
  }
}

/** True shortly after a broadcast was accepted, while the session may still echo older state. */
export function isJamEchoWindow(): boolean {
  return lastAcceptedAtMs !== null && Date.now() - lastAcceptedAtMs < jamEchoWindowMs;
}

export function jamTrackMatches(jamTrackId: string | null, localTrackId: string | null): boolean {
  if (localTrackId === null) return true;
  return jamTrackId !== null && bareTrackId(jamTrackId) === bareTrackId(localTrackId);
}

type BroadcastState = Pick<PlayerFields, "jam">;

/** Sends the user's intent to the bound session when every gate lets it through. */
export function broadcastJamIntent(state: BroadcastState, intent: JamIntent): void {
  const { jam } = state;
  if (!jam) return;
  if (suppressionDepth > 0) return;
  if (!jam.connected) return;
  if (intent.type === "QUEUE_ADD" ? !jam.canAddToQueue : !jam.canControlPlayback) return;
  if (!broadcaster) return;
  if (emitJamBroadcast({ ...intent, jamSessionId: jam.sessionId, commandId: randomUuid() })) {
    lastAcceptedAtMs = Date.now();
  }
}

type SignatureState = Pick<PlayerFields, "nowPlaying" | "queue" | "queueIndex" | "shuffle" | "repeatMode">;

export function queueSignatureOf(state: SignatureState): string {
  return queueSignature(
    state.nowPlaying?.id ?? null,
    state.queue.map((item) => item.track.id),
    state.queueIndex,
    state.shuffle,
    state.repeatMode,
  );
}

/** Remembers the state's signature, so a change that came from the session is not sent back. */
export function rememberQueueSignature(state: SignatureState): void {
  markedSignature = queueSignatureOf(state);
}

type SyncState = SignatureState & Pick<PlayerFields, "jam" | "duration" | "progress" | "isPlaying">;

/** Sends the local queue, track and modes to the session when they differ from what it knows. */
export function syncJamSessionFrom(state: SyncState): void {
  const { jam } = state;
  if (!jam || !jam.connected || !jam.canControlPlayback) return;
  const signature = queueSignatureOf(state);
  if (signature === jam.sessionSignature || signature === markedSignature) return;
  broadcastJamIntent(state, {
    type: "SESSION_SYNC",
    trackId: state.nowPlaying ? bareTrackId(state.nowPlaying.id) : null,
    durationMs: Math.max(0, Math.round(state.nowPlaying?.durationMs || state.duration)),
    positionMs: Math.max(0, Math.round(state.progress)),
    isPlaying: state.isPlaying,
    trackIds: state.queue
      .map((item) => bareTrackId(item.track.id))
      .filter((id) => id !== "")
      .slice(0, maxSyncedTrackIds),
    queueIndex: state.queueIndex,
    shuffle: state.shuffle,
    repeatMode: state.repeatMode,
  });
}

/** A diagnostics hook; silent. */
export function jamDebugLog(...details: unknown[]): void {
  void details;
}
