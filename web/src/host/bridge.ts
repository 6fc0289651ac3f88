// The page's only door to the desktop host. The host injects `window.__TARVELLO_IPC__`
// at document start; every feature calls commands and listens to host events through
// this module so that the bridge's shape is known in one place. What the host answers or
// sends is unknown until a schema has parsed it, here, where it enters the page.
import type { z } from "zod";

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

/** The rejection of a command whose answer is not of the shape its caller expects. */
export function unexpectedAnswerMessage(cmd: string): string {
  return `The desktop host answered "${cmd}" with something the page does not understand.`;
}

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
 * Calls a host command. Resolves with the host's JSON answer, parsed with `schema` when one
 * is given (an answer of another shape rejects with `unexpectedAnswerMessage`); rejects with
 * the host's rejection value unchanged (a message string, or {code, message} for some
 * commands). Commands whose answers drive logic pass their schema.
 */
export function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
export function invoke<S extends z.ZodTypeAny>(cmd: string, args: Record<string, unknown> | undefined, schema: S): Promise<z.output<S>>;
export function invoke(cmd: string, args?: Record<string, unknown>, schema?: z.ZodTypeAny): Promise<unknown> {
  markFirstCall();
  const ipc = bridge();
  if (!ipc) return Promise.reject(noHostMessage);
  // What the bridge cannot send fails this call instead of throwing at the caller.
  let answer: Promise<unknown>;
  try {
    answer = ipc.invoke(cmd, args);
  } catch (error) {
    return Promise.reject(error);
  }
  if (!schema) return answer;
  return answer.then((value) => {
    const parsed = schema.safeParse(value);
    if (!parsed.success) throw unexpectedAnswerMessage(cmd);
    return parsed.data;
  });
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
 * Listens to a host event. Each payload is parsed with `schema`; one of another shape is
 * dropped. The handler is registered before the host is asked to deliver the event, so
 * nothing sent right after the subscription is missed. Resolves with the remover; rejects
 * (registering nothing) when the host refuses the subscription.
 */
export async function listen<S extends z.ZodTypeAny>(
  event: string,
  schema: S,
  handler: HostEventHandler<z.output<S>>,
): Promise<() => void> {
  markFirstCall();
  const ipc = bridge();
  if (!ipc) throw noHostMessage;
  const off = ipc.on(event, (payload) => {
    const parsed = schema.safeParse(payload);
    if (parsed.success) handler(parsed.data);
  });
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
