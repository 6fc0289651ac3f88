// What a playback failure leads to: a wait for the connection, a retry, a skip or a stop, and
// the watch that turns a long stall into a network failure.
import { playerConnectivityMonitor } from "@/api";
import {
  decidePlaybackRecovery,
  initialRecoveryState,
  isConnectionCheckedCode,
  playbackError,
  playbackRecoveryPolicy,
  skippedSongMessage,
  type PlaybackErrorCode,
} from "../playbackErrors";
import type { GetPlayerState, PlayerActions, SetPlayerState, Track } from "../playerTypes";
import { hasNextItem, reloadCurrent } from "./upcoming";

// Each stall watch supersedes the previous one.
let stallWatch = 0;

/** Reports a network failure when the song stalled now is still stalled, at the same place, later. */
export function watchStall(get: GetPlayerState): void {
  const { loadNonce, nowPlaying, progress } = get();
  stallWatch += 1;
  const watch = stallWatch;
  setTimeout(() => {
    const now = get();
    if (
      watch === stallWatch &&
      now.status === "stalled" &&
      now.isPlaying &&
      now.loadNonce === loadNonce &&
      now.nowPlaying === nowPlaying &&
      now.progress === progress
    ) {
      now.reportError("network");
    }
  }, playbackRecoveryPolicy.stallMs);
}

export type RecoveryActions = Pick<PlayerActions, "reportError" | "clearError">;

export function recoveryActions(set: SetPlayerState, get: GetPlayerState): RecoveryActions {
  function applyPlaybackFailure(
    track: Track | null,
    code: PlaybackErrorCode,
    retryAfterSeconds: number | null,
    online: boolean,
  ): void {
    const state = get();
    if (!track) {
      set({ recovery: initialRecoveryState, error: playbackError(code, null, retryAfterSeconds), status: "error", isPlaying: false });
      return;
    }
    const decision = decidePlaybackRecovery(state.recovery, track.id, code, hasNextItem(state), online);
    switch (decision.kind) {
      case "wait":
        set({
          recovery: decision.state,
          networkHold: { trackId: track.id, resume: state.isPlaying || (state.networkHold?.resume ?? false) },
          error: playbackError("offline", track.id),
          status: "error",
          isPlaying: false,
        });
        return;
      case "retry":
        set({ recovery: decision.state, status: "loading", error: null });
        setTimeout(() => {
          const now = get();
          if (now.nowPlaying?.id !== track.id || now.recovery !== decision.state) return;
          set({ ...reloadCurrent(now), status: "loading" });
        }, decision.delayMs);
        return;
      case "skip":
        set({ recovery: decision.state });
        // As the failed song was loaded: one the crossfade moved to leaves the song before it
        // (still heard when the failure came before the song was) to fade out, not cut off.
        get().next(state.immediateFade);
        set({ error: { ...playbackError("track_unavailable", track.id), message: skippedSongMessage(track.title) } });
        return;
      case "stop":
        set({
          recovery: initialRecoveryState,
          error: playbackError(code, track.id, retryAfterSeconds),
          status: "error",
          isPlaying: false,
        });
        return;
    }
  }

  return {
    reportError(code, retryAfterSeconds = null) {
      const state = get();
      const track = state.nowPlaying;
      const monitor = playerConnectivityMonitor();
      if (!track || !monitor || !isConnectionCheckedCode(code)) {
        applyPlaybackFailure(track, code, retryAfterSeconds, code !== "offline");
        return;
      }
      if (!monitor.isOnline()) {
        applyPlaybackFailure(track, code, retryAfterSeconds, false);
        return;
      }
      set({ status: "loading", error: null });
      const { loadNonce } = state;
      const answered = (online: boolean) => {
        const now = get();
        if (now.nowPlaying?.id !== track.id || now.loadNonce !== loadNonce) return;
        applyPlaybackFailure(now.nowPlaying, code, retryAfterSeconds, online);
      };
      monitor.check().then(answered, () => answered(false));
    },

    clearError() {
      set({ error: null, status: get().nowPlaying ? "ready" : "idle" });
    },
  };
}
