// The clock watch: a song the store plays, whose element plays, must be heard moving on. The
// web view now and then leaves an element at one instant while it still calls itself playing (its
// stream stopped sending, and the "waiting" that says so never came or was taken back), and the
// audio graph's clock may stop as well when its output no longer pulls; either way nothing is
// heard, and neither says so by an event. So the watch reads both clocks every `clockCheckMs`:
// what is heard moves on only while the element's clock moves and the audio clock runs with it.
// Likewise an element may stand at its end without its "ended" having moved the player on (seen
// on a loaded machine: the store played a song repeated on its own, its element stood ended, for
// a minute): one that stands there while the store plays is given the end it missed.
// The rules are pure, over readings and an injected clock; `startClockWatch` reads the session's
// clocks and acts on the verdicts.
import { initialRecoveryState, playbackError, type PlaybackErrorCode } from "../playbackErrors";
import { isLoading, type SessionContext } from "./sessionContext";

/** How long what is heard may stand still while the song plays before it counts as stalled. */
export const clockStallMs = 4000;
/** How often the session reads the clocks. */
export const clockCheckMs = 1000;
/** Recoveries of one song before the watch gives up on it. */
export const clockRecoveriesPerSong = 2;
/** A recovered song that has been heard this far past where it stood is well again. */
export const clockRecoveredMs = 5000;
/** Movement smaller than this is a clock read twice, not a song playing on. */
const clockJitterMs = 20;

export interface ClockReading {
  /** The song (its track id): another one starts the watch afresh. */
  song: string;
  /** The store plays the song and its element runs: what is heard should move on. */
  running: boolean;
  /**
   * The store plays the song, whose element seeks: what is heard should move on once the seek is
   * done, so one that stays seeking stalls like one that stands.
   */
  seeking?: boolean;
  /** The element's own clock: where it is in the song, ms. */
  elementMs: number;
  /** The audio graph's clock, seconds; null when the song plays without a graph. */
  graphSeconds: number | null;
  /** The store plays the song, whose element has ended: the player should have moved on. */
  atEnd?: boolean;
}

export type ClockCause = "element" | "graph";

export type ClockVerdict =
  | { kind: "fine" }
  /** Stalled: recover the element (`cause` "element") or the graph that stopped pulling. */
  | { kind: "recover"; cause: ClockCause }
  /** Stalled again after its recoveries: the song cannot be recovered; say so. */
  | { kind: "give-up"; cause: ClockCause }
  /** The song ended and the player did not move on: move on as its end would have. */
  | { kind: "end" };

export interface ClockWatch {
  read(reading: ClockReading): ClockVerdict;
}

export interface ClockWatchLimits {
  stallMs: number;
  recoveries: number;
  recoveredMs: number;
}

const fine: ClockVerdict = { kind: "fine" };

export function createClockWatch(
  now: () => number,
  limits: ClockWatchLimits = { stallMs: clockStallMs, recoveries: clockRecoveriesPerSong, recoveredMs: clockRecoveredMs },
): ClockWatch {
  let song: string | null = null;
  // Both clocks as they stood when the watch last saw the song moving on; null while nothing runs.
  let mark: { elementMs: number; graphSeconds: number | null; at: number } | null = null;
  let recoveries = 0;
  // Where the song stood when it was last recovered.
  let stoodAtMs = 0;
  // Since when the song has stood at its end while the store plays it; null otherwise.
  let endedAt: number | null = null;

  return {
    read(reading) {
      if (reading.song !== song) {
        song = reading.song;
        recoveries = 0;
        mark = null;
      }
      const at = now();
      if (reading.atEnd) {
        // The engine reports an end once it is heard, up to a second and a half after the
        // element's own: only an end left standing for a stall's length was missed.
        mark = null;
        endedAt ??= at;
        if (at - endedAt < limits.stallMs) return fine;
        endedAt = null;
        return { kind: "end" };
      }
      endedAt = null;
      if (!reading.running && !reading.seeking) {
        // A pause, a load or a change: the clocks may stand; watch afresh once it runs.
        mark = null;
        return fine;
      }
      if (mark === null) {
        mark = { elementMs: reading.elementMs, graphSeconds: reading.graphSeconds, at };
        return fine;
      }
      const since = at - mark.at;
      const elementMoved = Math.abs(reading.elementMs - mark.elementMs) > clockJitterMs;
      // The graph pulls in real time: a clock that ran less than half the time stood still.
      const graphRan = reading.graphSeconds === null || mark.graphSeconds === null || (reading.graphSeconds - mark.graphSeconds) * 1000 >= since / 2;
      if (elementMoved && graphRan) {
        if (recoveries > 0 && reading.elementMs - stoodAtMs >= limits.recoveredMs) recoveries = 0;
        mark = { elementMs: reading.elementMs, graphSeconds: reading.graphSeconds, at };
        return fine;
      }
      if (since < limits.stallMs) return fine;
      const cause: ClockCause = graphRan ? "element" : "graph";
      stoodAtMs = mark.elementMs;
      mark = null;
      recoveries += 1;
      if (recoveries > limits.recoveries) {
        // Told once; a later play of the song gets its recoveries again.
        recoveries = 0;
        return { kind: "give-up", cause };
      }
      return { kind: "recover", cause };
    },
  };
}

/** What the user is told of a song that could not be recovered. */
const givenUpCode: Record<ClockCause, PlaybackErrorCode> = { element: "network", graph: "unknown" };

/**
 * Reads the active song's clocks every `clockCheckMs` and recovers a stalled one: through the
 * failure policy, which checks the connection and loads the song again where it stood (a fresh
 * stream), after resuming the audio context when the graph stood still, or making it anew when
 * it runs yet stands. A song that stalls again
 * after its recoveries stops with its failure shown, as the policy's own stop does. A song left
 * standing at its end is given that end again. Returns the undo.
 */
export function startClockWatch(ctx: SessionContext, watch: ClockWatch = createClockWatch(ctx.elapsed)): () => void {
  const { engine, player, store, state } = ctx;
  const check = () => {
    const s = player();
    const audio = engine.getActiveAudio();
    const song = s.nowPlaying?.id;
    if (!audio || !song) return;
    const plays = s.isPlaying && s.status === "playing" && !isLoading(state) && audio.src !== "";
    const running = plays && !audio.paused && !audio.seeking && !audio.ended;
    const seeking = plays && !audio.paused && audio.seeking;
    const atEnd = plays && audio.ended;
    const verdict = watch.read({ song, running, seeking, atEnd, elementMs: audio.currentTime * 1000, graphSeconds: engine.graphClock() });
    if (verdict.kind === "end") {
      // Through the session's own handling of an end: the play log, then the player moving on.
      engine.emit("ended");
    } else if (verdict.kind === "recover") {
      // Resumed, or made anew when it runs yet no longer pulls; the reload then plays into it.
      if (verdict.cause === "graph") void engine.recoverGraph().catch(() => undefined);
      s.reportError("network");
    } else if (verdict.kind === "give-up") {
      store.setState({ recovery: initialRecoveryState, error: playbackError(givenUpCode[verdict.cause], song), status: "error", isPlaying: false });
    }
  };
  const timer = setInterval(check, clockCheckMs);
  return () => clearInterval(timer);
}
