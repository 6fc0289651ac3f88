// Whether the service can be reached now. The monitor trusts a success for a few seconds,
// probes again after a failure on a back-off schedule, and follows the browser's own
// online and offline events; the player's failure policy asks it before giving up.
import { originUrl } from "./service";

export type ConnectivityListener = (online: boolean) => void;

export interface ConnectivityMonitor {
  isOnline(): boolean;
  check(): Promise<boolean>;
  subscribe(listener: ConnectivityListener): () => void;
  stop(): void;
}

export interface ConnectivityMonitorOptions {
  probe: () => Promise<boolean>;
  retryDelaysMs?: readonly number[];
  freshForMs?: number;
  now?: () => number;
  initiallyOnline?: boolean;
  /** Starts reporting the platform's online flag to the callback; answers the stopper. */
  watchPlatform?: (report: (online: boolean) => void) => () => void;
}

export const defaultRetryDelaysMs: readonly number[] = [3000, 6000, 12000, 24000, 30000];
const emptyScheduleDelayMs = 30_000;

export function createConnectivityMonitor(options: ConnectivityMonitorOptions): ConnectivityMonitor {
  const { probe, retryDelaysMs = defaultRetryDelaysMs, freshForMs = 3000, now = Date.now } = options;
  let online = options.initiallyOnline ?? true;
  let platformOnline = true;
  let lastSuccessAt = 0;
  let inFlight: Promise<boolean> | null = null;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let attempt = 0;
  let stopped = false;
  const listeners = new Set<ConnectivityListener>();

  function setOnline(value: boolean): void {
    if (value) lastSuccessAt = now();
    if (value === online) return;
    online = value;
    for (const listener of [...listeners]) listener(value);
  }

  function cancelRetry(): void {
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
  }

  function scheduleRetry(): void {
    cancelRetry();
    if (stopped || !platformOnline) return;
    const delay = retryDelaysMs.length === 0 ? emptyScheduleDelayMs : retryDelaysMs[Math.min(attempt, retryDelaysMs.length - 1)];
    retryTimer = setTimeout(() => {
      retryTimer = null;
      attempt += 1;
      void check();
    }, delay);
  }

  async function runProbe(): Promise<boolean> {
    // Always settles asynchronously, so the probe in flight is remembered before it is forgotten.
    const result = await Promise.resolve()
      .then(probe)
      .catch(() => false);
    inFlight = null;
    if (stopped) return result;
    const counted = result && platformOnline;
    setOnline(counted);
    if (counted) {
      attempt = 0;
      cancelRetry();
    } else {
      scheduleRetry();
    }
    return counted;
  }

  function check(): Promise<boolean> {
    if (!platformOnline) return Promise.resolve(false);
    if (online && now() - lastSuccessAt < freshForMs) return Promise.resolve(true);
    inFlight ??= runProbe();
    return inFlight;
  }

  function platformReport(value: boolean): void {
    if (!value) {
      platformOnline = false;
      cancelRetry();
      setOnline(false);
      return;
    }
    platformOnline = true;
    attempt = 0;
    lastSuccessAt = 0;
    void check();
  }

  const stopWatching = options.watchPlatform?.(platformReport);

  return {
    isOnline: () => online,
    check,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    stop() {
      stopped = true;
      cancelRetry();
      stopWatching?.();
      listeners.clear();
    },
  };
}

export const healthProbeTimeoutMs = 5000;

/** Any answer of the health path counts: the probe asks whether the service is reachable at all. */
export async function probeHealth(): Promise<boolean> {
  try {
    await fetch(originUrl("/api/v1/health"), {
      cache: "no-store",
      mode: "no-cors",
      signal: AbortSignal.timeout(healthProbeTimeoutMs),
    });
    return true;
  } catch {
    return false;
  }
}

function browserOnline(): boolean {
  return typeof navigator === "undefined" || typeof navigator.onLine !== "boolean" ? true : navigator.onLine;
}

function watchWindow(report: (online: boolean) => void): () => void {
  if (!browserOnline()) report(false);
  const onOnline = () => report(true);
  const onOffline = () => report(false);
  window.addEventListener("online", onOnline);
  window.addEventListener("offline", onOffline);
  return () => {
    window.removeEventListener("online", onOnline);
    window.removeEventListener("offline", onOffline);
  };
}

let pageMonitor: ConnectivityMonitor | null = null;

export function getConnectivityMonitor(): ConnectivityMonitor {
  pageMonitor ??= createConnectivityMonitor({
    probe: probeHealth,
    initiallyOnline: browserOnline(),
    watchPlatform: watchWindow,
  });
  return pageMonitor;
}

/** Playback waiting for the network: `resume` says whether to play again when it returns. */
export interface NetworkHold {
  trackId: string;
  resume: boolean;
}

/** What the monitor reads of the player store. */
export interface ConnectivityPlayerState {
  networkHold: NetworkHold | null;
  nowPlaying: { id: string } | null;
  loadNonce: number;
}

/** What the monitor writes to the player store when held playback may go on. */
export interface ConnectivityPlayerUpdate {
  networkHold?: null;
  error?: null;
  isPlaying?: boolean;
  status?: "loading";
  loadNonce?: number;
}

/** The part of the player store that the monitor drives; the player store passes itself. */
export interface ConnectivityPlayerStore {
  getState(): ConnectivityPlayerState;
  setState(update: ConnectivityPlayerUpdate): void;
}

// The monitor the player's failure policy and its resume ask; set while one is attached.
let playerMonitor: ConnectivityMonitor | null = null;

export function playerConnectivityMonitor(): ConnectivityMonitor | null {
  return playerMonitor;
}

function resumeAfterReconnect(store: ConnectivityPlayerStore): void {
  const { networkHold, nowPlaying, loadNonce } = store.getState();
  if (!networkHold) return;
  if (networkHold.trackId !== nowPlaying?.id) {
    store.setState({ networkHold: null });
    return;
  }
  store.setState({
    networkHold: null,
    error: null,
    isPlaying: networkHold.resume,
    status: "loading",
    loadNonce: loadNonce + 1,
  });
}

/**
 * Makes the monitor the player's and reloads held playback when the connection returns.
 * The returned function detaches it.
 */
export function attachConnectivityMonitor(monitor: ConnectivityMonitor, store: ConnectivityPlayerStore): () => void {
  playerMonitor = monitor;
  const unsubscribe = monitor.subscribe((online) => {
    if (online) resumeAfterReconnect(store);
  });
  return () => {
    unsubscribe();
    if (playerMonitor === monitor) playerMonitor = null;
  };
}

/** The same hook under the name the player store uses. */
export const bindConnectivityMonitor = attachConnectivityMonitor;
