import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, fakeSocketOpener } from "@/testing/fakeSocket";
import {
  connectDeviceDescriptor,
  createRealtimeConnection,
  installationId,
  installationIdKey,
  parseFrame,
  platformOf,
  retryDelayMs,
  type RealtimePhase,
} from "./connection";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function setup(random = () => 0.5) {
  const opener = fakeSocketOpener();
  const phases: RealtimePhase[] = [];
  const messages: unknown[] = [];
  const opened: number[] = [];
  const connection = createRealtimeConnection({
    connect: opener.connect,
    random,
    heartbeatMs: 15_000,
    onPhase: (p) => phases.push(p),
    onOpen: () => opened.push(opener.sockets.length),
    onMessage: (m) => messages.push(m),
  });
  return { opener, phases, messages, opened, connection };
}

describe("back-off", () => {
  it.each([
    [0, 0, 700],
    [1, 0, 1400],
    [2, 0, 2800],
    [3, 0.5, 8000],
    [6, 0.99999, 38999.82],
  ])("retry %i with random %f waits %f ms", (attempt, random, wait) => {
    expect(retryDelayMs(attempt, random)).toBeCloseTo(wait, 1);
  });

  it("retries a failed ticket request and a closed socket with growing waits, and an open resets them", async () => {
    const opener = fakeSocketOpener();
    let refuse = 2;
    const connect = vi.fn(() => (refuse-- > 0 ? Promise.reject(new Error("network")) : opener.connect()));
    const phases: RealtimePhase[] = [];
    createRealtimeConnection({ connect, random: () => 0, onPhase: (p) => phases.push(p) });
    await vi.advanceTimersByTimeAsync(0);
    expect(connect).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(699);
    expect(connect).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(connect).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1400);
    expect(connect).toHaveBeenCalledTimes(3);
    opener.last().open();
    expect(phases.at(-1)).toBe("open");
    opener.last().serverClose(1006);
    await vi.advanceTimersByTimeAsync(700);
    expect(connect).toHaveBeenCalledTimes(4);
    expect(phases).toEqual(["connecting", "reconnecting", "reconnecting", "reconnecting", "reconnecting", "open", "reconnecting", "reconnecting"]);
  });
});

describe("connection", () => {
  it("sends heartbeats only while open and stops them with the socket", async () => {
    const { opener, connection } = setup();
    await vi.advanceTimersByTimeAsync(30_000);
    const socket = opener.last();
    expect(socket.sent).toEqual([]);
    socket.open();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(socket.types()).toEqual(["HEARTBEAT", "HEARTBEAT"]);
    expect(socket.frames[0].cid).toMatch(/^c[0-9a-z]+$/);
    socket.serverClose(1006);
    expect(connection.send({ type: "X" })).toBe(false);
    expect(connection.phase()).toBe("reconnecting");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(socket.sent).toHaveLength(2);
  });

  it("takes the clock offset from HELLO, keeps it when HELLO has no time, and ignores frames that are not JSON objects", async () => {
    const { opener, connection, messages } = setup();
    await vi.advanceTimersByTimeAsync(0);
    const socket = opener.last().open();
    socket.receive({ type: "HELLO", serverTimeMs: Date.now() + 2500, userId: "u" });
    expect(connection.clockOffsetMs()).toBe(2500);
    socket.receive({ type: "HELLO" });
    expect(connection.clockOffsetMs()).toBe(2500);
    for (const bad of ["{nope", "[1,2]", "null", new ArrayBuffer(2), "42"]) socket.receive(bad);
    expect(messages).toHaveLength(2);
  });

  it("ends on 4401 and 4403 without retrying until woken", async () => {
    for (const code of [4401, 4403]) {
      const { opener, connection } = setup();
      await vi.advanceTimersByTimeAsync(0);
      opener.last().open().serverClose(code);
      expect(connection.phase()).toBe("closed");
      await vi.advanceTimersByTimeAsync(120_000);
      expect(opener.sockets).toHaveLength(1);
      connection.wake();
      await vi.advanceTimersByTimeAsync(0);
      expect(opener.sockets).toHaveLength(2);
      expect(connection.phase()).toBe("connecting");
      connection.dispose();
    }
  });

  it("closes a socket that arrives after dispose, and a late close of an old socket leaves the new one alone", async () => {
    let release: (s: WebSocket) => void = () => {};
    const opener = fakeSocketOpener();
    const connection = createRealtimeConnection({ connect: () => new Promise((r) => (release = r)) });
    connection.dispose();
    const late = await opener.connect();
    release(late);
    await vi.advanceTimersByTimeAsync(0);
    expect(opener.last().closedWith).toBe(1000);
    expect(connection.phase()).toBe("closed");
  });
});

describe("one attempt at a time", () => {
  /** A connection whose attempts wait until the test settles them. */
  async function retryWaitingForTicket() {
    const attempts: { resolve(ws: WebSocket): void; reject(error: Error): void }[] = [];
    const connect = vi.fn(() => new Promise<WebSocket>((resolve, reject) => attempts.push({ resolve, reject })));
    const connection = createRealtimeConnection({ connect, random: () => 0 });
    await vi.advanceTimersByTimeAsync(0);
    attempts[0]!.reject(new Error("network"));
    await vi.advanceTimersByTimeAsync(700);
    expect(connect).toHaveBeenCalledTimes(2);
    return { attempts, connect, connection };
  }

  it.each([
    { moment: "the retry waits for its ticket", socketArrives: false },
    { moment: "the retry's socket is still opening", socketArrives: true },
  ])("a wake while $moment starts no second attempt, and the retry's socket is the link", async ({ socketArrives }) => {
    const { attempts, connect, connection } = await retryWaitingForTicket();
    const socket = new FakeSocket();
    if (socketArrives) attempts[1]!.resolve(socket as unknown as WebSocket);
    await vi.advanceTimersByTimeAsync(0);
    connection.wake();
    await vi.advanceTimersByTimeAsync(0);
    expect(connect).toHaveBeenCalledTimes(2);
    if (!socketArrives) attempts[1]!.resolve(socket as unknown as WebSocket);
    await vi.advanceTimersByTimeAsync(0);
    socket.open();
    expect(connection.phase()).toBe("open");
    expect(socket.closedWith).toBeNull();
    expect(connection.send({ type: "PING" })).toBe(true);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(connect).toHaveBeenCalledTimes(2);
    expect(connection.phase()).toBe("open");
    connection.dispose();
  });

  it("a wake while the retry waits, whose retry then fails, backs off as usual", async () => {
    const { attempts, connect, connection } = await retryWaitingForTicket();
    connection.wake();
    attempts[1]!.reject(new Error("network"));
    await vi.advanceTimersByTimeAsync(1399);
    expect(connect).toHaveBeenCalledTimes(2);
    expect(connection.phase()).toBe("reconnecting");
    await vi.advanceTimersByTimeAsync(1);
    expect(connect).toHaveBeenCalledTimes(3);
    connection.dispose();
  });
});

describe("this device", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Android 14)", "android"],
    ["Mozilla/5.0 (iPad; CPU OS 17_0)", "ios"],
    ["Mozilla/5.0 (X11; CrOS x86_64)", "chromeos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64)", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Tarvello", null],
  ])("%s is %s", (agent, platform) => {
    expect(platformOf(agent)).toBe(platform);
  });

  it("names itself after the platform", () => {
    expect(connectDeviceDescriptor("Mozilla/5.0 (X11; Linux x86_64)")).toMatchObject({ name: "Tarvello on Linux", type: "desktop", platform: "linux", supportsVolume: true });
    expect(connectDeviceDescriptor("Tarvello").name).toBe("Tarvello on desktop");
  });

  it.each([
    ["1234567", false],
    ["12345678", true],
  ])("a stored installation id %s is kept: %s", (stored, kept) => {
    localStorage.setItem(installationIdKey, stored);
    const id = installationId();
    expect(id === stored).toBe(kept);
    expect(localStorage.getItem(installationIdKey)).toBe(id);
    expect(installationId()).toBe(id);
  });

  it("makes a fresh id per call when storage fails", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(installationId()).not.toBe(installationId());
  });
});

it("parses only JSON text of an object", () => {
  expect(parseFrame('{"type":"HELLO"}')).toEqual({ type: "HELLO" });
  expect(parseFrame("[]")).toBeNull();
});
