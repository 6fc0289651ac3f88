// Play logs: one when a track first plays and one when it ends or is left after a second
// of listening. Screens of recent plays watch the counter to reload.
import { logPlay } from "@/api";
import type { PlayLogEntry } from "@/api/contracts";
import { usePlayLoggedStore } from "../playLoggedStore";
import type { PlaybackContext, PlayerFields, Track } from "../playerTypes";

export interface PlayLogRecord {
  trackId: string;
  trackTitle: string | null;
  artistNames: string | null;
  startedAtMs: number;
  accumulatedMs: number;
  lastTimeMs: number;
  trackDurationMs: number;
  contextType: PlaybackContext["type"];
  contextId: string | null;
  hasLoggedInitial: boolean;
  hasLogged: boolean;
}

/** Listening is counted only in steps under this; larger steps are jumps, not listening. */
export const maxCountedStepMs = 2000;
/** A skipped track is logged only after this much listening. */
export const minSkippedListenMs = 1000;

export function openPlayLog(track: Track, context: PlaybackContext, now: number): PlayLogRecord {
  const names = track.artists.map((a) => a.name).join(", ");
  return {
    trackId: track.id,
    trackTitle: track.title || null,
    artistNames: names || null,
    startedAtMs: now,
    accumulatedMs: 0,
    lastTimeMs: 0,
    trackDurationMs: 0,
    contextType: context.type,
    contextId: context.id,
    hasLoggedInitial: false,
    hasLogged: false,
  };
}

/** Adds the step from the last position to `positionMs` when it looks like listening. */
export function accountListening(record: PlayLogRecord, positionMs: number): void {
  const step = Math.max(0, positionMs - record.lastTimeMs);
  if (step < maxCountedStepMs) record.accumulatedMs += step;
  record.lastTimeMs = positionMs;
}

function timeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

export function playLogEvent(
  record: PlayLogRecord,
  player: Pick<PlayerFields, "repeatMode" | "shuffle">,
  kind: { initial: true } | { initial: false; wasSkipped: boolean },
): PlayLogEntry {
  return {
    trackId: record.trackId,
    trackTitle: record.trackTitle,
    artistNames: record.artistNames,
    startedAtMs: record.startedAtMs,
    msPlayed: kind.initial ? 0 : Math.round(record.accumulatedMs),
    trackDurationMs: record.trackDurationMs,
    wasSkipped: kind.initial ? false : kind.wasSkipped,
    contextType: record.contextType,
    contextId: record.contextId,
    listenerTimeZone: timeZone(),
    ...(kind.initial ? { isInitialLog: true } : {}),
    repeatMode: player.repeatMode,
    shuffleEnabled: player.shuffle !== "off",
  };
}

/** Sends one log; the counter moves only when the service took it. Failures stay in the console. */
export async function sendPlayLog(event: PlayLogEntry, diagnostics: string | null): Promise<void> {
  if (diagnostics) console.info(diagnostics, event);
  try {
    const result = await logPlay(event);
    if (result.ok) usePlayLoggedStore.getState().markPlayLogged();
    else if (diagnostics) console.warn("Frontend Analytics Error:", result.failure);
  } catch (error) {
    if (diagnostics) console.warn("Frontend Analytics Error:", error);
  }
}
