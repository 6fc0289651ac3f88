// Keeping the active element with a bound jam: a small drift is played away by the playback
// rate, a large one by a seek.
import { isJamEchoWindow, jamTrackMatches } from "../jam/jamBridge";
import { checkJamClock, driftCorrection, extrapolatePosition } from "../jam/jamClock";
import { positionOf } from "./engineEvents";
import type { SessionContext } from "./sessionContext";

export const jamDriftCheckMs = 1000;

/** Checks the drift every `jamDriftCheckMs`; returns the undo. */
export function startJamDrift(ctx: SessionContext): () => void {
  const { engine, player, state } = ctx;
  const setRate = (audio: HTMLAudioElement, rate: number) => {
    if (Math.abs(audio.playbackRate - rate) > 0.0001) audio.playbackRate = rate;
  };
  // The session's positions are what each listener hears, and the element's clock runs ahead of
  // that by what its pipeline holds. That lead is taken while the element plays at rate 1 (the
  // pace of the heard clock) and kept through a correction of the rate.
  let leadMs = 0;
  const drift = setInterval(() => {
    // A step of the local clock is taken into the offset before the session's time is read.
    checkJamClock();
    const audio = engine.getActiveAudio();
    const s = player();
    const jam = s.jam;
    if (!audio || !jam || !jam.connected || s.isScrubbing || audio.readyState < 1 || isJamEchoWindow()) return;
    if (!jamTrackMatches(jam.trackId, s.nowPlaying?.id ?? null)) return setRate(audio, 1);
    // A song played out is left to report its end, which moves the session on (the host) or
    // waits for its next song (a guest). Sought back first, the element stays paused where it
    // was put, its end is never reported, and a host holds the whole session on that song.
    if (audio.ended) return;
    const target = extrapolatePosition(jam.positionMsAtAnchor, jam.anchorServerTimeMs, jam.isPlaying, ctx.now() + s.clockOffsetMs, s.duration);
    const elementMs = positionOf(audio);
    if (Math.abs(audio.playbackRate - 1) <= 0.0001) leadMs = Math.max(0, elementMs - engine.heardPositionMs(audio));
    const decision = driftCorrection(elementMs - leadMs, target, jam.isPlaying);
    if (decision.kind === "seek") {
      state.lastReportedProgress = decision.positionMs;
      try {
        engine.seek(decision.positionMs);
      } catch {
        return;
      }
      if (state.record) state.record.lastTimeMs = decision.positionMs;
      setRate(audio, 1);
    } else if (decision.kind === "rate") setRate(audio, decision.playbackRate);
    else setRate(audio, 1);
  }, jamDriftCheckMs);
  return () => clearInterval(drift);
}
