// Keeping the active element with a bound jam: a drift beyond the jam's allowance is sought
// away; a smaller one is left as it is (see `driftCorrection`).
import { isJamEchoWindow, jamTrackMatches } from "../jam/jamBridge";
import { checkJamClock, driftCorrection, extrapolatePosition } from "../jam/jamClock";
import type { SessionContext } from "./sessionContext";

export const jamDriftCheckMs = 1000;

/** Checks the drift every `jamDriftCheckMs`; returns the undo. */
export function startJamDrift(ctx: SessionContext): () => void {
  const { engine, player, state } = ctx;
  const drift = setInterval(() => {
    // A step of the local clock is taken into the offset before the session's time is read.
    checkJamClock();
    const audio = engine.getActiveAudio();
    const s = player();
    const jam = s.jam;
    if (!audio || !jam || !jam.connected || s.isScrubbing || audio.readyState < 1 || isJamEchoWindow()) return;
    if (!jamTrackMatches(jam.trackId, s.nowPlaying?.id ?? null)) return;
    // A song played out is left to report its end, which moves the session on (the host) or
    // waits for its next song (a guest). Sought back first, the element stays paused where it
    // was put, its end is never reported, and a host holds the whole session on that song.
    if (audio.ended) return;
    // Only a song that plays on is measured. While its element waits for data the web view
    // drops its clock to near 0 and the player holds where its sound stopped; while it seeks
    // (a seek of this check's own, or a reload's start) the place is still to come. Sought
    // then, the song would be put where the session is at once and again once it plays on.
    if (jam.isPlaying && (s.status !== "playing" || audio.paused || audio.seeking)) return;
    const target = extrapolatePosition(jam.positionMsAtAnchor, jam.anchorServerTimeMs, jam.isPlaying, ctx.now() + s.clockOffsetMs, s.duration);
    // The session's positions are what each listener hears; the element's own clock runs
    // ahead of that by what its pipeline holds.
    const decision = driftCorrection(engine.heardPositionMs(audio), target, jam.isPlaying);
    if (decision.kind !== "seek") return;
    state.lastReportedProgress = decision.positionMs;
    try {
      engine.seek(decision.positionMs);
    } catch {
      return;
    }
    if (state.record) state.record.lastTimeMs = decision.positionMs;
  }, jamDriftCheckMs);
  return () => clearInterval(drift);
}
