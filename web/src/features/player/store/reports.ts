// What the audio side reports back: progress, duration, buffering, status, the end of a song
// and the crossfade trigger.
import { withoutBroadcast } from "../jam/jamBridge";
import { initialRecoveryState } from "../playbackErrors";
import type { GetPlayerState, PlayerActions, SetPlayerState } from "../playerTypes";
import { watchStall } from "./recovery";
import { crossfadeMovesOn } from "./upcoming";

export type ReportActions = Pick<
  PlayerActions,
  "reportProgress" | "reportDuration" | "reportBuffered" | "reportStatus" | "reportEnded" | "reportCrossfadeTrigger"
>;

export function reportActions(set: SetPlayerState, get: GetPlayerState): ReportActions {
  return {
    reportProgress(ms) {
      const state = get();
      if (state.isScrubbing || state.status === "loading") return;
      set({ progress: ms });
    },

    reportDuration(ms) {
      if (ms > 0) set({ duration: ms });
    },

    reportBuffered(ms) {
      set({ buffered: ms });
    },

    reportStatus(status) {
      let state = get();
      if (status === "playing" && state.recovery !== initialRecoveryState) {
        set({ recovery: initialRecoveryState });
        state = get();
      }
      if (status === "stalled" && state.isPlaying && state.status !== "stalled") {
        watchStall(get);
      } else if (status === "playing" && !state.isPlaying) {
        set({ status: "playing", isPlaying: true });
        return;
      } else if (status === "paused" && state.isPlaying && !state.jam) {
        set({ status: "paused", isPlaying: false });
        return;
      }
      if (status === "ready" && state.isPlaying && (state.status === "loading" || state.status === "stalled")) return;
      set({ status });
    },

    reportEnded() {
      const state = get();
      if (state.jam && state.jam.role !== "host") {
        set({ isPlaying: false, status: "paused" });
        return;
      }
      state.next();
    },

    reportCrossfadeTrigger() {
      if (!crossfadeMovesOn(get())) return;
      withoutBroadcast(() => get().next(false));
    },
  };
}
