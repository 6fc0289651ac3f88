// The service's websocket: sockets opened with a fresh ticket, the frame envelope, and the
// reconnecting connection that carries the Connect link. The ticket rides in a subprotocol;
// it is never logged.
import { apiEndpoints, defaultRealtimeUrl, type ApiFailure } from "@/api";

export const socketOpen = 1;
export const versionSubprotocol = "tarvello.v1";
export const ticketSubprotocolPrefix = "tarvello.ticket.";

/** A frame as it arrived: one JSON object. */
export type IncomingFrame = Record<string, unknown> & { type?: unknown };

export function realtimeSubprotocols(ticket: string): [string, string] {
  return [versionSubprotocol, ticketSubprotocolPrefix + ticket];
}

/** The frame of a socket message when it is JSON text of an object; else null. */
export function parseFrame(data: unknown): IncomingFrame | null {
  if (typeof data !== "string") return null;
  try {
    const value: unknown = JSON.parse(data);
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as IncomingFrame) : null;
  } catch {
    return null;
  }
}

let cidCounter = 0;

/** A client id unique within the page: "c", the local time and a page-wide counter, in base 36. */
export function nextCid(nowMs: number = Date.now()): string {
  cidCounter += 1;
  return `c${nowMs.toString(36)}${cidCounter.toString(36)}`;
}

/**
 * Requests a ticket and opens a socket with it. A failed request rejects with
 * `describe(failure)`: the Connect link uses the code, the jam link the message.
 */
export async function openTicketedSocket(describe: (failure: ApiFailure) => string): Promise<WebSocket> {
  const result = await apiEndpoints.requestJamTicket();
  if (!result.ok) throw new Error(describe(result.failure));
  const url = result.value.url || defaultRealtimeUrl;
  return new WebSocket(url, realtimeSubprotocols(result.value.ticket));
}

/** The Connect link's opener: a new socket (not yet open), or a rejection naming the failure's code. */
export function openConnectSocket(): Promise<WebSocket> {
  return openTicketedSocket((failure) => failure.code);
}

export type RealtimePhase = "idle" | "connecting" | "open" | "reconnecting" | "closed";

export interface RealtimeConnectionOptions {
  connect: () => Promise<WebSocket>;
  now?: () => number;
  random?: () => number;
  heartbeatMs?: number;
  onPhase?: (phase: RealtimePhase) => void;
  onOpen?: (send: (frame: object) => boolean) => void;
  onMessage?: (frame: IncomingFrame) => void;
}

export interface RealtimeConnection {
  send(frame: object): boolean;
  phase(): RealtimePhase;
  clockOffsetMs(): number;
  wake(): void;
  dispose(): void;
}

/** Close codes with which the service refuses the user: no retries until `wake`. */
export const refusedCloseCodes: ReadonlySet<number> = new Set([4401, 4403]);
export const maxRetryDelayMs = 30_000;

/** The wait before retry n (0-based): 1 s doubling up to 30 s, times 0.7 to 1.3. */
export function retryDelayMs(attempt: number, random: number): number {
  return Math.min(maxRetryDelayMs, 1000 * 2 ** attempt) * (0.7 + 0.6 * random);
}

export function createRealtimeConnection(options: RealtimeConnectionOptions): RealtimeConnection {
  const now = options.now ?? Date.now;
  const random = options.random ?? Math.random;
  const heartbeatMs = options.heartbeatMs ?? 15_000;
  let socket: WebSocket | null = null;
  let phase: RealtimePhase = "idle";
  let attempts = 0;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  let disposed = false;
  let clockOffsetMs = 0;
  // True from the call to `connect` until it settles. One attempt at a time: a second one
  // would race the first for `socket`, and the loser would stay connected unseen.
  let attemptRunning = false;

  const setPhase = (next: RealtimePhase) => {
    phase = next;
    options.onPhase?.(next);
  };

  const stopHeartbeat = () => {
    if (heartbeatTimer !== null) clearInterval(heartbeatTimer);
    heartbeatTimer = null;
  };

  const send = (frame: object): boolean => {
    if (!socket || socket.readyState !== socketOpen) return false;
    try {
      socket.send(JSON.stringify(frame));
      return true;
    } catch {
      return false;
    }
  };

  const scheduleRetry = () => {
    if (disposed) return;
    const wait = retryDelayMs(attempts, random());
    attempts += 1;
    setPhase("reconnecting");
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = setTimeout(() => {
      retryTimer = null;
      void open();
    }, wait);
  };

  const attach = (ws: WebSocket) => {
    ws.onopen = () => {
      if (socket !== ws) return;
      attempts = 0;
      setPhase("open");
      stopHeartbeat();
      heartbeatTimer = setInterval(() => send({ type: "HEARTBEAT", cid: nextCid(now()) }), heartbeatMs);
      options.onOpen?.(send);
    };
    ws.onmessage = (event: MessageEvent) => {
      if (socket !== ws) return;
      const frame = parseFrame(event.data);
      if (!frame) return;
      if (frame.type === "HELLO" && typeof frame.serverTimeMs === "number") clockOffsetMs = frame.serverTimeMs - now();
      options.onMessage?.(frame);
    };
    ws.onclose = (event: CloseEvent) => {
      if (socket !== ws) return;
      socket = null;
      stopHeartbeat();
      if (disposed || refusedCloseCodes.has(event.code)) {
        setPhase("closed");
        return;
      }
      scheduleRetry();
    };
    ws.onerror = () => {};
  };

  /** Forgets the current socket, if any, and closes it without hearing from it again. */
  const dropSocket = () => {
    const ws = socket;
    socket = null;
    if (!ws) return;
    ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
    try {
      ws.close();
    } catch {
      // Already closing.
    }
  };

  const open = async () => {
    if (disposed || attemptRunning) return;
    attemptRunning = true;
    setPhase(attempts === 0 ? "connecting" : "reconnecting");
    let ws: WebSocket;
    try {
      ws = await options.connect();
    } catch {
      attemptRunning = false;
      if (!disposed) scheduleRetry();
      return;
    }
    attemptRunning = false;
    if (disposed) {
      ws.close();
      return;
    }
    dropSocket();
    socket = ws;
    attach(ws);
  };

  void open();

  return {
    send,
    phase: () => phase,
    clockOffsetMs: () => clockOffsetMs,
    wake() {
      // An attempt under way, waiting for its ticket or its socket's opening, is already the
      // reconnection a wake asks for.
      if (disposed || phase === "open" || phase === "connecting" || attemptRunning || socket !== null) return;
      if (retryTimer !== null) clearTimeout(retryTimer);
      retryTimer = null;
      attempts = 0;
      void open();
    },
    dispose() {
      disposed = true;
      if (retryTimer !== null) clearTimeout(retryTimer);
      retryTimer = null;
      stopHeartbeat();
      dropSocket();
      setPhase("closed");
    },
  };
}

// This device as Connect registers it.

export const installationIdKey = "tarvello.connect.installationId";

function freshInstallationId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  let tail = "";
  for (let i = 0; i < 10; i++) tail += Math.floor(Math.random() * 36).toString(36);
  return `${Date.now().toString(36)}-${tail}`;
}

/** The installation id kept in local storage; a fresh one per call where storage fails. */
export function installationId(): string {
  try {
    const stored = localStorage.getItem(installationIdKey);
    if (stored !== null && stored.length >= 8) return stored;
    const id = freshInstallationId();
    localStorage.setItem(installationIdKey, id);
    return id;
  } catch {
    return freshInstallationId();
  }
}

export type DevicePlatform = "android" | "ios" | "chromeos" | "windows" | "macos" | "linux";

const platformTests: [RegExp, DevicePlatform][] = [
  [/android/i, "android"],
  [/iphone|ipad|ipod/i, "ios"],
  [/cros/i, "chromeos"],
  [/windows/i, "windows"],
  [/mac os x|macintosh/i, "macos"],
  [/linux|x11/i, "linux"],
];

const platformNames: Record<DevicePlatform, string> = {
  windows: "Windows",
  macos: "macOS",
  linux: "Linux",
  android: "Android",
  ios: "iOS",
  chromeos: "ChromeOS",
};

/** How a device's platform reads in a list ("Linux" for "linux"); an unknown one as sent. */
export function platformName(platform: string): string {
  return Object.hasOwn(platformNames, platform) ? platformNames[platform as DevicePlatform] : platform;
}

/** The platform a user agent names; the first match wins. */
export function platformOf(userAgent: string): DevicePlatform | null {
  return platformTests.find(([test]) => test.test(userAgent))?.[1] ?? null;
}

export interface ConnectDeviceDescriptor {
  installationId: string;
  name: string;
  type: "desktop";
  platform: DevicePlatform | null;
  supportsVolume: true;
}

export function connectDeviceDescriptor(userAgent: string = navigator.userAgent): ConnectDeviceDescriptor {
  const platform = platformOf(userAgent);
  return {
    installationId: installationId(),
    name: `Tarvello on ${platform ? platformNames[platform] : "desktop"}`,
    type: "desktop",
    platform,
    supportsVolume: true,
  };
}
