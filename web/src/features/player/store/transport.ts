// Moving through the queue and within a song: play, pause, seek, next, previous, jump.
import { isSameTrack, playerConnectivityMonitor } from "@/api";
import { broadcastJamIntent } from "../jam/jamBridge";
import { loadItem, pushHistory, restart, stopPlayback } from "../playerTransitions";
import { saveQueue } from "../audio/queueMemory";
import type { GetPlayerState, PlayerActions, QueueItemSource, SetPlayerState } from "../playerTypes";
import { makeQueueItem, radioStationIdOf } from "../queue/queueItems";
import { loadSmartShuffleRecommendations, scheduleSmartShuffleRefill, topUpSmartShuffle } from "../queue/smartShuffle";
import { askBeforeRestore, playAskedBeforeRestore } from "./askedBeforeRestore";
import { isJamControlDenied } from "./jamGates";
import { forgetDetachedCurrent, passedOver, reloadCurrent, upcomingIndex } from "./upcoming";

export const restartThresholdMs = 3000;

function roundedPosition(ms: number | undefined): number {
  return Math.round(ms ?? 0);
}

export type TransportActions = Pick<
  PlayerActions,
  "playTrack" | "pause" | "resume" | "togglePlayback" | "seek" | "next" | "previous" | "jumpToQueueIndex"
>;

export function transportActions(set: SetPlayerState, get: GetPlayerState): TransportActions {
  return {
    playTrack(track, options = {}) {
      const state = get();
      if (isJamControlDenied(state)) return;
      const source: QueueItemSource = options.source ?? "user";
      const candidate = options.contextTracks
        ? options.contextTracks.map((contextTrack) => makeQueueItem(contextTrack, "context"))
        : options.context?.type === "queue" && state.queue.length > 0
          ? state.queue
          : [makeQueueItem(track, source)];
      let queue = candidate;
      let queueIndex = candidate.findIndex((item) => isSameTrack(item.track.id, track.id));
      if (queueIndex < 0) {
        queue = [...candidate, makeQueueItem(track, source)];
        queueIndex = queue.length - 1;
      }
      const start = options.startPositionMs;
      set({
        nowPlaying: track,
        context: options.context ?? state.context,
        queue,
        queueIndex,
        history: pushHistory(state),
        isPlaying: true,
        progress: start ?? 0,
        duration: track.durationMs,
        buffered: 0,
        status: "loading",
        error: null,
        loadNonce: state.loadNonce + 1,
        pendingSeekMs: start ?? null,
        seekNonce: start === undefined ? state.seekNonce : state.seekNonce + 1,
        immediateFade: true,
      });
      broadcastJamIntent(state, {
        type: "PLAY",
        positionMs: roundedPosition(start),
        trackId: track.id,
        ...(track.durationMs > 0 ? { durationMs: track.durationMs } : {}),
      });
    },

    pause() {
      const state = get();
      if (isJamControlDenied(state)) return;
      if (!state.nowPlaying) askBeforeRestore(false);
      set({
        isPlaying: false,
        status: "paused",
        networkHold: state.networkHold ? { ...state.networkHold, resume: false } : null,
      });
      broadcastJamIntent(state, { type: "PAUSE", positionMs: roundedPosition(state.progress) });
    },

    resume() {
      const state = get();
      if (isJamControlDenied(state)) return;
      if (!state.nowPlaying) {
        askBeforeRestore(true);
        return;
      }
      if (state.networkHold) {
        const monitor = playerConnectivityMonitor();
        if (monitor && !monitor.isOnline()) {
          set({ networkHold: { ...state.networkHold, resume: true } });
          return;
        }
        set({ networkHold: null, error: null, isPlaying: true, status: "loading", ...reloadCurrent(state) });
      } else {
        set({ isPlaying: true, status: "playing", error: null });
      }
      broadcastJamIntent(state, { type: "PLAY", positionMs: roundedPosition(state.progress) });
    },

    togglePlayback() {
      const state = get();
      const playing = state.nowPlaying ? state.isPlaying : playAskedBeforeRestore();
      if (playing) state.pause();
      else state.resume();
    },

    seek(positionMs) {
      const state = get();
      if (isJamControlDenied(state) || !state.nowPlaying) return;
      const end = state.duration > 0 ? state.duration : state.nowPlaying.durationMs;
      const target = Math.min(end, Math.max(0, positionMs));
      set({ progress: target, pendingSeekMs: target, seekNonce: state.seekNonce + 1 });
      broadcastJamIntent(state, { type: "SEEK", positionMs: Math.round(target) });
    },

    next(immediateFade = true) {
      const state = get();
      if (isJamControlDenied(state)) return;
      if (state.repeatMode === "track" && state.nowPlaying) {
        set({ ...restart(state), isPlaying: true });
        return;
      }
      const index = upcomingIndex(state);
      if (index < state.queue.length) {
        const passed = passedOver(state, index);
        forgetDetachedCurrent();
        set({ history: pushHistory(state), ...loadItem(state, state.queue[index], index), immediateFade, ...passed });
        if (state.shuffle === "smart") topUpSmartShuffle(get, set);
        // The queue, index and position are remembered together: an index alone would name
        // a song of whatever queue was saved last, which need not be this one (or this window
        // of a long one).
        saveQueue(get());
        return;
      }
      if (state.shuffle === "smart" && !state.jam && state.nowPlaying) {
        void loadSmartShuffleRecommendations("smart", immediateFade, get, set);
        return;
      }
      if (state.repeatMode === "context" && state.queue.length > 0) {
        const first = state.queue[0];
        set({ ...loadItem(state, first, 0), buffered: state.buffered, immediateFade });
        if (state.shuffle === "smart") scheduleSmartShuffleRefill(first.track.id, get, set);
        return;
      }
      if ((state.autoplay || radioStationIdOf(state) !== null) && !state.jam && state.nowPlaying) {
        void loadSmartShuffleRecommendations("autoplay", immediateFade, get, set);
        return;
      }
      set(stopPlayback(state, immediateFade));
    },

    previous(immediateFade = true) {
      const state = get();
      if (isJamControlDenied(state)) return;
      if (state.progress > restartThresholdMs || state.queueIndex <= 0) {
        set(restart(state));
        return;
      }
      const index = state.queueIndex - 1;
      set({ ...loadItem(state, state.queue[index], index), immediateFade });
    },

    jumpToQueueIndex(index) {
      const state = get();
      if (isJamControlDenied(state)) return;
      if (!Number.isInteger(index) || index < 0 || index >= state.queue.length) return;
      set({ history: pushHistory(state), ...loadItem(state, state.queue[index], index) });
    },
  };
}
