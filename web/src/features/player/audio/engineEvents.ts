// The engine's events, passed on to the player store as progress, status, duration, the end
// of a song and the crossfade trigger. While a load resolves its URL, the events still belong
// to the song before, and are ignored.
import { mediaErrorCode } from "../playbackErrors";
import { runningOnSeconds, type EngineEvent, type EngineListener } from "../sound/crossfadeEngine";
import { accountListening, playLogEvent, sendPlayLog } from "./playLog";
import { handlePlayRejection, isLoading, type SessionContext } from "./sessionContext";

export const progressStepMs = 250;

/** The events the session passes on; the preloader hears the idle element's failures itself. */
type SessionEvent = Exclude<EngineEvent, "preloaderror" | "emptied">;

const engineEvents: SessionEvent[] = [
  "loadedmetadata",
  "timeupdate",
  "progress",
  "playing",
  "pause",
  "waiting",
  "ended",
  "error",
  "crossfadeTrigger",
];

/**
 * The element's own clock, in ms. It runs about a second ahead of what the graph plays, as far
 * as the element has fed its pipeline: whatever is shown or reported (the time, the bar, the
 * lyrics, Previous's restart, the play log) takes the engine's heard position instead.
 */
export function positionOf(audio: HTMLAudioElement): number {
  return Math.round(audio.currentTime * 1000);
}

/** Listens to the engine and its elements; `sweep` runs after every event. Returns the undo. */
export function bindEngineEvents(ctx: SessionContext, sweep: () => void): () => void {
  const { engine, player, store, state } = ctx;
  const loading = () => isLoading(state);
  const sendInitialLog = () => {
    const record = state.record;
    if (!record || record.hasLoggedInitial) return;
    record.hasLoggedInitial = true;
    void sendPlayLog(playLogEvent(record, player(), { initial: true }), null);
  };
  // An element that plays on after "waiting" should say "playing", but the web view at times
  // leaves it short of data by its own count while its time runs on, and the player would show
  // a stall over music that plays. Time moving on by a little between two reports is playing;
  // one report alone (the one after a seek) or a jump proves nothing.
  const noteTimeWhileStalled = (audio: HTMLAudioElement, position: number) => {
    const s = player();
    if (s.status !== "stalled" || !s.isPlaying || audio.paused || audio.seeking) {
      state.stalledAt = null;
      return;
    }
    const movedOn = state.stalledAt !== null && position > state.stalledAt && position - state.stalledAt < runningOnSeconds * 1000;
    state.stalledAt = movedOn ? null : position;
    // As the element's own "playing" would: a song stalled from its start still sends its first log.
    if (movedOn) handlers.playing();
  };
  const handlers: Record<SessionEvent, (payload?: unknown) => void> = {
    loadedmetadata() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      if (!audio) return;
      if (Number.isFinite(audio.duration) && audio.duration > 0) {
        const ms = Math.round(audio.duration * 1000);
        player().reportDuration(ms);
        if (state.record) state.record.trackDurationMs = ms;
      }
      const restore = state.pendingRestore;
      if (restore !== null && restore.loadNonce === state.currentLoadNonce) {
        const position = restore.positionMs;
        state.pendingRestore = null;
        try {
          engine.seek(position);
        } catch {
          // The element refuses; it plays from the start.
        }
        state.lastReportedProgress = position;
        if (state.record) state.record.lastTimeMs = position;
      }
      player().reportStatus("ready");
      if (state.playAfterRestore !== null && state.playAfterRestore === state.currentLoadNonce) {
        state.playAfterRestore = null;
        engine.play().then(
          () => store.setState({ isPlaying: true, status: "playing" }),
          () => undefined,
        );
      }
    },
    timeupdate() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      if (!audio) return;
      // Whether a stalled element runs on is the element's own business; the rest is what is heard.
      noteTimeWhileStalled(audio, positionOf(audio));
      const position = engine.heardPositionMs(audio);
      if (state.record && !audio.paused && !audio.seeking) accountListening(state.record, position);
      if (Math.abs(position - state.lastReportedProgress) >= progressStepMs) {
        state.lastReportedProgress = position;
        player().reportProgress(position);
      }
    },
    progress() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      if (audio && audio.buffered.length > 0) player().reportBuffered(Math.round(audio.buffered.end(audio.buffered.length - 1) * 1000));
    },
    playing() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      // Sent before a pause that was handled first (a busy page runs the listener's pause click
      // ahead of the element's queued event): the element is paused, and so stays the player.
      if (audio?.paused) return;
      player().reportStatus("playing");
      state.heardTrackId = state.currentTrackId;
      if (state.record) {
        if (audio) state.record.lastTimeMs = engine.heardPositionMs(audio);
        sendInitialLog();
      }
    },
    pause() {
      if (state.pauseExpected) {
        state.pauseExpected = false;
        return;
      }
      // A track that plays to its end pauses just before it reports "ended", which moves on:
      // the listener paused nothing, and the bar and media controls should not flicker to paused.
      if (engine.getActiveAudio()?.ended) return;
      if (!loading()) player().reportStatus("paused");
    },
    waiting() {
      if (!loading()) player().reportStatus("stalled");
    },
    ended() {
      if (loading()) return;
      const record = state.record;
      if (record && !record.hasLogged) {
        record.hasLogged = true;
        void sendPlayLog(playLogEvent(record, player(), { initial: false, wasSkipped: false }), "Sending Analytics (Ended):");
      }
      state.record = null;
      player().reportEnded();
    },
    error(payload) {
      if (loading()) return;
      // The engine passes on a refused play call as well as the element's own error: a play
      // interrupted by a pause (or by the next song) is no failure, and must not reload the song.
      if (payload instanceof Error || payload instanceof DOMException) return handlePlayRejection(engine.getActiveAudio(), payload);
      player().reportError(mediaErrorCode(engine.getActiveAudio()?.error?.code));
    },
    crossfadeTrigger() {
      if (!loading()) player().reportCrossfadeTrigger();
    },
  };

  const listeners: [SessionEvent, EngineListener][] = engineEvents.map((name) => [
    name,
    (payload) => {
      handlers[name](payload);
      sweep();
    },
  ]);
  for (const [name, listener] of listeners) engine.addEventListener(name, listener);
  // Through the engine, which tells of its elements' releases also after it made them anew.
  engine.addEventListener("emptied", sweep);
  return () => {
    for (const [name, listener] of listeners) engine.removeEventListener(name, listener);
    engine.removeEventListener("emptied", sweep);
  };
}
