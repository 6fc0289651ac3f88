// What this device is playing, told to the service: at once when playback starts, pauses or
// stops, 300 ms after a seek or a new track, every 60 s while playing, and withdrawn when the
// page goes away or the user signs out.
import { desktopApiFetch } from "@/api";
import { usePlayerStore } from "../playerStore";
import type { PlayerState } from "../playerTypes";
import { randomUuid } from "../jam/randomUuid";

export const presenceHeartbeatMs = 60_000;
export const presenceDebounceMs = 300;
export const clearPresenceWaitMs = 800;
export const nowPlayingDeviceKey = "tarvello:now-playing-device";
const maxPresenceMs = 86_400_000;

export type PresenceState = Pick<PlayerState, "nowPlaying" | "isPlaying" | "progress" | "duration" | "seekNonce" | "loadNonce" | "context">;

export interface PresenceReport {
  trackId: string | null;
  positionMs: number;
  durationMs: number;
  isPlaying: boolean;
  deviceId: string;
  contextType: string;
  contextId: string | null;
}

export type PresencePhase = "idle" | "playing" | "paused";

export function clampPresenceMs(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 0;
  return Math.min(maxPresenceMs, Math.max(0, Math.round(value)));
}

/** The bare id of a track id: the part after its last ":", trimmed. */
export function presenceTrackId(value: unknown): string {
  if (typeof value !== "string") return "";
  const trimmed = value.trim();
  const colon = trimmed.lastIndexOf(":");
  return colon >= 0 ? trimmed.slice(colon + 1) : trimmed;
}

const durationOf = (state: PresenceState) => (state.duration > 0 ? state.duration : (state.nowPlaying?.durationMs ?? 0));

export function presencePhase(state: PresenceState): PresencePhase {
  if (!state.nowPlaying) return "idle";
  return state.isPlaying ? "playing" : "paused";
}

export function presenceSignature(state: PresenceState): string {
  if (!state.nowPlaying) return "idle";
  const duration = durationOf(state);
  return [
    presenceTrackId(state.nowPlaying.id),
    state.isPlaying ? "playing" : "paused",
    state.seekNonce,
    state.loadNonce,
    Number.isFinite(duration) && duration > 0 ? "timed" : "untimed",
  ].join("|");
}

export function presenceReport(state: PresenceState, deviceId: string): PresenceReport {
  const contextType = String(state.context?.type ?? "").slice(0, 32);
  if (!state.nowPlaying) {
    return { trackId: null, positionMs: 0, durationMs: 0, isPlaying: false, deviceId, contextType, contextId: null };
  }
  const bare = presenceTrackId(state.nowPlaying.id).slice(0, 200).trim();
  const durationMs = clampPresenceMs(durationOf(state));
  const position = clampPresenceMs(state.progress);
  return {
    trackId: bare === "" ? null : bare,
    positionMs: durationMs > 0 ? Math.min(position, durationMs) : position,
    durationMs,
    isPlaying: state.isPlaying,
    deviceId,
    contextType,
    contextId: typeof state.context?.id === "string" ? state.context.id.slice(0, 200) : null,
  };
}

export interface PresenceTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface PresenceReporterOptions {
  deviceId: string;
  send: (report: PresenceReport) => Promise<boolean>;
  timers?: PresenceTimers;
  heartbeatMs?: number;
  debounceMs?: number;
}

export interface PresenceReporter {
  update(state: PresenceState): void;
  clear(): Promise<boolean>;
  dispose(): void;
}

const defaultTimers: PresenceTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function createPresenceReporter(options: PresenceReporterOptions): PresenceReporter {
  const timers = options.timers ?? defaultTimers;
  const heartbeatMs = options.heartbeatMs ?? presenceHeartbeatMs;
  const debounceMs = options.debounceMs ?? presenceDebounceMs;
  let latest: PresenceState | null = null;
  let settledSignature: string | null = null;
  let settledPhase: PresencePhase | null = null;
  // What the service last refused: the heartbeat tries it again, not every update of the store
  // while the song plays on (those change its position only, several times a second).
  let refusedSignature: string | null = null;
  let live = false;
  let disposed = false;
  let sending = false;
  let wanted = false;
  let debounce: unknown = null;
  let heartbeat: unknown = null;
  let queued = false;

  const cancelDebounce = () => {
    if (debounce !== null) timers.clearTimeout(debounce);
    debounce = null;
  };
  const cancelHeartbeat = () => {
    if (heartbeat !== null) timers.clearTimeout(heartbeat);
    heartbeat = null;
  };
  const restartHeartbeat = () => {
    cancelHeartbeat();
    heartbeat = timers.setTimeout(() => {
      heartbeat = null;
      void evaluate(true);
    }, heartbeatMs);
  };

  const evaluate = async (forced: boolean): Promise<void> => {
    if (disposed || !latest) return;
    if (sending) {
      wanted = true;
      return;
    }
    const state = latest;
    const signature = presenceSignature(state);
    const body = presenceReport(state, options.deviceId);
    if (!forced && signature === settledSignature) {
      if (body.isPlaying) restartHeartbeat();
      return;
    }
    if (!body.isPlaying && !live) {
      settledSignature = signature;
      settledPhase = presencePhase(state);
      cancelHeartbeat();
      return;
    }
    sending = true;
    let ok = false;
    try {
      ok = await options.send(body);
    } catch {
      ok = false;
    }
    sending = false;
    if (disposed) return;
    refusedSignature = ok ? null : signature;
    if (ok) {
      settledSignature = signature;
      settledPhase = presencePhase(state);
      if (body.trackId === null) live = false;
      else if (body.isPlaying) live = true;
    }
    if (wanted) {
      wanted = false;
      return evaluate(false);
    }
    if (body.isPlaying || !ok) restartHeartbeat();
    else cancelHeartbeat();
  };

  return {
    update(state) {
      if (disposed) return;
      latest = state;
      const signature = presenceSignature(state);
      if (signature === settledSignature || signature === refusedSignature) return;
      if (presencePhase(state) !== settledPhase) {
        cancelDebounce();
        if (!queued) {
          queued = true;
          queueMicrotask(() => {
            queued = false;
            void evaluate(false);
          });
        }
        return;
      }
      if (debounce === null) {
        debounce = timers.setTimeout(() => {
          debounce = null;
          void evaluate(false);
        }, debounceMs);
      }
    },
    async clear() {
      cancelDebounce();
      cancelHeartbeat();
      if (disposed || !live) return true;
      const body: PresenceReport = {
        trackId: null,
        positionMs: 0,
        durationMs: 0,
        isPlaying: false,
        deviceId: options.deviceId,
        contextType: latest ? String(latest.context?.type ?? "").slice(0, 32) : "unknown",
        contextId: null,
      };
      let ok = false;
      try {
        ok = await options.send(body);
      } catch {
        ok = false;
      }
      if (ok) {
        live = false;
        settledSignature = "idle";
        settledPhase = "idle";
      }
      return ok;
    },
    dispose() {
      disposed = true;
      cancelDebounce();
      cancelHeartbeat();
    },
  };
}

/** Posts a report; true for a 2xx answer, false otherwise. Never rejects. */
export async function sendPresence(report: PresenceReport): Promise<boolean> {
  try {
    const response = await desktopApiFetch("/api/now-playing", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(report),
      credentials: "same-origin",
      keepalive: true,
      cache: "no-store",
    });
    return response.ok;
  } catch {
    return false;
  }
}

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function presenceDeviceId(): string {
  try {
    const stored = sessionStorage.getItem(nowPlayingDeviceKey);
    if (stored !== null && uuidPattern.test(stored)) return stored;
    const id = randomUuid();
    sessionStorage.setItem(nowPlayingDeviceKey, id);
    return id;
  } catch {
    return randomUuid();
  }
}

let currentReporter: PresenceReporter | null = null;

/** Runs the page's reporter over the player store; the returned function stops it. */
export function startPresenceReporting(): () => void {
  const reporter = createPresenceReporter({ deviceId: presenceDeviceId(), send: sendPresence });
  currentReporter = reporter;
  reporter.update(usePlayerStore.getState());
  const unsubscribe = usePlayerStore.subscribe((state) => reporter.update(state));
  const onPageHide = () => void reporter.clear();
  window.addEventListener("pagehide", onPageHide);
  return () => {
    window.removeEventListener("pagehide", onPageHide);
    unsubscribe();
    reporter.dispose();
    if (currentReporter === reporter) currentReporter = null;
  };
}

/** Withdraws the page's report, waiting at most 800 ms; never rejects. */
export async function clearPresence(): Promise<void> {
  const reporter = currentReporter;
  if (!reporter) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  await Promise.race([
    reporter.clear().catch(() => false),
    new Promise<void>((resolve) => {
      timer = setTimeout(resolve, clearPresenceWaitMs);
    }),
  ]);
  clearTimeout(timer);
}
