// The bound shared session as the player store keeps it.
import type { JamPlaybackMode, JamSeed } from "@/api/contracts";
import type { RepeatMode, ShuffleMode } from "@/api/contracts";
import { queueSignature } from "../queue/queueItems";

export type JamRole = JamSeed["role"];

export interface JamBinding {
  sessionId: string;
  role: JamRole;
  playbackMode: JamPlaybackMode;
  canControlPlayback: boolean;
  canAddToQueue: boolean;
  trackId: string | null;
  queue: string[];
  queueIndex: number;
  shuffle: ShuffleMode;
  repeatMode: RepeatMode;
  sessionSignature: string;
  isPlaying: boolean;
  positionMsAtAnchor: number;
  anchorServerTimeMs: number;
  sequence: number;
  connected: boolean;
  currentQueueItemId?: string | null;
}

/** The first binding of a session, before any state of it has arrived. */
export function jamBindingFromSeed(seed: JamSeed, nowMs: number = Date.now()): JamBinding {
  return {
    sessionId: seed.sessionId,
    role: seed.role,
    playbackMode: seed.playbackMode,
    canControlPlayback: seed.canControlPlayback,
    canAddToQueue: seed.canAddToQueue,
    trackId: null,
    queue: [],
    queueIndex: -1,
    shuffle: "off",
    repeatMode: "off",
    sessionSignature: "",
    isPlaying: false,
    positionMsAtAnchor: 0,
    anchorServerTimeMs: nowMs,
    sequence: 0,
    connected: false,
  };
}

/** A session state's signature: the same text as a local queue's, so the two compare directly. */
export const jamSessionSignature = queueSignature;
