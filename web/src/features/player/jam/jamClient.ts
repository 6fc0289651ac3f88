// The link of one bound shared session: its socket and reconnection, the message protocol,
// sequence numbers and gaps, the replay buffer of the user's commands, and the clock samples
// that give the service time.
import type { RepeatMode, ShuffleMode } from "@/api/contracts";
import { parseFrame, socketOpen, type IncomingFrame, type RealtimePhase } from "../realtime/connection";
import { jamSessionSignature, type JamBinding, type JamRole } from "./jamBinding";
import { estimateClockOffset, type ClockSample } from "./jamClock";
import { randomUuid } from "./randomUuid";

export type JamPhase = RealtimePhase;

export interface JamClientHandlers {
  applyJamState(binding: JamBinding): void;
  applyJamDisconnected(): void;
  setClockOffset(ms: number): void;
  reportError(code: string, retryAfterSeconds: number | null): void;
  readBinding(): JamBinding | null;
  onPhaseChange(phase: JamPhase): void;
}

export interface JamClientOptions {
  connect: () => Promise<WebSocket>;
  jamSessionId: string;
  role: JamRole;
  playbackMode: JamBinding["playbackMode"];
  /** The local clock in ms (the wall clock: it may step). */
  now: () => number;
  /** A clock that never steps, in ms from any origin (default `performance.now`). */
  monotonicNow?: () => number;
  random: () => number;
  handlers: JamClientHandlers;
  /** Diagnostics: told of each message that could not be written. Never given the ticket. */
  log?: (event: "send:DROPPED", type: string, details: { queuedForReplay: boolean }) => void;
}

export interface JamClient {
  send(message: { type: string } & Record<string, unknown>): void;
  dispose(): void;
  phase(): JamPhase;
  clockOffsetMs(): number;
  forceReconnect(): void;
  suspend(): void;
  /**
   * Notices a step of the local clock since the last look (against the monotonic clock): the
   * offset moves by it at once, and the samples taken before it give way to a fresh one.
   */
  checkClock(): void;
}

export const jamHeartbeatMs = 15_000;
export const replayBufferSize = 32;
export const clockSampleCount = 8;
/** A change this large between the wall and the monotonic clock is a step of the wall clock, not its slow correction. */
export const clockStepMs = 500;
const replayableTypes = new Set(["PLAY", "PAUSE", "SEEK", "SKIP", "QUEUE_ADD", "SESSION_SYNC", "SKIP_VOTE"]);
const shuffleModes = new Set<ShuffleMode>(["off", "normal", "smart"]);
const repeatModes = new Set<RepeatMode>(["off", "context", "track"]);
const reportedErrors = new Set(["rate_limited", "unauthenticated", "forbidden"]);

/** The wait before the nth retry (n from 1): 500 ms doubling up to 15 s, plus under 250 ms. */
export function jamRetryDelayMs(attempt: number, random: number): number {
  return Math.min(15_000, 500 * 2 ** (attempt - 1)) + Math.floor(random * 250);
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);

export function createJamClient(options: JamClientOptions): JamClient {
  const { now, random, handlers } = options;
  const monotonicNow = options.monotonicNow ?? (() => performance.now());
  const privileged = options.role === "host" || options.role === "cohost";
  let socket: WebSocket | null = null;
  let attempts = 0;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  let samples: ClockSample[] = [];
  let clockOffsetMs = 0;
  let offsetKnown = false;
  /** The wall clock minus the monotonic one, at the last look. */
  let clockBase: number | null = null;
  const pendingPings = new Map<string, number>();
  const replay = new Map<string, { cid: string; wire: string }>();
  let lastApplied = 0;
  let disposed = false;
  let suspended = false;
  let revoked = false;
  let phase: JamPhase = "idle";

  const setPhase = (next: JamPhase) => {
    phase = next;
    handlers.onPhaseChange(next);
  };

  const cid = () => `c${now().toString(36)}${Math.floor(random() * 1_000_000).toString(36)}`;

  const clearTimers = () => {
    if (retryTimer !== null) clearTimeout(retryTimer);
    if (heartbeatTimer !== null) clearInterval(heartbeatTimer);
    retryTimer = null;
    heartbeatTimer = null;
  };

  const detach = (ws: WebSocket) => {
    ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
    try {
      ws.close();
    } catch {
      // Already closing.
    }
  };

  const dropSocket = () => {
    const ws = socket;
    socket = null;
    if (ws) detach(ws);
  };

  const isOpen = () => socket !== null && socket.readyState === socketOpen;

  const write = (wire: string): boolean => {
    if (!isOpen()) return false;
    try {
      socket!.send(wire);
      return true;
    } catch {
      return false;
    }
  };

  const send = (message: { type: string } & Record<string, unknown>) => {
    const id = cid();
    let wire: string;
    const replayable = replayableTypes.has(message.type);
    if (replayable) {
      const commandId = typeof message.commandId === "string" ? message.commandId : randomUuid();
      wire = JSON.stringify({ ...message, commandId, cid: id });
      if (replay.size >= replayBufferSize) replay.delete(replay.keys().next().value as string);
      replay.set(id, { cid: id, wire });
    } else {
      wire = JSON.stringify({ ...message, cid: id });
    }
    if (!write(wire)) options.log?.("send:DROPPED", message.type, { queuedForReplay: replayable });
  };

  const addSample = (sample: ClockSample) => {
    samples = [...samples, sample].slice(-clockSampleCount);
    clockOffsetMs = estimateClockOffset(samples);
    offsetKnown = true;
    handlers.setClockOffset(clockOffsetMs);
  };

  // The greeting's sample: the service's time as it sent "HELLO", read whenever the page got to
  // it (on a page still busy starting up, seconds later, and its offset that far behind), so it
  // says nothing of the transit. It gives the offset only until a heartbeat's answer measures one.
  const greet = (sample: ClockSample) => {
    if (samples.length > 0) return;
    clockOffsetMs = estimateClockOffset([sample]);
    offsetKnown = true;
    handlers.setClockOffset(clockOffsetMs);
  };

  const sync = () => send({ type: "SYNC", jamSessionId: options.jamSessionId, lastAppliedSequence: lastApplied });

  const heartbeat = () => {
    const at = now();
    // A ping the service never answered is no sample any more; forget it after two beats.
    for (const [id, sentAt] of pendingPings) if (at - sentAt > 2 * jamHeartbeatMs) pendingPings.delete(id);
    const id = `hb${at.toString(36)}`;
    pendingPings.set(id, at);
    write(JSON.stringify({ type: "HEARTBEAT", cid: id }));
  };

  // The wall clock stepped (set by hand, corrected at once, or the computer woke from sleep) by
  // what the monotonic clock tells exactly: the samples and the pings sent before the step read
  // the old clock, and moved onto the new one they measure the service's time as well as they
  // did. The offset moves by the step at once, and a fresh sample joins them.
  const checkClock = (): boolean => {
    const base = now() - monotonicNow();
    const step = clockBase === null ? 0 : base - clockBase;
    clockBase = base;
    if (Math.abs(step) < clockStepMs) return false;
    samples = samples.map((sample) => ({
      ...sample,
      requestSentAtMs: sample.requestSentAtMs + step,
      responseReceivedAtMs: sample.responseReceivedAtMs + step,
    }));
    for (const [id, sentAt] of pendingPings) pendingPings.set(id, sentAt + step);
    if (offsetKnown) {
      clockOffsetMs -= step;
      handlers.setClockOffset(clockOffsetMs);
    }
    heartbeat();
    return true;
  };

  const applyState = (state: Record<string, unknown>) => {
    const trackId = typeof state.currentTrackId === "string" ? state.currentTrackId : null;
    const queue = strings(state.queue);
    const queueIndex = typeof state.queueIndex === "number" ? state.queueIndex : -1;
    const shuffle = shuffleModes.has(state.shuffle as ShuffleMode) ? (state.shuffle as ShuffleMode) : "off";
    const repeatMode = repeatModes.has(state.repeatMode as RepeatMode) ? (state.repeatMode as RepeatMode) : "off";
    lastApplied = typeof state.sequence === "number" ? state.sequence : 0;
    handlers.applyJamState({
      sessionId: typeof state.jamSessionId === "string" ? state.jamSessionId : options.jamSessionId,
      role: options.role,
      playbackMode: options.playbackMode,
      canControlPlayback: privileged || state.guestsCanControlPlayback === true,
      canAddToQueue: privileged || state.guestsCanAddToQueue === true,
      trackId,
      queue,
      queueIndex,
      shuffle,
      repeatMode,
      sessionSignature: jamSessionSignature(trackId, queue, queueIndex, shuffle, repeatMode),
      isPlaying: state.isPlaying === true,
      positionMsAtAnchor: typeof state.positionMs === "number" ? state.positionMs : 0,
      anchorServerTimeMs: typeof state.serverTimeMs === "number" ? state.serverTimeMs : now(),
      sequence: lastApplied,
      connected: true,
      currentQueueItemId: typeof state.currentQueueItemId === "string" ? state.currentQueueItemId : null,
    });
  };

  const applyEvent = (sequence: number, rawPayload: unknown) => {
    const payload = isObject(rawPayload) ? rawPayload : {};
    const part = isObject(payload.state) ? payload.state : {};
    const current = handlers.readBinding();
    if (!current) return;
    if (isObject(payload.settings)) {
      handlers.applyJamState({
        ...current,
        canControlPlayback: privileged || payload.settings.guestsCanControlPlayback === true,
        canAddToQueue: privileged || payload.settings.guestsCanAddToQueue === true,
        sequence,
        connected: true,
      });
      return;
    }
    const queue = Array.isArray(payload.trackIds) ? strings(payload.trackIds) : current.queue;
    const queueIndex = typeof payload.queueIndex === "number" ? payload.queueIndex : current.queueIndex;
    const shuffle = shuffleModes.has(payload.shuffle as ShuffleMode) ? (payload.shuffle as ShuffleMode) : current.shuffle;
    const repeatMode = repeatModes.has(payload.repeatMode as RepeatMode) ? (payload.repeatMode as RepeatMode) : current.repeatMode;
    const trackId = typeof part.trackId === "string" ? part.trackId : current.trackId;
    handlers.applyJamState({
      ...current,
      queue,
      queueIndex,
      shuffle,
      repeatMode,
      trackId,
      isPlaying: typeof part.isPlaying === "boolean" ? part.isPlaying : current.isPlaying,
      positionMsAtAnchor: typeof part.positionMsAtAnchor === "number" ? part.positionMsAtAnchor : current.positionMsAtAnchor,
      anchorServerTimeMs: typeof part.anchorServerTimeMs === "number" ? part.anchorServerTimeMs : current.anchorServerTimeMs,
      sessionSignature: jamSessionSignature(trackId, queue, queueIndex, shuffle, repeatMode),
      sequence,
      connected: true,
    });
  };

  const handle = (frame: IncomingFrame) => {
    if (typeof frame.type !== "string") return;
    checkClock();
    switch (frame.type) {
      case "HELLO": {
        const at = now();
        greet({ requestSentAtMs: at, serverTimeMs: typeof frame.serverTimeMs === "number" ? frame.serverTimeMs : at, responseReceivedAtMs: at });
        sync();
        // A first measured sample now, not a heartbeat's length later.
        heartbeat();
        return;
      }
      case "PONG": {
        const id = typeof frame.cid === "string" ? frame.cid : null;
        const sentAt = id === null ? undefined : pendingPings.get(id);
        if (id !== null) pendingPings.delete(id);
        if (sentAt !== undefined && typeof frame.serverTimeMs === "number") {
          addSample({ requestSentAtMs: sentAt, serverTimeMs: frame.serverTimeMs, responseReceivedAtMs: now() });
        }
        return;
      }
      case "JAM_STATE":
        if (isObject(frame.state)) applyState(frame.state);
        return;
      case "JAM_EVENT": {
        if (typeof frame.sequence !== "number") return;
        if (frame.sequence > lastApplied + 1) {
          sync();
          return;
        }
        lastApplied = Math.max(lastApplied, frame.sequence);
        applyEvent(frame.sequence, frame.payload);
        return;
      }
      case "JAM_RESYNC_REQUIRED":
        lastApplied = 0;
        sync();
        return;
      case "ACK":
        if (typeof frame.cid === "string") replay.delete(frame.cid);
        return;
      case "ERROR": {
        if (typeof frame.cid === "string") replay.delete(frame.cid);
        const code = typeof frame.code === "string" ? frame.code : "";
        if (reportedErrors.has(code)) {
          handlers.reportError(code, code === "rate_limited" && typeof frame.retryAfterSeconds === "number" ? frame.retryAfterSeconds : null);
        }
        return;
      }
      case "SESSION_REVOKED": {
        revoked = true;
        handlers.reportError("unauthenticated", null);
        socket?.close();
        return;
      }
      default:
        return;
    }
  };

  const scheduleRetry = () => {
    if (disposed || suspended) return;
    attempts += 1;
    retryTimer = setTimeout(() => {
      retryTimer = null;
      void attempt();
    }, jamRetryDelayMs(attempts, random()));
  };

  const install = (ws: WebSocket) => {
    ws.onopen = () => {
      if (socket !== ws) return;
      attempts = 0;
      setPhase("open");
      send({ type: "JAM_JOIN", jamSessionId: options.jamSessionId, lastAppliedSequence: lastApplied });
      for (const entry of replay.values()) {
        if (!isOpen()) break;
        write(entry.wire);
      }
      if (heartbeatTimer !== null) clearInterval(heartbeatTimer);
      heartbeatTimer = setInterval(() => checkClock() || heartbeat(), jamHeartbeatMs);
    };
    ws.onmessage = (event: MessageEvent) => {
      if (socket !== ws) return;
      const frame = parseFrame(event.data);
      if (frame) handle(frame);
    };
    ws.onerror = () => {
      if (socket === ws) ws.close();
    };
    ws.onclose = () => {
      if (socket !== ws) return;
      socket = null;
      clearTimers();
      handlers.applyJamDisconnected();
      if (disposed || revoked) {
        setPhase("closed");
        return;
      }
      setPhase("reconnecting");
      scheduleRetry();
    };
  };

  const attempt = async () => {
    if (disposed || suspended) return;
    setPhase(attempts === 0 ? "connecting" : "reconnecting");
    let ws: WebSocket;
    try {
      ws = await options.connect();
    } catch {
      if (disposed || suspended) return;
      setPhase("reconnecting");
      scheduleRetry();
      return;
    }
    if (disposed || suspended) {
      detach(ws);
      return;
    }
    socket = ws;
    install(ws);
  };

  void attempt();

  return {
    send,
    phase: () => phase,
    clockOffsetMs: () => clockOffsetMs,
    checkClock: () => void checkClock(),
    dispose() {
      disposed = true;
      clearTimers();
      dropSocket();
      setPhase("closed");
    },
    forceReconnect() {
      if (disposed) return;
      suspended = false;
      attempts = 0;
      clearTimers();
      dropSocket();
      void attempt();
    },
    suspend() {
      if (suspended) return;
      suspended = true;
      clearTimers();
      dropSocket();
      handlers.applyJamDisconnected();
      setPhase("reconnecting");
    },
  };
}
