// Following a bound jam: its track, its queue and its state as the session sends them.
import { isSameTrack } from "@/api";
import { isJamEchoWindow, jamTrackMatches, rememberQueueSignature, withoutBroadcast } from "../jam/jamBridge";
import type { JamBinding } from "../jam/jamBinding";
import { extrapolatePosition, pausedToleranceMs, playingToleranceMs } from "../jam/jamClock";
import type { GetPlayerState, PlayerActions, QueueItem, SetPlayerState, Track } from "../playerTypes";
import { makeQueueItem } from "../queue/queueItems";

export type JamSyncActions = Pick<
  PlayerActions,
  "bindJam" | "applyRemoteTrack" | "applyRemoteQueue" | "applyJamState" | "applyJamDisconnected" | "leaveJam" | "setClockOffset"
>;

export function jamSyncActions(set: SetPlayerState, get: GetPlayerState): JamSyncActions {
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

  return {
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
  };
}
