// The page's single record of what plays. The store never touches audio: it asks the audio
// side to act through counters (`loadNonce`, `seekNonce`) and fields, and hears back through
// the `report…` actions. Every change replaces the arrays and objects it changes. Its actions
// live in `store/`, one file per job; this file composes them.
import { create } from "zustand";
import { subscribeWithSelector } from "zustand/middleware";
import { rememberQueueSignature, syncJamSessionFrom } from "./jam/jamBridge";
import { initialRecoveryState } from "./playbackErrors";
import type { PlayerFields, PlayerState } from "./playerTypes";
import { unknownPlaybackContext } from "./queue/queueItems";
import { jamSyncActions } from "./store/jamSync";
import { queueEditActions } from "./store/queueEdits";
import { recoveryActions } from "./store/recovery";
import { reportActions } from "./store/reports";
import { settingsActions } from "./store/settings";
import { transportActions } from "./store/transport";
import { viewActions } from "./store/view";

export { isJamControlDenied, isJamRemotePlayback } from "./store/jamGates";
export { restartThresholdMs } from "./store/transport";
export { hasNextItem } from "./store/upcoming";

export const initialPlayerFields: PlayerFields = {
  nowPlaying: null,
  context: unknownPlaybackContext,
  queue: [],
  originalQueue: [],
  queueIndex: -1,
  history: [],
  isPlaying: false,
  volume: 0.8,
  isMuted: false,
  progress: 0,
  duration: 0,
  buffered: 0,
  shuffle: "off",
  repeatMode: "off",
  status: "idle",
  error: null,
  recovery: initialRecoveryState,
  networkHold: null,
  seekNonce: 0,
  pendingSeekMs: null,
  loadNonce: 0,
  jam: null,
  clockOffsetMs: 0,
  isScrubbing: false,
  isFullScreen: false,
  isFetchingRecommendations: false,
  crossfadeDurationMs: 6000,
  immediateFade: false,
  autoplay: true,
  gaplessPlayback: true,
  volumeNormalization: true,
  autoResume: true,
  rememberQueue: true,
};

export const usePlayerStore = create<PlayerState>()(
  subscribeWithSelector((set, get) => {
    const setFields = (partial: Partial<PlayerFields>) => set(partial);
    return {
      ...initialPlayerFields,
      ...transportActions(setFields, get),
      ...queueEditActions(setFields, get),
      ...settingsActions(setFields, get),
      ...viewActions(setFields, get),
      ...reportActions(setFields, get),
      ...recoveryActions(setFields, get),
      ...jamSyncActions(setFields, get),
    };
  }),
);

/** Remembers the current queue's signature, so the session sync does not send it back. */
export function markQueueSignature(): void {
  rememberQueueSignature(usePlayerStore.getState());
}

/** Sends the local queue, track and modes to the bound session when they changed. */
export function syncJamSession(): void {
  syncJamSessionFrom(usePlayerStore.getState());
}
