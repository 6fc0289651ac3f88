// Service time, positions extrapolated from an anchor, and how to follow them.

export interface ClockSample {
  requestSentAtMs: number;
  serverTimeMs: number;
  responseReceivedAtMs: number;
}

let clockCheck: (() => void) | null = null;

/** Makes `check` the bound session's look at the local clock (`JamClient.checkClock`); answers the undo. */
export function registerJamClockCheck(check: () => void): () => void {
  clockCheck = check;
  return () => {
    if (clockCheck === check) clockCheck = null;
  };
}

/** Before the service time is read: a step of the local clock since the last look moves the offset first. */
export function checkJamClock(): void {
  clockCheck?.();
}

/** Service clock minus local clock: the median offset of the faster half of the samples. */
export function estimateClockOffset(samples: readonly ClockSample[]): number {
  if (samples.length === 0) return 0;
  const measured = samples.map((sample) => ({
    roundTrip: Math.max(0, sample.responseReceivedAtMs - sample.requestSentAtMs),
    offset: sample.serverTimeMs - (sample.requestSentAtMs + sample.responseReceivedAtMs) / 2,
  }));
  measured.sort((a, b) => a.roundTrip - b.roundTrip);
  const offsets = measured
    .slice(0, Math.max(1, Math.ceil(samples.length / 2)))
    .map((entry) => entry.offset)
    .sort((a, b) => a - b);
  const middle = Math.floor(offsets.length / 2);
  return offsets.length % 2 === 1 ? offsets[middle] : (offsets[middle - 1] + offsets[middle]) / 2;
}

/** The position at service time `serverNowMs`; a duration of 0 or less sets no upper bound. */
export function extrapolatePosition(
  positionMsAtAnchor: number,
  anchorServerTimeMs: number,
  isPlaying: boolean,
  serverNowMs: number,
  durationMs: number,
): number {
  const position = isPlaying ? positionMsAtAnchor + Math.max(0, serverNowMs - anchorServerTimeMs) : positionMsAtAnchor;
  const floored = Math.max(0, position);
  return durationMs > 0 ? Math.min(floored, durationMs) : floored;
}

export type DriftCorrection = { kind: "hold" } | { kind: "seek"; positionMs: number };

export const pausedToleranceMs = 120;
export const playingToleranceMs = 250;
/** How far a playing member may be off the session before it is sought back into step. */
export const jamDriftAllowanceMs = 1500;

/**
 * A playing member within the allowance is left alone: no change of its playback rate plays a
 * drift away, as the web view answers one by flushing the element's pipeline, which drops the
 * second of sound the graph had still to play, jumps the element's clock and often makes it wait.
 */
export function driftCorrection(localMs: number, targetMs: number, isPlaying: boolean): DriftCorrection {
  const distance = Math.abs(targetMs - localMs);
  if (!isPlaying) return distance > pausedToleranceMs ? { kind: "seek", positionMs: targetMs } : { kind: "hold" };
  return distance >= jamDriftAllowanceMs ? { kind: "seek", positionMs: targetMs } : { kind: "hold" };
}
