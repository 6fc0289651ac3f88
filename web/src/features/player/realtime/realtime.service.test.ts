// The realtime links against the test service's websocket, one case per injected fault.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { binding } from "@/testing/player";
import { slowMachineMs } from "@/testing/timing";
import { startTestService, type TestService } from "../../../../../tests/service/src/server.ts";
import { openServiceSocket } from "../../../../../tests/service/src/socket.ts";
import type { JamBinding } from "../jam/jamBinding";
import { createJamClient, jamHeartbeatMs, type JamClient, type JamPhase } from "../jam/jamClient";
import { createRealtimeConnection, realtimeSubprotocols, type IncomingFrame, type RealtimeConnection } from "./connection";

const realFetch = globalThis.fetch;
const adaSession = "00000080-0000-4000-8000-000000000001";
const users = {
  listener: ["listener@tarvello.test", "Listener-Pass-2024"],
  ada: ["ada@tarvello.test", "Ada-Friend-Pass-2024"],
} as const;
let service: TestService;
const cleanups: (() => void)[] = [];

async function post(path: string, body?: unknown, token?: string): Promise<Record<string, unknown>> {
  const res = await realFetch(service.url + path, {
    method: "POST",
    headers: { "content-type": "application/json", ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return text ? (JSON.parse(text) as Record<string, unknown>) : {};
}

async function opener(user: keyof typeof users): Promise<() => Promise<WebSocket>> {
  const [email, password] = users[user];
  const { accessToken } = await post("/api/v1/auth/login", { email, password });
  return async () => {
    const ticket = await post("/api/v1/jam/ticket", undefined, accessToken as string);
    return openServiceSocket(ticket.url as string, realtimeSubprotocols(ticket.ticket as string)) as unknown as WebSocket;
  };
}

async function sockets(): Promise<{ userId: string; open: boolean; received: { type?: string; lastAppliedSequence?: number }[] }[]> {
  const res = await realFetch(`${service.url}/__test/ws`);
  return ((await res.json()) as { sockets: never[] }).sockets;
}

const fault = (action: Record<string, unknown>) => post("/__test/ws", action);
const until = <T>(check: () => T | Promise<T>) => vi.waitFor(check, { timeout: slowMachineMs, interval: 20 });

function jam(connect: () => Promise<WebSocket>, role: JamBinding["role"] = "host") {
  let bound: JamBinding | null = binding({ sessionId: adaSession, role, sequence: 0, connected: false });
  const phases: JamPhase[] = [];
  const offsets: number[] = [];
  const errors: string[] = [];
  const client: JamClient = createJamClient({
    connect,
    jamSessionId: adaSession,
    role,
    playbackMode: "local",
    now: () => Date.now(),
    random: Math.random,
    handlers: {
      applyJamState: (b) => {
        if (!bound || b.sequence >= bound.sequence) bound = b;
        else bound = { ...bound, connected: b.connected };
      },
      applyJamDisconnected: () => {
        if (bound) bound = { ...bound, connected: false };
      },
      setClockOffset: (ms) => offsets.push(ms),
      reportError: (code) => errors.push(code),
      readBinding: () => bound,
      onPhaseChange: (p) => phases.push(p),
    },
  });
  cleanups.push(() => client.dispose());
  return { client, phases, offsets, errors, bound: () => bound };
}

function connection(connect: () => Promise<WebSocket>, onOpen?: (send: (frame: object) => boolean) => void) {
  const frames: IncomingFrame[] = [];
  const link: RealtimeConnection = createRealtimeConnection({ connect, onOpen, onMessage: (f) => frames.push(f) });
  cleanups.push(() => link.dispose());
  return { link, frames };
}

beforeAll(async () => {
  service = await startTestService({ port: 0 });
});
beforeEach(async () => {
  await post("/__test/reset");
});
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
  vi.useRealTimers();
});
afterAll(async () => {
  await service?.close();
});

describe("the jam link against the service", () => {
  it("comes back after a dropped socket and replays what was sent meanwhile", async () => {
    const ada = jam(await opener("ada"));
    await until(() => expect(ada.bound()).toMatchObject({ connected: true, sequence: 7, isPlaying: true }));
    await fault({ action: "drop", kind: "jam" });
    await until(() => expect(ada.bound()?.connected).toBe(false));
    ada.client.send({ type: "PAUSE", jamSessionId: adaSession, positionMs: 3000 });
    await until(() => expect(ada.bound()).toMatchObject({ connected: true, isPlaying: false, sequence: 8 }));
    const [, second] = await sockets();
    expect(second.received.map((f) => f.type)).toEqual(["JAM_JOIN", "PAUSE", "SYNC", "HEARTBEAT"]);
  });

  it("keeps the offset of the HELLO sample while PONG is withheld", async () => {
    vi.useFakeTimers({ toFake: ["setInterval"] });
    await fault({ action: "skew", ms: 60_000 });
    await fault({ action: "withhold-pong", on: true });
    const ada = jam(await opener("ada"));
    await until(() => expect(ada.offsets).toHaveLength(1));
    vi.advanceTimersByTime(jamHeartbeatMs * 3);
    // The beats, and the ping sent with the greeting.
    await until(async () => expect((await sockets())[0].received.filter((f) => f.type === "HEARTBEAT")).toHaveLength(4));
    expect(ada.offsets).toHaveLength(1);
    expect(Math.abs(ada.offsets[0] - 60_000)).toBeLessThan(5_000);
  });

  it("ignores malformed frames and lives on", async () => {
    const ada = jam(await opener("ada"));
    await until(() => expect(ada.bound()?.connected).toBe(true));
    for (const shape of ["not-json", "binary", "array", "no-type", "bad-shape"]) await fault({ action: "malformed", shape });
    await fault({ action: "resync" });
    await until(async () => expect((await sockets())[0].received.filter((f) => f.type === "SYNC").at(-1)?.lastAppliedSequence).toBe(0));
    expect(ada.phases.at(-1)).toBe("open");
    expect(ada.bound()).toMatchObject({ connected: true, sequence: 7 });
  });

  it("asks for SYNC when a sequence is skipped, and catches up", async () => {
    const ada = jam(await opener("ada"));
    await until(() => expect(ada.bound()?.sequence).toBe(7));
    await fault({ action: "skip-sequence" });
    ada.client.send({ type: "SEEK", jamSessionId: adaSession, positionMs: 1000 });
    await until(async () => expect((await sockets())[0].received.filter((f) => f.type === "SYNC").at(-1)?.lastAppliedSequence).toBe(7));
    await until(() => expect(ada.bound()?.sequence).toBe(9));
  });

  it("stops reconnecting once the session is revoked", async () => {
    const ada = jam(await opener("ada"));
    await until(() => expect(ada.bound()?.connected).toBe(true));
    await fault({ action: "revoke" });
    await until(() => expect(ada.phases.at(-1)).toBe("closed"));
    expect(ada.errors).toEqual(["unauthenticated"]);
    // Longer than the first retry waits: still one socket.
    await new Promise((r) => setTimeout(r, 1000));
    expect(await sockets()).toHaveLength(1);
  });
});

describe("the Connect link against the service", () => {
  const hello = (installationId: string) => (send: (frame: object) => boolean) =>
    send({ type: "CONNECT_HELLO", cid: "c1", device: { installationId, name: "Tarvello on Linux", type: "desktop", platform: "linux", supportsVolume: true } });

  it("is refused a command for another account's device", async () => {
    const listener = connection(await opener("listener"), hello("listener-install"));
    const ada = connection(await opener("ada"), hello("ada-install"));
    const registered = (c: { frames: IncomingFrame[] }) => c.frames.find((f) => f.type === "CONNECT_REGISTERED")?.deviceId as string | undefined;
    await until(() => expect(registered(listener) && registered(ada)).toBeTruthy());
    listener.link.send({ type: "CONNECT_COMMAND", cid: "x1", targetDeviceId: registered(ada), command: { kind: "pause" } });
    await until(() => expect(listener.frames.find((f) => f.type === "ERROR")).toMatchObject({ code: "forbidden", cid: "x1" }));
    expect(ada.frames.some((f) => f.type === "CONNECT_COMMAND")).toBe(false);
  });

  it("ends on a refused ticket and opens again when woken", async () => {
    await fault({ action: "refuse-tickets", count: 1, code: 4403 });
    const { link } = connection(await opener("listener"));
    await until(() => expect(link.phase()).toBe("closed"));
    link.wake();
    await until(() => expect(link.phase()).toBe("open"));
  });

  it("reconnects after a dropped socket and a delayed handshake", async () => {
    const { link, frames } = connection(await opener("listener"));
    await until(() => expect(link.phase()).toBe("open"));
    await fault({ action: "delay-handshake", ms: 300 });
    await fault({ action: "drop" });
    await until(() => expect(frames.filter((f) => f.type === "HELLO")).toHaveLength(2));
    expect(link.phase()).toBe("open");
  });
});
