// The vocabulary of playback failures and the policy that decides, for one failure of one
// track, whether the player waits for the network, tries again, skips or stops. Pure
// functions only: the player store applies the decision.

export type PlaybackErrorCode =
  | "unauthenticated"
  | "forbidden"
  | "track_unavailable"
  | "rate_limited"
  | "gateway_unavailable"
  | "network"
  | "offline"
  | "timeout"
  | "decode"
  | "autoplay_blocked"
  | "unknown";

export const playbackErrorMessages: Readonly<Record<PlaybackErrorCode, string>> = {
  unauthenticated: "Your session expired. Sign in again to keep listening.",
  forbidden: "This track is not available on your plan.",
  track_unavailable: "We could not find a playable source for this track.",
  rate_limited: "Too many requests. Playback will resume shortly.",
  gateway_unavailable: "Playback is temporarily unavailable. Trying again shortly.",
  network: "Can't reach Tarvello right now. Check your connection and try again.",
  offline: "You're offline. Reconnect to continue streaming.",
  timeout: "This song took too long to start.",
  decode: "This track could not be played on this device.",
  autoplay_blocked: "Press play to start listening.",
  unknown: "Something went wrong. Try again.",
};

export interface PlaybackError {
  code: PlaybackErrorCode;
  message: string;
  trackId: string | null;
  retryAfterSeconds: number | null;
}

export function playbackError(
  code: PlaybackErrorCode,
  trackId: string | null,
  retryAfterSeconds: number | null = null,
): PlaybackError {
  return { code, message: playbackErrorMessages[code], trackId, retryAfterSeconds };
}

export function skippedSongMessage(title: unknown): string {
  if (typeof title === "string" && title.trim() !== "") return `Skipped "${title.trim()}": it would not play.`;
  return "Skipped a song that would not play.";
}

export const playbackRecoveryPolicy = {
  retries: 1,
  retryDelayMs: 1000,
  connectionDelaysMs: [2000, 6000],
  stallMs: 12_000,
  maxSkipsInARow: 3,
} as const;

export interface RecoveryState {
  failedTrackId: string | null;
  failures: number;
  skipsInARow: number;
}

/** The one initial value: the store tells "no failure streak" by identity with it. */
export const initialRecoveryState: RecoveryState = Object.freeze({ failedTrackId: null, failures: 0, skipsInARow: 0 });

const connectionFailures: ReadonlySet<PlaybackErrorCode> = new Set(["network", "gateway_unavailable"]);
const trackFailures: ReadonlySet<PlaybackErrorCode> = new Set([
  "track_unavailable",
  "forbidden",
  "decode",
  "timeout",
  "unknown",
]);
const connectionCheckedCodes: ReadonlySet<PlaybackErrorCode> = new Set([
  "network",
  "gateway_unavailable",
  "timeout",
  "track_unavailable",
  "unknown",
]);

/** Failures worth asking the connectivity monitor about before deciding. */
export function isConnectionCheckedCode(code: PlaybackErrorCode): boolean {
  return connectionCheckedCodes.has(code);
}

export function classifyHttpStatus(status: number): PlaybackErrorCode {
  if (status === 401) return "unauthenticated";
  if (status === 403) return "forbidden";
  if (status === 404 || status === 410) return "track_unavailable";
  if (status === 429) return "rate_limited";
  if (status >= 500) return "gateway_unavailable";
  return "unknown";
}

function numberField(value: object, key: string): number | null {
  const field: unknown = (value as Record<string, unknown>)[key];
  return typeof field === "number" ? field : null;
}

function textField(value: object, key: string): unknown {
  return (value as Record<string, unknown>)[key];
}

/** Maps the API client's failure record, a stream lookup's error, a fetch error or a time-out to a code. */
export function classifyPlaybackError(error: unknown): PlaybackErrorCode {
  if (typeof error !== "object" || error === null) return "unknown";
  const status = numberField(error, "httpStatus") ?? numberField(error, "status") ?? 0;
  if (status === 408) return "timeout";
  if (status > 0) return classifyHttpStatus(status);
  const name = textField(error, "name");
  const code = textField(error, "code");
  if (name === "TimeoutError" || code === "timeout") return "timeout";
  if (name === "TypeError" || code === "network") return "network";
  return "unknown";
}

/** The code for an audio element's media error code. */
export function mediaErrorCode(code: number | null | undefined): PlaybackErrorCode {
  switch (code) {
    case 2:
      return "network";
    case 3:
      return "decode";
    case 4:
      return "track_unavailable";
    default:
      return "unknown";
  }
}

export type RecoveryDecision =
  | { kind: "wait"; state: RecoveryState }
  | { kind: "retry"; delayMs: number; state: RecoveryState }
  | { kind: "skip"; state: RecoveryState }
  | { kind: "stop"; state: RecoveryState };

export function decidePlaybackRecovery(
  recovery: RecoveryState,
  trackId: string,
  code: PlaybackErrorCode,
  hasNextItem: boolean,
  online = true,
): RecoveryDecision {
  const attempt = recovery.failedTrackId === trackId ? recovery.failures + 1 : 1;
  const { skipsInARow } = recovery;
  if (!online || code === "offline") {
    return { kind: "wait", state: { failedTrackId: trackId, failures: 0, skipsInARow } };
  }
  if (connectionFailures.has(code)) {
    const delayMs = playbackRecoveryPolicy.connectionDelaysMs[attempt - 1];
    if (delayMs === undefined) return { kind: "stop", state: initialRecoveryState };
    return { kind: "retry", delayMs, state: { failedTrackId: trackId, failures: attempt, skipsInARow } };
  }
  if (trackFailures.has(code)) {
    if (attempt <= playbackRecoveryPolicy.retries) {
      return {
        kind: "retry",
        delayMs: playbackRecoveryPolicy.retryDelayMs * attempt,
        state: { failedTrackId: trackId, failures: attempt, skipsInARow },
      };
    }
    if (!hasNextItem || skipsInARow >= playbackRecoveryPolicy.maxSkipsInARow) {
      return { kind: "stop", state: initialRecoveryState };
    }
    return { kind: "skip", state: { failedTrackId: null, failures: 0, skipsInARow: skipsInARow + 1 } };
  }
  return { kind: "stop", state: initialRecoveryState };
}
