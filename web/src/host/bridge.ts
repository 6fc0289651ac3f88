// The page's only door to the desktop host. The host injects `window.__TARVELLO_IPC__`
// at document start; every feature calls commands and listens to host events through
// this module so that the bridge's shape is known in one place.

export type HostEventHandler<T> = (payload: T) => void;

export interface TarvelloIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  on(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __TARVELLO_IPC__?: TarvelloIpc;
    /** Wall-clock time (ms since the epoch) of the page's first host call; read by the start-up benchmark. */
    __tarvelloStartupMark?: number;
  }
}

export const noHostMessage = "The Tarvello desktop host is not available.";

function bridge(): TarvelloIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__TARVELLO_IPC__;
}

// Marks when the page first became able to talk to its host. It is set also without a
// host, so that a browser showing the page marks the same moment.
function markFirstCall(): void {
  if (typeof window !== "undefined") window.__tarvelloStartupMark ??= Date.now();
}

export function isDesktopHost(): boolean {
  return bridge() !== undefined;
}

/**
 * Calls a host command. Resolves with the host's JSON answer; rejects with the host's
 * rejection value unchanged (a message string, or {code, message} for some commands).
 * The answer's type is the caller's claim: commands whose answers drive logic should
 * parse them.
 */
export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  markFirstCall();
  const ipc = bridge();
  if (!ipc) return Promise.reject(noHostMessage);
  // What the bridge cannot send fails this call instead of throwing at the caller.
  try {
    return ipc.invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

// The host keeps one subscription per event name, so it is told to stop only when the
// page's last listener for that name goes away; removing one listener must not silence
// the others. Counts belong to the bridge object they were made with.
const listenerCounts = new WeakMap<TarvelloIpc, Map<string, number>>();

function countsOf(ipc: TarvelloIpc): Map<string, number> {
  let counts = listenerCounts.get(ipc);
  if (!counts) {
    counts = new Map();
    listenerCounts.set(ipc, counts);
  }
  return counts;
}

function addListener(ipc: TarvelloIpc, event: string): void {
  const counts = countsOf(ipc);
  counts.set(event, (counts.get(event) ?? 0) + 1);
}

/** Drops one listener of the event; true when it was the last one. */
function dropListener(ipc: TarvelloIpc, event: string): boolean {
  const counts = countsOf(ipc);
  const remaining = (counts.get(event) ?? 1) - 1;
  if (remaining > 0) counts.set(event, remaining);
  else counts.delete(event);
  return remaining <= 0;
}

/**
 * Listens to a host event. The handler is registered before the host is asked to deliver
 * the event, so nothing sent right after the subscription is missed. Resolves with the
 * remover; rejects (registering nothing) when the host refuses the subscription.
 */
export async function listen<T = unknown>(event: string, handler: HostEventHandler<T>): Promise<() => void> {
  markFirstCall();
  const ipc = bridge();
  if (!ipc) throw noHostMessage;
  const off = ipc.on(event, (payload) => handler(payload as T));
  addListener(ipc, event);
  try {
    await ipc.invoke("plugin:event|listen", { event });
  } catch (error) {
    off();
    dropListener(ipc, event);
    throw error;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    off();
    if (dropListener(ipc, event)) ipc.invoke("plugin:event|unlisten", { event }).catch(() => undefined);
  };
}
