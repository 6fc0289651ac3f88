// The page's single record of what plays. The store never touches audio: it asks the audio
// side to act through counters (`loadNonce`, `seekNonce`) and fields, and hears back through
// the `report…` actions. Every change replaces the arrays and objects it changes.
import { create } from "zustand";
import { subscribeWithSelector } from "zustand/middleware";
import { isSameTrack, playerConnectivityMonitor } from "@/api";
import { useUIStore } from "@/features/notify";
import {
  broadcastJamIntent,
  isJamEchoWindow,
  jamTrackMatches,
  rememberQueueSignature,
  syncJamSessionFrom,
  withoutBroadcast,
} from "./jam/jamBridge";
import type { JamBinding } from "./jam/jamBinding";
import { extrapolatePosition, pausedToleranceMs, playingToleranceMs } from "./jam/jamClock";
import {
  decidePlaybackRecovery,
  initialRecoveryState,
  isConnectionCheckedCode,
  playbackError,
  playbackRecoveryPolicy,
  skippedSongMessage,
  type PlaybackErrorCode,
} from "./playbackErrors";
import { loadItem, pushHistory, restart, stopPlayback } from "./playerTransitions";
import { saveQueue } from "./audio/queueMemory";
import type { PlayerFields, PlayerState, QueueItem, QueueItemSource, Track } from "./playerTypes";
import { clamp01, makeQueueItem, radioStationIdOf, unknownPlaybackContext } from "./queue/queueItems";
import {
  fillSmartShuffle,
  loadSmartShuffleRecommendations,
  scheduleSmartShuffleRefill,
  topUpSmartShuffle,
} from "./queue/smartShuffle";

export const restartThresholdMs = 3000;
export const smartShuffleToast = "Smart Shuffle recommendations will be added to the Queue";
const narrowWindowPx = 768;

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

// Removing the current item leaves `nowPlaying` playing while `queueIndex` designates the
// item that followed it. This remembers that follower for as long as the same load lasts,
// so that `next` plays it instead of passing over it.
let detachedCurrent: { loadNonce: number; nowPlaying: Track | null; followerUid: string } | null = null;

// Each stall watch supersedes the previous one.
let stallWatch = 0;

/** Index of the item `next` would load in an ordinary advance. */
function upcomingIndex(state: PlayerFields): number {
  const detached = detachedCurrent;
  if (detached && detached.loadNonce === state.loadNonce && detached.nowPlaying === state.nowPlaying) {
    const index = state.queue.findIndex((item) => item.uid === detached.followerUid);
    if (index >= 0) return index;
  }
  return state.queueIndex + 1;
}

export function hasNextItem(state: PlayerFields): boolean {
  if (state.jam || state.repeatMode === "track") return false;
  return (
    upcomingIndex(state) < state.queue.length ||
    state.repeatMode === "context" ||
    state.shuffle === "smart" ||
    state.autoplay
  );
}

/**
 * Whether the crossfade trigger moves on to another song now. Only when a song from the queue
 * follows at once: at the end of a queue that stops, under repeat of one track, and where the
 * next songs must first be fetched, the song plays to its end and `next` runs from there, so
 * that no music is cut short and the status never shows loading over a song still heard. A
 * next song shorter than two crossfades is joined at the end too: it plays whole, and never
 * fades into a third song while the first still fades out.
 */
export function crossfadeMovesOn(state: PlayerFields): boolean {
  if (state.jam || state.repeatMode === "track" || !state.nowPlaying) return false;
  const index = upcomingIndex(state);
  const following =
    index < state.queue.length
      ? state.queue[index]
      : state.shuffle !== "smart" && state.repeatMode === "context"
        ? state.queue[0]
        : undefined;
  return following !== undefined && following.track.durationMs >= 2 * state.crossfadeDurationMs;
}

export function isJamControlDenied(state: Pick<PlayerFields, "jam">): boolean {
  return state.jam !== null && !state.jam.canControlPlayback;
}

export function isJamRemotePlayback(state: Pick<PlayerFields, "jam">): boolean {
  return state.jam !== null && state.jam.playbackMode === "remote";
}

function isJamQueueDenied(state: Pick<PlayerFields, "jam">): boolean {
  return state.jam !== null && !state.jam.canAddToQueue;
}

/** Where user additions go: after the current item and the run of user items that follows it. */
function afterUserRun(state: PlayerFields): number {
  let index = state.queueIndex + 1;
  while (state.queue[index]?.source === "user") index += 1;
  return index;
}

function insertAt(queue: readonly QueueItem[], index: number, items: readonly QueueItem[]): QueueItem[] {
  return [...queue.slice(0, index), ...items, ...queue.slice(index)];
}

/** Fisher–Yates, from the last position down to position 1. */
function shuffled<T>(items: readonly T[]): T[] {
  const result = [...items];
  for (let i = result.length - 1; i >= 1; i -= 1) {
    const j = Math.floor(Math.random() * (i + 1));
    [result[i], result[j]] = [result[j], result[i]];
  }
  return result;
}

/** The items up to the current one without Smart Shuffle items; the current item always stays. */
function playedPartWithoutSmart(state: PlayerFields): QueueItem[] {
  return state.queue
    .slice(0, state.queueIndex + 1)
    .filter((item, index) => index === state.queueIndex || item.source !== "smart");
}

function roundedPosition(ms: number | undefined): number {
  return Math.round(ms ?? 0);
}

export const usePlayerStore = create<PlayerState>()(
  subscribeWithSelector((set, get) => {
    const setFields = (partial: Partial<PlayerFields>) => set(partial);

    /** The jam's position for `track` at service time now, or 0 when the session plays another track. */
    function extrapolatedFor(track: Track, binding: JamBinding): number {
      if (!isSameTrack(binding.trackId, track.id)) return 0;
      return extrapolatePosition(
        binding.positionMsAtAnchor,
        binding.anchorServerTimeMs,
        binding.isPlaying,
        Date.now() + get().clockOffsetMs,
        track.durationMs,
      );
    }

    /**
     * Takes the session's track. It plays when the session plays: a guest pauses at the end of
     * its own copy of a song, and the session's next one must not wait there paused.
     */
    function loadRemote(queue: QueueItem[], index: number, binding: JamBinding): void {
      const state = get();
      const track = queue[index].track;
      set({
        isPlaying: binding.isPlaying,
        nowPlaying: track,
        queue,
        queueIndex: index,
        duration: track.durationMs,
        buffered: 0,
        progress: extrapolatedFor(track, binding),
        status: "loading",
        error: null,
        loadNonce: state.loadNonce + 1,
        immediateFade: true,
      });
    }

    function watchStall(): void {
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
            set({ loadNonce: now.loadNonce + 1, status: "loading" });
          }, decision.delayMs);
          return;
        case "skip":
          set({ recovery: decision.state });
          get().next();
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

    /** Queue additions that start playback when nothing plays. */
    function startWhenIdle(): void {
      if (!get().nowPlaying) get().next();
    }

    return {
      ...initialPlayerFields,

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
        set({
          isPlaying: false,
          status: "paused",
          networkHold: state.networkHold ? { ...state.networkHold, resume: false } : null,
        });
        broadcastJamIntent(state, { type: "PAUSE", positionMs: roundedPosition(state.progress) });
      },

      resume() {
        const state = get();
        if (isJamControlDenied(state) || !state.nowPlaying) return;
        if (state.networkHold) {
          const monitor = playerConnectivityMonitor();
          if (monitor && !monitor.isOnline()) {
            set({ networkHold: { ...state.networkHold, resume: true } });
            return;
          }
          set({ networkHold: null, error: null, isPlaying: true, status: "loading", loadNonce: state.loadNonce + 1 });
        } else {
          set({ isPlaying: true, status: "playing", error: null });
        }
        broadcastJamIntent(state, { type: "PLAY", positionMs: roundedPosition(state.progress) });
      },

      togglePlayback() {
        if (get().isPlaying) get().pause();
        else get().resume();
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
          detachedCurrent = null;
          set({ history: pushHistory(state), ...loadItem(state, state.queue[index], index), immediateFade });
          if (state.shuffle === "smart") topUpSmartShuffle(get, setFields);
          // The queue, index and position are remembered together: an index alone would name
          // a song of whatever queue was saved last, which need not be this one (or this window
          // of a long one).
          saveQueue(get());
          return;
        }
        if (state.shuffle === "smart" && !state.jam && state.nowPlaying) {
          void loadSmartShuffleRecommendations("smart", immediateFade, get, setFields);
          return;
        }
        if (state.repeatMode === "context" && state.queue.length > 0) {
          const first = state.queue[0];
          set({ ...loadItem(state, first, 0), buffered: state.buffered, immediateFade });
          if (state.shuffle === "smart") scheduleSmartShuffleRefill(first.track.id, get, setFields);
          return;
        }
        if ((state.autoplay || radioStationIdOf(state) !== null) && !state.jam && state.nowPlaying) {
          void loadSmartShuffleRecommendations("autoplay", immediateFade, get, setFields);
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

      addToQueue(track, source = "user") {
        const state = get();
        if (isJamQueueDenied(state)) return;
        set({ queue: insertAt(state.queue, afterUserRun(state), [makeQueueItem(track, source)]) });
        broadcastJamIntent(state, { type: "QUEUE_ADD", trackId: track.id });
        if (!state.nowPlaying) withoutBroadcast(() => get().next());
      },

      playNow(track, source = "user") {
        const state = get();
        if (isJamQueueDenied(state)) return;
        set({ queue: insertAt(state.queue, state.queueIndex + 1, [makeQueueItem(track, source)]) });
        get().next();
      },

      enqueueTracks(tracks, source = "user") {
        const state = get();
        if (isJamQueueDenied(state) || tracks.length === 0) return;
        let index = -1;
        if (source === "context") {
          for (let i = state.queue.length - 1; i > state.queueIndex; i -= 1) {
            if (state.queue[i].source === "context") {
              index = i + 1;
              break;
            }
          }
        }
        if (index < 0) index = afterUserRun(state);
        const items = tracks.map((track) => makeQueueItem(track, source));
        set({ queue: insertAt(state.queue, index, items) });
        startWhenIdle();
      },

      removeFromQueue(uid) {
        const state = get();
        const removed = state.queue.findIndex((item) => item.uid === uid);
        if (removed < 0) return;
        const queue = state.queue.filter((_, index) => index !== removed);
        let queueIndex = removed < state.queueIndex ? state.queueIndex - 1 : state.queueIndex;
        queueIndex = Math.min(queueIndex, queue.length - 1);
        if (removed === state.queueIndex && queueIndex === removed) {
          detachedCurrent = { loadNonce: state.loadNonce, nowPlaying: state.nowPlaying, followerUid: queue[removed].uid };
        }
        set({ queue, queueIndex });
      },

      reorderQueue(from, to) {
        const state = get();
        const size = state.queue.length;
        if (from === to || from < 0 || to < 0 || from >= size || to >= size) return;
        const queue = [...state.queue];
        const [moved] = queue.splice(from, 1);
        queue.splice(to, 0, moved);
        const current = state.queueIndex;
        let queueIndex = current;
        if (from === current) queueIndex = to;
        else if (from < current && to >= current) queueIndex = current - 1;
        else if (from > current && to <= current) queueIndex = current + 1;
        set({ queue, queueIndex });
      },

      setUpcomingQueue(items) {
        const state = get();
        const queue = state.queueIndex < 0 ? [...items] : [...state.queue.slice(0, state.queueIndex + 1), ...items];
        set({ queue });
      },

      clearQueue() {
        const current = get().queue[get().queueIndex];
        set(current ? { queue: [current], queueIndex: 0 } : { queue: [], queueIndex: -1 });
      },

      setVolume(volume) {
        const value = clamp01(volume);
        set({ volume: value, isMuted: value === 0 });
      },

      setCrossfadeDuration(ms) {
        set({ crossfadeDurationMs: Math.max(0, ms) });
      },

      toggleMute() {
        set({ isMuted: !get().isMuted });
      },

      cycleRepeatMode() {
        const order = { off: "context", context: "track", track: "off" } as const;
        set({ repeatMode: order[get().repeatMode] });
      },

      toggleShuffle() {
        const state = get();
        const mode = state.shuffle === "off" ? "normal" : state.shuffle === "normal" && !state.jam ? "smart" : "off";
        const played = playedPartWithoutSmart(state);
        const queueIndex = state.queueIndex < 0 ? -1 : played.length - 1;
        if (mode === "normal") {
          const upcoming = state.queue.slice(state.queueIndex + 1);
          set({
            shuffle: "normal",
            originalQueue: upcoming,
            queue: [...played, ...shuffled(upcoming.filter((item) => item.source !== "smart"))],
            queueIndex,
          });
          return;
        }
        if (mode === "smart") {
          set({ shuffle: "smart" });
          useUIStore.getState().showToast(smartShuffleToast);
          void fillSmartShuffle(get, setFields);
          return;
        }
        set({
          shuffle: "off",
          queue: [...played, ...state.originalQueue.filter((item) => item.source !== "smart")],
          queueIndex,
          originalQueue: [],
        });
      },

      beginScrub() {
        set({ isScrubbing: true });
      },

      endScrub(positionMs) {
        set({ isScrubbing: false });
        get().seek(positionMs);
      },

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
          watchStall();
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

      bindJam(binding) {
        withoutBroadcast(() => {
          const current = get().jam;
          if (!current || current.sessionId !== binding.sessionId) set({ jam: binding });
        });
      },

      applyRemoteTrack(track) {
        withoutBroadcast(() => {
          const state = get();
          if (!state.jam || isSameTrack(state.nowPlaying?.id, track.id)) return;
          let index = state.queue.findIndex((item) => isSameTrack(item.track.id, track.id));
          let queue = state.queue;
          if (index < 0) {
            queue = [...state.queue, makeQueueItem(track, "jam")];
            index = queue.length - 1;
          }
          loadRemote(queue, index, state.jam);
          rememberQueueSignature(get());
        });
      },

      applyRemoteQueue(tracks, index) {
        withoutBroadcast(() => {
          const state = get();
          if (!state.jam || tracks.length === 0) return;
          const queue = tracks.map((track) => makeQueueItem(track, "jam"));
          const queueIndex = Number.isInteger(index) && index >= 0 && index < queue.length ? index : 0;
          if (isSameTrack(state.nowPlaying?.id, queue[queueIndex].track.id)) set({ queue, queueIndex });
          else loadRemote(queue, queueIndex, state.jam);
          rememberQueueSignature(get());
        });
      },

      applyJamState(binding) {
        withoutBroadcast(() => {
          const state = get();
          const bound = state.jam;
          if (bound && bound.sessionId === binding.sessionId && binding.sequence < bound.sequence) {
            set({ jam: { ...bound, connected: binding.connected } });
            return;
          }
          if (state.nowPlaying && !jamTrackMatches(binding.trackId, state.nowPlaying.id)) {
            set({ jam: binding, shuffle: binding.shuffle, repeatMode: binding.repeatMode });
            return;
          }
          if (isJamEchoWindow()) {
            set({ jam: binding });
            return;
          }
          const target = extrapolatePosition(
            binding.positionMsAtAnchor,
            binding.anchorServerTimeMs,
            binding.isPlaying,
            Date.now() + state.clockOffsetMs,
            state.duration,
          );
          const tolerance = binding.isPlaying ? playingToleranceMs : pausedToleranceMs;
          const follow = !state.isScrubbing && Math.abs(target - state.progress) > tolerance;
          set({
            jam: binding,
            isPlaying: binding.isPlaying,
            status: binding.isPlaying ? "playing" : "paused",
            shuffle: binding.shuffle,
            repeatMode: binding.repeatMode,
            progress: follow ? target : state.progress,
          });
          rememberQueueSignature(get());
        });
      },

      applyJamDisconnected() {
        const { jam } = get();
        if (jam) set({ jam: { ...jam, connected: false } });
      },

      leaveJam() {
        set({ jam: null });
      },

      setClockOffset(ms) {
        set({ clockOffsetMs: ms });
      },

      setIsFullScreen(value) {
        set({ isFullScreen: value });
      },

      async toggleFullScreen() {
        if (window.innerWidth < narrowWindowPx) {
          set({ isFullScreen: !get().isFullScreen });
          return;
        }
        try {
          if (document.fullscreenElement) {
            if (typeof document.exitFullscreen === "function") await document.exitFullscreen();
          } else {
            await document.documentElement.requestFullscreen();
          }
        } catch (error) {
          console.warn("Fullscreen API failed", error);
          set({ isFullScreen: !get().isFullScreen });
        }
      },

      hydratePreferences(prefs) {
        const state = get();
        const update: Partial<PlayerFields> = {};
        if (prefs.autoplay !== undefined) update.autoplay = prefs.autoplay;
        if (prefs.gaplessPlayback !== undefined) update.gaplessPlayback = prefs.gaplessPlayback;
        if (prefs.volumeNormalization !== undefined) update.volumeNormalization = prefs.volumeNormalization;
        if (prefs.autoResume !== undefined) update.autoResume = prefs.autoResume;
        if (prefs.rememberQueue !== undefined) update.rememberQueue = prefs.rememberQueue;
        if (prefs.crossfadeSeconds !== undefined) update.crossfadeDurationMs = prefs.crossfadeSeconds * 1000;
        if (prefs.defaultVolume !== undefined && !state.isPlaying && state.status === "idle") {
          update.volume = clamp01(prefs.defaultVolume / 100);
        }
        set(update);
      },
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
