// The websocket at "/ws": handshake, Connect rooms, session rooms and the fault controls.
import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";
import { WebSocket } from "ws";
import { useService } from "./helpers.ts";

const service = useService();
const users = {
  listener: ["listener@tarvello.test", "Listener-Pass-2024"],
  ada: ["ada@tarvello.test", "Ada-Friend-Pass-2024"],
  ben: ["ben@tarvello.test", "Ben-Friend-Pass-2024"],
} as const;
const adaSession = "00000080-0000-4000-8000-000000000001";

async function call(path: string, init: { method?: string; token?: string; body?: unknown } = {}): Promise<Record<string, unknown>> {
  const res = await fetch(service().url + path, {
    method: init.method ?? "POST",
    headers: { "content-type": "application/json", ...(init.token ? { authorization: `Bearer ${init.token}` } : {}) },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  const text = await res.text();
  return text ? (JSON.parse(text) as Record<string, unknown>) : {};
}

async function tokenOf(user: keyof typeof users): Promise<string> {
  const [email, password] = users[user];
  return (await call("/api/v1/auth/login", { body: { email, password } })).accessToken as string;
}

interface Link {
  socket: WebSocket;
  frames: Record<string, unknown>[];
  /** Resolves with the first frame (already arrived or coming) of the type that `match` accepts. */
  next(type: string, match?: (f: Record<string, unknown>) => boolean): Promise<Record<string, unknown>>;
  closed: Promise<{ code: number; reason: string }>;
  send(frame: Record<string, unknown>): void;
}

function link(ticket: string | null, options: { origin?: string; protocols?: readonly string[] } = {}): Link {
  const protocols = options.protocols ?? ["tarvello.v1", `tarvello.ticket.${ticket}`];
  const socket = new WebSocket(service().url.replace("http", "ws") + "/ws", [...protocols], { origin: options.origin ?? "app://localhost" });
  const frames: Record<string, unknown>[] = [];
  const waiters: (() => void)[] = [];
  socket.on("message", (data) => {
    try {
      frames.push(JSON.parse(data.toString()) as Record<string, unknown>);
    } catch {
      frames.push({ unreadable: true });
    }
    for (const w of waiters.splice(0)) w();
  });
  const closed = new Promise<{ code: number; reason: string }>((resolve) => socket.on("close", (code, reason) => resolve({ code, reason: reason.toString() })));
  return {
    socket,
    frames,
    closed,
    send: (frame) => socket.send(JSON.stringify(frame)),
    next(type, match = () => true) {
      return new Promise((resolve, reject) => {
        let seen = 0;
        const look = () => {
          for (; seen < frames.length; seen++) {
            if (frames[seen].type === type && match(frames[seen])) return resolve(frames[seen]);
          }
          if (socket.readyState === socket.CLOSED) return reject(new Error(`closed before ${type}`));
          waiters.push(look);
        };
        closed.then(() => waiters.length && look());
        look();
      });
    },
  };
}

async function ticketFor(user: keyof typeof users): Promise<string> {
  return (await call("/api/v1/jam/ticket", { token: await tokenOf(user) })).ticket as string;
}

async function opened(user: keyof typeof users): Promise<Link> {
  const l = link(await ticketFor(user));
  await l.next("HELLO");
  return l;
}

async function device(user: keyof typeof users, installationId: string, name = "Tarvello on Linux"): Promise<{ link: Link; deviceId: string }> {
  const l = await opened(user);
  l.send({ type: "CONNECT_HELLO", cid: "c1", device: { installationId, name, type: "desktop", platform: "linux", supportsVolume: true } });
  const registered = await l.next("CONNECT_REGISTERED");
  return { link: l, deviceId: registered.deviceId as string };
}

beforeEach(async () => {
  await call("/__test/reset");
});

describe("handshake", () => {
  it("selects tarvello.v1, never echoes the ticket, and greets with the service time and the user", async () => {
    const l = link(await ticketFor("listener"));
    const hello = await l.next("HELLO");
    assert.equal(l.socket.protocol, "tarvello.v1");
    assert.equal(typeof hello.serverTimeMs, "number");
    assert.match(String(hello.userId), /^[0-9a-f-]{36}$/);
    l.socket.close();
  });

  it("refuses a ticket used twice, an unknown one, and one the fault control refuses", async () => {
    const ticket = await ticketFor("listener");
    const first = link(ticket);
    await first.next("HELLO");
    assert.equal((await link(ticket).closed).code, 4401);
    assert.equal((await link("tk_made_up").closed).code, 4401);
    await call("/__test/ws", { body: { action: "refuse-tickets", count: 1, code: 4403 } });
    assert.equal((await link(await ticketFor("listener")).closed).code, 4403);
    await link(await ticketFor("listener")).next("HELLO");
    first.socket.close();
  });

  for (const [name, options] of [
    ["without the ticket protocol", { protocols: ["tarvello.v1"] }],
    ["without the version protocol", { protocols: ["tarvello.ticket.tk_x"] }],
    ["from another origin", { origin: "https://evil.example" }],
  ] as const) {
    it(`refuses the upgrade ${name}`, async () => {
      const l = link(await ticketFor("listener"), options);
      const failed = await new Promise<boolean>((resolve) => {
        l.socket.on("error", () => resolve(true));
        l.socket.on("open", () => resolve(false));
      });
      assert.equal(failed, true);
    });
  }

  it("answers HEARTBEAT with PONG, and withholds it when told", async () => {
    const l = await opened("listener");
    l.send({ type: "HEARTBEAT", cid: "hb1" });
    assert.equal(typeof (await l.next("PONG", (f) => f.cid === "hb1")).serverTimeMs, "number");
    await call("/__test/ws", { body: { action: "withhold-pong", on: true } });
    l.send({ type: "HEARTBEAT", cid: "hb2" });
    l.send({ type: "CONNECT_LIST", cid: "c2" });
    await l.next("CONNECT_DEVICES");
    assert.equal(l.frames.some((f) => f.cid === "hb2"), false);
    l.socket.close();
  });
});

describe("Connect room", () => {
  it("keeps a device id per installation, lists devices to each of the user's devices and relays commands", async () => {
    const a = await device("listener", "install-aaaa");
    const b = await device("listener", "install-bbbb", "Tarvello on Linux (2)");
    assert.notEqual(a.deviceId, b.deviceId);
    const list = await a.link.next("CONNECT_DEVICES", (f) => (f.devices as unknown[]).length === 3);
    const names = (list.devices as { name: string; isOnline: boolean }[]).map((d) => `${d.name}:${d.isOnline}`);
    assert.deepEqual(names.sort(), ["Living room speaker:false", "Tarvello on Linux (2):true", "Tarvello on Linux:true"]);

    a.link.send({ type: "CONNECT_COMMAND", cid: "c9", targetDeviceId: b.deviceId, command: { kind: "pause" } });
    const relayed = await b.link.next("CONNECT_COMMAND");
    assert.deepEqual(relayed, { type: "CONNECT_COMMAND", fromDeviceId: a.deviceId, command: { kind: "pause" } });
    await a.link.next("ACK", (f) => f.cid === "c9");

    a.link.socket.close();
    const again = await device("listener", "install-aaaa");
    assert.equal(again.deviceId, a.deviceId);
    again.link.socket.close();
    b.link.socket.close();
  });

  it("refuses a command for another account's device", async () => {
    const mine = await device("listener", "install-mine");
    const theirs = await device("ada", "install-theirs");
    mine.link.send({ type: "CONNECT_COMMAND", cid: "x1", targetDeviceId: theirs.deviceId, command: { kind: "pause" } });
    assert.equal((await mine.link.next("ERROR", (f) => f.cid === "x1")).code, "forbidden");
    assert.equal(theirs.link.frames.some((f) => f.type === "CONNECT_COMMAND"), false);
    mine.link.socket.close();
    theirs.link.socket.close();
  });

  it("tells a friend's devices of new presence", async () => {
    const listener = await device("listener", "install-list");
    const ada = await tokenOf("ada");
    await call("/api/v1/me/now-playing", {
      token: ada,
      body: { trackId: "trk-03", positionMs: 1000, durationMs: 6000, isPlaying: true, deviceId: null, contextType: "album", contextId: null },
    });
    const notice = await listener.link.next("FRIEND_NOW_PLAYING");
    assert.equal(notice.trackId, "trk-03");
    listener.link.socket.close();
  });
});

describe("session room", () => {
  it("answers JAM_JOIN with the state, applies each command once, and sends events with rising sequences", async () => {
    const ada = await opened("ada");
    const ben = await opened("ben");
    for (const l of [ada, ben]) l.send({ type: "JAM_JOIN", cid: "j", jamSessionId: adaSession, lastAppliedSequence: 0 });
    const state = (await ben.next("JAM_STATE")).state as Record<string, unknown>;
    assert.equal(state.sequence, 7);
    await ada.next("JAM_STATE");

    const pause = { type: "PAUSE", cid: "p1", jamSessionId: adaSession, commandId: "11111111-1111-4111-8111-111111111111", positionMs: 3000 };
    ada.send(pause);
    ada.send({ ...pause, cid: "p2" });
    await ada.next("ACK", (f) => f.cid === "p2");
    const event = await ben.next("JAM_EVENT");
    assert.equal(event.sequence, 8);
    assert.equal(((event.payload as Record<string, unknown>).state as Record<string, unknown>).isPlaying, false);
    assert.equal(ben.frames.filter((f) => f.type === "JAM_EVENT").length, 1);

    // Missed events come back from the sequence a client names.
    ben.send({ type: "SYNC", cid: "s", jamSessionId: adaSession, lastAppliedSequence: 7 });
    await ben.next("JAM_EVENT", (f) => ben.frames.filter((g) => g.type === "JAM_EVENT").length === 2 && f.sequence === 8);
    ada.socket.close();
    ben.socket.close();
  });

  it("refuses a guest's play without control and tells the room of changed permissions", async () => {
    const ada = await tokenOf("ada");
    await call("/api/v1/jam/permissions", { method: "PATCH", token: ada, body: { guestsCanControlPlayback: false } });
    const ben = await opened("ben");
    ben.send({ type: "JAM_JOIN", cid: "j", jamSessionId: adaSession, lastAppliedSequence: 0 });
    await ben.next("JAM_STATE");
    ben.send({ type: "PLAY", cid: "g1", jamSessionId: adaSession, commandId: "22222222-2222-4222-8222-222222222222", positionMs: 0 });
    assert.equal((await ben.next("ERROR", (f) => f.cid === "g1")).code, "forbidden");
    await call("/api/v1/jam/permissions", { method: "PATCH", token: ada, body: { guestsCanControlPlayback: true } });
    const event = await ben.next("JAM_EVENT");
    assert.deepEqual((event.payload as Record<string, unknown>).settings, { guestsCanControlPlayback: true, guestsCanAddToQueue: true });
    ben.socket.close();
  });

  it("closes the room's sockets when the host ends the session", async () => {
    const ben = await opened("ben");
    ben.send({ type: "JAM_JOIN", cid: "j", jamSessionId: adaSession, lastAppliedSequence: 0 });
    await ben.next("JAM_STATE");
    await call("/api/v1/jam/end", { token: await tokenOf("ada") });
    assert.equal((await ben.closed).code, 4403);
  });
});

describe("fault controls", () => {
  it("sends malformed frames, skips a sequence, asks for a resync and revokes, and records every frame", async () => {
    const ada = await opened("ada");
    ada.send({ type: "JAM_JOIN", cid: "j", jamSessionId: adaSession, lastAppliedSequence: 0 });
    await ada.next("JAM_STATE");
    for (const shape of ["not-json", "binary", "array", "no-type", "bad-shape"]) {
      await call("/__test/ws", { body: { action: "malformed", shape } });
    }
    await call("/__test/ws", { body: { action: "skip-sequence" } });
    ada.send({ type: "SEEK", cid: "s1", jamSessionId: adaSession, commandId: "33333333-3333-4333-8333-333333333333", positionMs: 1000 });
    assert.equal((await ada.next("JAM_EVENT")).sequence, 9);
    await call("/__test/ws", { body: { action: "resync", kind: "jam" } });
    await ada.next("JAM_RESYNC_REQUIRED");
    await call("/__test/ws", { body: { action: "revoke", user: "ada@tarvello.test" } });
    await ada.next("SESSION_REVOKED");
    const recorded = (await call("/__test/ws", { method: "GET" })).sockets as { received: { type?: string }[]; sent: unknown[] }[];
    assert.equal(recorded.length, 1);
    assert.deepEqual(recorded[0].received.map((f) => f.type), ["JAM_JOIN", "SEEK"]);
    assert.ok(recorded[0].sent.length >= 10);
    ada.socket.close();
  });

  it("drops a socket without a close frame and closes one with a chosen code", async () => {
    const a = await opened("listener");
    await call("/__test/ws", { body: { action: "drop" } });
    assert.equal((await a.closed).code, 1006);
    const b = await opened("listener");
    await call("/__test/ws", { body: { action: "close", code: 4000 } });
    assert.equal((await b.closed).code, 4000);
  });
});
