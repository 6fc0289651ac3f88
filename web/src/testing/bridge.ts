// A stand-in for the desktop host's bridge, for page tests. It answers commands from a
// table, records every call in order and fires host events on demand. The same installer
// runs in jsdom (createFakeBridge) and, as an init script, in a real browser
// (fakeBridgeInitScript), so both kinds of test see the same bridge.

export type FakeCommandHandler = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeBridgeCall {
  cmd: string;
  args: Record<string, unknown> | undefined;
}

export interface FakeBridge {
  readonly calls: FakeBridgeCall[];
  /** Commands the page called that the table does not answer; the test setup fails a test that leaves any. */
  readonly unhandled: string[];
  /** Delivers a host event to every listener registered for it, as the host does. */
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

/** A command's fixed outcome, for tables that must cross into a browser page as JSON. */
export type FakeReply = { value: unknown } | { error: unknown };

declare global {
  interface Window {
    __TARVELLO_TEST_BRIDGE__?: FakeBridge;
  }
}

// Serialised with toString() for the browser: it must not use anything from outside
// its own body.
function installBridge(target: Window, handlers: Record<string, FakeCommandHandler>): FakeBridge {
  const calls: FakeBridgeCall[] = [];
  const unhandled: string[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const table: Record<string, FakeCommandHandler> = {
    "plugin:event|listen": () => null,
    "plugin:event|unlisten": () => null,
    ...handlers,
  };
  const ipc = Object.freeze({
    invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
      calls.push({ cmd, args });
      const handler = table[cmd];
      if (!handler) {
        unhandled.push(cmd);
        return Promise.reject("Unknown command: " + cmd);
      }
      // Answer asynchronously even for synchronous handlers, as a real host does.
      return Promise.resolve().then(() => handler(args));
    },
    on(event: string, handler: (payload: unknown) => void): () => void {
      const set = listeners.get(event) ?? new Set();
      // Wrap so that one handler registered twice counts (and is removed) twice.
      const entry = (payload: unknown) => handler(payload);
      set.add(entry);
      listeners.set(event, set);
      return () => {
        set.delete(entry);
      };
    },
  });
  Object.defineProperty(target, "__TARVELLO_IPC__", { value: ipc, writable: false, configurable: true });
  const fake: FakeBridge = {
    calls,
    unhandled,
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },
    uninstall() {
      Reflect.deleteProperty(target, "__TARVELLO_IPC__");
      Reflect.deleteProperty(target, "__TARVELLO_TEST_BRIDGE__");
    },
  };
  Object.defineProperty(target, "__TARVELLO_TEST_BRIDGE__", { value: fake, writable: false, configurable: true });
  return fake;
}

/**
 * Installs the fake bridge on the jsdom window. A handler that throws rejects the call with
 * what it threw. A command without a handler rejects too, and fails the test (see setup.ts):
 * a test that means the host to refuse a command says so with a handler that throws.
 */
export function createFakeBridge(handlers: Record<string, FakeCommandHandler> = {}): FakeBridge {
  return installBridge(window, handlers);
}

/**
 * Source of an init script that installs the fake bridge in a browser page before any of
 * the page's own scripts run. The bridge is reachable there as window.__TARVELLO_TEST_BRIDGE__.
 */
export function fakeBridgeInitScript(replies: Record<string, FakeReply>): string {
  return `(() => {
  const replies = ${JSON.stringify(replies)};
  const handlers = {};
  for (const [cmd, reply] of Object.entries(replies)) {
    handlers[cmd] = () => {
      if ("error" in reply) throw reply.error;
      return reply.value;
    };
  }
  (${installBridge.toString()})(window, handlers);
})();`;
}
