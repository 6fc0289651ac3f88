import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeSocketOpener, type FakeSocket } from "@/testing/fakeSocket";
import { binding } from "@/testing/player";
import type { JamBinding } from "./jamBinding";
import { createJamClient, jamHeartbeatMs, jamRetryDelayMs, type JamClientHandlers, type JamPhase } from "./jamClient";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** How far the test has stepped the page's wall clock; the monotonic clock never steps. */
let wallStepMs = 0;
beforeEach(() => {
  wallStepMs = 0;
});

function setup(options: { role?: JamBinding["role"]; connect?: () => Promise<WebSocket>; random?: number } = {}) {
  const opener = fakeSocketOpener();
  let bound: JamBinding | null = binding({ sequence: 0, connected: false });
  const applied: JamBinding[] = [];
  const phases: JamPhase[] = [];
  const errors: [string, number | null][] = [];
  const offsets: number[] = [];
  const dropped: [string, boolean][] = [];
  const handlers: JamClientHandlers = {
    applyJamState: (b) => {
      applied.push(b);
      bound = b;
    },
    applyJamDisconnected: () => {
      if (bound) bound = { ...bound, connected: false };
    },
    setClockOffset: (ms) => offsets.push(ms),
    reportError: (code, after) => errors.push([code, after]),
    readBinding: () => bound,
    onPhaseChange: (p) => phases.push(p),
  };
  // Distinct draws, so that ids made in the same millisecond differ as they do in the page.
  let draw = 0;
  const client = createJamClient({
    connect: options.connect ?? opener.connect,
    jamSessionId: "s1",
    role: options.role ?? "guest",
    playbackMode: "local",
    now: () => Date.now() + wallStepMs,
    monotonicNow: () => Date.now(),
    random: () => options.random ?? (draw++ % 997) / 997,
    handlers,
    log: (_event, type, details) => dropped.push([type, details.queuedForReplay]),
  });
  const open = async (): Promise<FakeSocket> => {
    await vi.advanceTimersByTimeAsync(0);
    return opener.last().open();
  };
  return { opener, client, applied, phases, errors, offsets, dropped, open, bound: () => bound };
}

const state = (sequence: number, extra: Record<string, unknown> = {}) => ({
  type: "JAM_STATE",
  state: { jamSessionId: "s1", sequence, currentTrackId: "trk-02", queue: ["trk-01", "trk-02", 7], queueIndex: 1, isPlaying: true, positionMs: 1500, serverTimeMs: 1000, guestsCanControlPlayback: false, ...extra },
});
const event = (sequence: number, payload: Record<string, unknown> = { state: { isPlaying: false, positionMsAtAnchor: 4000, anchorServerTimeMs: 2000 } }) => ({ type: "JAM_EVENT", sequence, payload });

describe("joining and the session's state", () => {
  it("sends JAM_JOIN first, SYNC and a heartbeat after HELLO, and turns JAM_STATE into a connected binding", async () => {
    const { open, applied, offsets } = setup();
    const socket = await open();
    socket.receive({ type: "HELLO", serverTimeMs: Date.now() + 500 });
    expect(socket.frames).toMatchObject([
      { type: "JAM_JOIN", jamSessionId: "s1", lastAppliedSequence: 0 },
      { type: "SYNC", jamSessionId: "s1", lastAppliedSequence: 0 },
      { type: "HEARTBEAT" },
    ]);
    expect(socket.frames[0].cid).toMatch(/^c[0-9a-z]+$/);
    expect(offsets).toEqual([500]);
    socket.receive(state(7));
    expect(applied.at(-1)).toMatchObject({ sequence: 7, connected: true, trackId: "trk-02", queue: ["trk-01", "trk-02"], queueIndex: 1, canControlPlayback: false, positionMsAtAnchor: 1500, anchorServerTimeMs: 1000 });
  });

  it("grants a host control whatever the guests may do", async () => {
    const { open, applied } = setup({ role: "host" });
    (await open()).receive(state(1));
    expect(applied[0]).toMatchObject({ canControlPlayback: true, canAddToQueue: true });
  });

  it.each([
    ["two above: a gap, SYNC from the last applied, nothing applied", 9, ["SYNC"], 0],
    ["the next one: applied", 8, [], 1],
    ["equal to the last applied: still passed on", 7, [], 1],
    ["older: passed on, the store keeps its binding", 5, [], 1],
  ])("an event %s", async (_name, sequence, sent, appliedCount) => {
    const { open, applied } = setup();
    const socket = await open();
    socket.receive(state(7));
    const before = socket.sent.length;
    socket.receive(event(sequence));
    expect(socket.types().slice(before)).toEqual(sent);
    if (sent.length) expect(socket.frames.at(-1)).toMatchObject({ lastAppliedSequence: 7 });
    expect(applied.length - 1).toBe(appliedCount);
  });

  it("applies a permission event to the binding alone", async () => {
    const { open, applied } = setup();
    const socket = await open();
    socket.receive(state(3));
    socket.receive(event(4, { settings: { guestsCanControlPlayback: true, guestsCanAddToQueue: false }, state: { isPlaying: false } }));
    expect(applied.at(-1)).toMatchObject({ canControlPlayback: true, canAddToQueue: false, isPlaying: true, sequence: 4 });
  });

  it("starts over from 0 after JAM_RESYNC_REQUIRED, then takes the sequence from JAM_STATE", async () => {
    const { open } = setup();
    const socket = await open();
    socket.receive(state(7));
    socket.receive({ type: "JAM_RESYNC_REQUIRED" });
    expect(socket.frames.at(-1)).toMatchObject({ type: "SYNC", lastAppliedSequence: 0 });
    socket.receive(state(12));
    socket.receive(event(14));
    expect(socket.frames.at(-1)).toMatchObject({ type: "SYNC", lastAppliedSequence: 12 });
  });
});

describe("commands and the replay buffer", () => {
  it("keeps commands written while closed and replays them after JAM_JOIN with their first cid and command id", async () => {
    const { client, open, dropped, opener } = setup();
    client.send({ type: "PLAY", positionMs: 0, commandId: "keep-me" });
    client.send({ type: "SYNC", jamSessionId: "s1", lastAppliedSequence: 0 });
    expect(dropped).toEqual([
      ["PLAY", true],
      ["SYNC", false],
    ]);
    const socket = await open();
    expect(socket.types()).toEqual(["JAM_JOIN", "PLAY"]);
    expect(socket.frames[1].commandId).toBe("keep-me");
    const firstCid = socket.frames[1].cid;
    socket.serverClose(1006);
    await vi.advanceTimersByTimeAsync(jamRetryDelayMs(1, 0.9999));
    const next = opener.last().open();
    expect(next.types()).toEqual(["JAM_JOIN", "PLAY"]);
    expect(next.frames[1]).toMatchObject({ cid: firstCid, commandId: "keep-me" });
  });

  it("evicts the oldest of 33 unacknowledged commands, and ACK and ERROR with a cid remove one", async () => {
    const { client, open, opener } = setup();
    const socket = await open();
    for (let i = 0; i < 33; i++) client.send({ type: "SEEK", positionMs: i * 1000 });
    const seeks = socket.frames.filter((f) => f.type === "SEEK");
    socket.receive({ type: "ACK", cid: seeks[1].cid });
    socket.receive({ type: "ERROR", code: "conflict", cid: seeks[2].cid });
    socket.receive({ type: "ERROR", code: "conflict" });
    socket.serverClose(1006);
    await vi.advanceTimersByTimeAsync(jamRetryDelayMs(1, 0.9999));
    const next = opener.last().open();
    const replayed = next.frames.filter((f) => f.type === "SEEK").map((f) => f.positionMs);
    expect(replayed).toEqual(Array.from({ length: 33 }, (_, i) => i * 1000).filter((ms) => ms > 2000));
    expect(next.frames[1].cid).toBe(seeks[3].cid);
  });

  it("gives a replayable command a fresh command id when it has none, and others only a cid", async () => {
    const { client, open } = setup();
    const socket = await open();
    client.send({ type: "PAUSE", positionMs: 10 });
    expect(socket.frames.at(-1)!.commandId).toMatch(/^[0-9a-f-]{36}$/);
    client.send({ type: "SYNC", jamSessionId: "s1", lastAppliedSequence: 0 });
    expect(socket.frames.at(-1)!.commandId).toBeUndefined();
  });

  it.each([
    [{ code: "rate_limited", retryAfterSeconds: 12 }, ["rate_limited", 12]],
    [{ code: "rate_limited" }, ["rate_limited", null]],
    [{ code: "forbidden" }, ["forbidden", null]],
    [{ code: "unauthenticated" }, ["unauthenticated", null]],
    [{ code: "conflict" }, null],
  ])("reports ERROR %o as %o", async (frame, reported) => {
    const { open, errors } = setup();
    (await open()).receive({ type: "ERROR", cid: "x", ...frame });
    expect(errors).toEqual(reported ? [reported] : []);
  });
});

describe("reconnection", () => {
  it("waits 500, 1000, 2000, 4000, 8000 and then 15000 ms plus under 250, and an open resets the waits", async () => {
    let fail = true;
    const opener = fakeSocketOpener();
    const connect = vi.fn(() => (fail ? Promise.reject(new Error("Connection lost.")) : opener.connect()));
    const { phases } = setup({ connect, random: 0.999 });
    await vi.advanceTimersByTimeAsync(0);
    for (const wait of [500, 1000, 2000, 4000, 8000, 15000, 15000]) {
      const calls = connect.mock.calls.length;
      await vi.advanceTimersByTimeAsync(wait + 248);
      expect(connect).toHaveBeenCalledTimes(calls);
      await vi.advanceTimersByTimeAsync(1);
      expect(connect).toHaveBeenCalledTimes(calls + 1);
    }
    fail = false;
    await vi.advanceTimersByTimeAsync(15_249);
    opener.last().open().serverClose(1006);
    const calls = connect.mock.calls.length;
    await vi.advanceTimersByTimeAsync(749);
    expect(connect).toHaveBeenCalledTimes(calls + 1);
    expect(phases[0]).toBe("connecting");
    expect(phases).toContain("open");
  });

  it("stops for good after SESSION_REVOKED", async () => {
    const { open, opener, errors, phases, bound } = setup();
    const socket = await open();
    socket.receive(state(2));
    socket.receive({ type: "SESSION_REVOKED" });
    expect(errors).toEqual([["unauthenticated", null]]);
    expect(phases.at(-1)).toBe("closed");
    expect(bound()?.connected).toBe(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(opener.sockets).toHaveLength(1);
  });

  it("closes the socket that a pending connect yields after dispose", async () => {
    let release: (s: WebSocket) => void = () => {};
    const opener = fakeSocketOpener();
    const { client, phases } = setup({ connect: () => new Promise((r) => (release = r)) });
    client.dispose();
    release(await opener.connect());
    await vi.advanceTimersByTimeAsync(0);
    expect(opener.last().closedWith).toBe(1000);
    expect(phases.at(-1)).toBe("closed");
  });

  it("stays down after suspend until forceReconnect", async () => {
    const { client, open, opener, phases } = setup();
    await open();
    client.suspend();
    expect(phases.at(-1)).toBe("reconnecting");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(opener.sockets).toHaveLength(1);
    client.forceReconnect();
    await vi.advanceTimersByTimeAsync(0);
    expect(opener.sockets).toHaveLength(2);
  });
});

describe("clock samples", () => {
  it("takes a sample from each answered heartbeat and forgets pings unanswered for two beats", async () => {
    const { open, offsets } = setup();
    const socket = await open();
    await vi.advanceTimersByTimeAsync(jamHeartbeatMs);
    const first = socket.frames.at(-1)!;
    expect(first).toEqual({ type: "HEARTBEAT", cid: expect.stringMatching(/^hb[0-9a-z]+$/) });
    // Three beats pass unanswered: the first one is forgotten, so its late answer gives no sample.
    await vi.advanceTimersByTimeAsync(3 * jamHeartbeatMs);
    socket.receive({ type: "PONG", cid: first.cid, serverTimeMs: Date.now() });
    expect(offsets).toEqual([]);
    const latest = socket.frames.at(-1)!;
    socket.receive({ type: "PONG", cid: latest.cid, serverTimeMs: Date.now() + 10_000 });
    expect(offsets).toHaveLength(1);
    expect(offsets[0]).toBeCloseTo(10_000, -2);
  });

  // The service is 500 ms ahead; the page, busy starting up, reads its greeting 3.2 s late.
  it("takes a greeting read late for the offset only until a heartbeat's answer measures it", async () => {
    const { open, offsets } = setup();
    const socket = await open();
    socket.receive({ type: "HELLO", serverTimeMs: Date.now() + 500 - 3200 });
    expect(offsets).toEqual([-2700]);
    const ping = socket.frames.at(-1)!;
    expect(ping).toEqual({ type: "HEARTBEAT", cid: expect.stringMatching(/^hb/) });
    await vi.advanceTimersByTimeAsync(40);
    socket.receive({ type: "PONG", cid: ping.cid, serverTimeMs: Date.now() - 20 + 500 });
    expect(offsets.at(-1)).toBe(500);
    // Later answers join the measured samples; the greeting is none of them.
    await vi.advanceTimersByTimeAsync(jamHeartbeatMs);
    socket.receive({ type: "PONG", cid: socket.frames.at(-1)!.cid, serverTimeMs: Date.now() + 500 });
    expect(offsets.at(-1)).toBe(500);
  });
});

// The guest's wall clock steps (set by hand, an NTP correction, a wake from sleep) while the
// service's clock runs on: the service is 500 ms ahead of the wall clock before the step.
describe("a step of the wall clock", () => {
  async function inStep() {
    const setup_ = setup();
    const socket = await setup_.open();
    socket.receive({ type: "HELLO", serverTimeMs: Date.now() + 500 });
    for (let beat = 0; beat < 4; beat++) {
      await vi.advanceTimersByTimeAsync(jamHeartbeatMs);
      socket.receive({ type: "PONG", cid: socket.frames.at(-1)!.cid, serverTimeMs: Date.now() + 500 });
    }
    expect(setup_.offsets.at(-1)).toBe(500);
    return { ...setup_, socket, answer: () => socket.receive({ type: "PONG", cid: socket.frames.at(-1)!.cid, serverTimeMs: Date.now() + 500 }) };
  }

  // The samples before the step, moved by it, still measure the service's time: a first answer
  // after it that the page read late (its one-way delay taken for half a round trip) is one
  // sample among them, not the offset.
  it.each([
    { name: "20 s ahead", stepMs: 20_000 },
    { name: "20 s back", stepMs: -20_000 },
  ])("$name: the offset moves by the step, and the next answer joins the samples before it", async ({ stepMs }) => {
    const { offsets, socket } = await inStep();
    wallStepMs = stepMs;
    await vi.advanceTimersByTimeAsync(jamHeartbeatMs);
    const ping = socket.frames.at(-1)!;
    await vi.advanceTimersByTimeAsync(2330);
    socket.receive({ type: "PONG", cid: ping.cid, serverTimeMs: Date.now() - 2330 + 500 });
    expect(offsets.at(-1)).toBe(500 - stepMs);
  });

  it.each([
    { name: "20 s ahead", stepMs: 20_000, noticed: true },
    { name: "20 s back", stepMs: -20_000, noticed: true },
    { name: "by 300 ms, a correction the samples follow", stepMs: 300, noticed: false },
  ])("$name: looked for, it moves the offset at once and asks the service's time again: $noticed", async ({ stepMs, noticed }) => {
    const { client, offsets, socket, answer } = await inStep();
    const sent = socket.frames.length;
    const told = offsets.length;
    wallStepMs = stepMs;
    client.checkClock();
    if (!noticed) {
      expect([socket.frames.length, offsets.length]).toEqual([sent, told]);
      return;
    }
    expect(offsets.slice(told)).toEqual([500 - stepMs]);
    expect(socket.frames.slice(sent)).toEqual([{ type: "HEARTBEAT", cid: expect.stringMatching(/^hb/) }]);
    // The service answers by its own clock, which never stepped.
    answer();
    expect(offsets.at(-1)).toBe(500 - stepMs);
    client.checkClock();
    expect(socket.frames.length).toBe(sent + 1);
  });

  it("takes a ping sent before the step and answered after it as a sample of the service's time", async () => {
    const { offsets, socket } = await inStep();
    await vi.advanceTimersByTimeAsync(jamHeartbeatMs);
    const ping = socket.frames.at(-1)!;
    const told = offsets.length;
    wallStepMs = 20_000;
    socket.receive({ type: "PONG", cid: ping.cid, serverTimeMs: Date.now() + 500 });
    expect(offsets.slice(told)).toEqual([-19_500, -19_500]);
  });
});
