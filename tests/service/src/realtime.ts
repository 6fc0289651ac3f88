// The service's websocket at "/ws": ticketed sockets, the Connect room of each user and the
// rooms of shared listening sessions, with fault injection for the client's tests.
import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";
import { isAllowedOrigin } from "./http.ts";
import { jamPositionAt, type ConnectDeviceRecord, type Jam, type World } from "./world.ts";

export const subprotocol = "tarvello.v1";
const ticketPrefix = "tarvello.ticket.";
const replayableTypes = new Set(["PLAY", "PAUSE", "SEEK", "SKIP", "QUEUE_ADD", "SESSION_SYNC", "SKIP_VOTE"]);
/** How many jam events a room keeps for "SYNC" from a sequence. */
const eventLogSize = 200;
const maxRecordedFrames = 500;

export type MalformedKind = "not-json" | "binary" | "array" | "no-type" | "bad-shape";

/** Faults the tests set through /__test/ws; `reset` clears them. */
export interface RealtimeFaults {
  /** Tickets the service refuses from now on (the socket opens, then closes with `refuseCode`). */
  refuseTickets: number;
  refuseCode: number;
  /** Milliseconds before an upgrade is answered. */
  handshakeDelayMs: number;
  /** Milliseconds before a "PONG" goes out; null answers at once. */
  pongDelayMs: number | null;
  /** No "PONG" at all. */
  withholdPong: boolean;
  /** Added to every "serverTimeMs" the service sends. */
  clockSkewMs: number;
  /** The next jam event's sequence jumps by one more (a gap the client must notice). */
  skipSequence: boolean;
}

const noFaults = (): RealtimeFaults => ({
  refuseTickets: 0,
  refuseCode: 4401,
  handshakeDelayMs: 0,
  pongDelayMs: null,
  withholdPong: false,
  clockSkewMs: 0,
  skipSequence: false,
});

interface Client {
  id: number;
  socket: WebSocket;
  userId: string;
  /** Set by "CONNECT_HELLO". */
  deviceId: string | null;
  /** Set by "JAM_JOIN". */
  jamSessionId: string | null;
  received: unknown[];
  sent: unknown[];
  open: boolean;
}

interface JamRoom {
  events: { sequence: number; payload: Record<string, unknown> }[];
  appliedCommandIds: Set<string>;
}

export interface SocketTarget {
  /** Only sockets of this user (id or e-mail). */
  user?: string;
  /** Only sockets that joined a session ("jam") or registered a device ("connect"). */
  kind?: "jam" | "connect";
}

export type RealtimeAction =
  | ({ action: "drop" } & SocketTarget)
  | ({ action: "close"; code: number; reason?: string } & SocketTarget)
  | ({ action: "malformed"; shape: MalformedKind } & SocketTarget)
  // "frames" sends several at once, in one turn of the service's loop (a burst).
  | ({ action: "send"; frame?: Record<string, unknown>; frames?: Record<string, unknown>[] } & SocketTarget)
  | ({ action: "resync" } & SocketTarget)
  | ({ action: "revoke" } & SocketTarget)
  | { action: "refuse-tickets"; count: number; code?: number }
  | { action: "delay-handshake"; ms: number }
  | { action: "delay-pong"; ms: number | null }
  | { action: "withhold-pong"; on: boolean }
  | { action: "skew"; ms: number }
  | { action: "skip-sequence" };

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const isCount = (v: unknown): v is number => typeof v === "number" && Number.isInteger(v) && v >= 0;
const isUuid = (v: unknown): v is string => typeof v === "string" && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(v);
const deviceKinds = new Set(["web", "desktop", "mobile", "tablet", "speaker", "tv", "automobile", "unknown"]);

/** The ticket of a handshake's subprotocols, or null unless both the version and a ticket are offered. */
export function ticketOf(protocols: Iterable<string>): string | null {
  const list = [...protocols];
  if (!list.includes(subprotocol)) return null;
  const ticket = list.find((p) => p.startsWith(ticketPrefix))?.slice(ticketPrefix.length);
  return ticket ? ticket : null;
}

export class RealtimeHub {
  readonly faults: RealtimeFaults = noFaults();
  private readonly wss = new WebSocketServer({ noServer: true, handleProtocols: (protocols) => (protocols.has(subprotocol) ? subprotocol : false) });
  private readonly clients = new Set<Client>();
  private readonly history: Client[] = [];
  private readonly rooms = new Map<string, JamRoom>();
  private readonly timers = new Set<NodeJS.Timeout>();
  private counter = 0;

  constructor(private readonly world: World) {
    world.events.on("playlist", (e) => this.playlistChanged(e.playlist.id, e.actorId, e.operation, e.trackId));
    world.events.on("presence", (e) => this.presenceChanged(e.userId));
    world.events.on("devices", (e) => this.broadcastDevices(e.userId));
    world.events.on("jam", (e) => this.jamChanged(e.jam, e.change, e.userId));
  }

  /** Clears faults, rooms and the frame records, and ends every socket (the world was reset). */
  reset(): void {
    Object.assign(this.faults, noFaults());
    this.rooms.clear();
    this.history.length = 0;
    for (const client of this.clients) client.socket.terminate();
  }

  close(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    for (const client of this.clients) client.socket.terminate();
    this.wss.close();
  }

  /** Every socket so far (since the last reset) with the frames it got and sent. */
  frames(): { id: number; userId: string; deviceId: string | null; jamSessionId: string | null; open: boolean; sent: unknown[]; received: unknown[] }[] {
    return this.history.map((c) => ({ id: c.id, userId: c.userId, deviceId: c.deviceId, jamSessionId: c.jamSessionId, open: c.open, sent: c.sent, received: c.received }));
  }

  private later(ms: number, fn: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      fn();
    }, ms);
    this.timers.add(timer);
  }

  // Handshake.

  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    const refuse = (status: number, text: string) => {
      socket.end(`HTTP/1.1 ${status} ${text}\r\nconnection: close\r\ncontent-length: 0\r\n\r\n`);
    };
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    if (url.pathname !== "/ws") return refuse(404, "Not Found");
    if (!req.headers.origin || !isAllowedOrigin(req.headers.origin)) return refuse(403, "Forbidden");
    const offered = (req.headers["sec-websocket-protocol"] ?? "").split(",").map((p) => p.trim()).filter(Boolean);
    const ticket = ticketOf(offered);
    if (ticket === null) return refuse(400, "Bad Request");
    const go = () => {
      if (socket.destroyed) return;
      this.wss.handleUpgrade(req, socket, head, (ws) => this.accept(ws, ticket));
    };
    if (this.faults.handshakeDelayMs > 0) this.later(this.faults.handshakeDelayMs, go);
    else go();
  }

  private accept(socket: WebSocket, ticket: string): void {
    const userId = this.world.takeTicket(ticket);
    if (this.faults.refuseTickets > 0) {
      this.faults.refuseTickets -= 1;
      socket.close(this.faults.refuseCode, "ticket refused");
      return;
    }
    if (userId === null) {
      socket.close(4401, "invalid ticket");
      return;
    }
    const client: Client = { id: ++this.counter, socket, userId, deviceId: null, jamSessionId: null, received: [], sent: [], open: true };
    this.clients.add(client);
    this.history.push(client);
    socket.on("message", (data, isBinary) => this.receive(client, isBinary ? null : data.toString()));
    socket.on("close", () => this.closed(client));
    socket.on("error", () => socket.terminate());
    this.send(client, { type: "HELLO", serverTimeMs: this.serverTime(), userId });
  }

  private closed(client: Client): void {
    client.open = false;
    this.clients.delete(client);
    if (client.deviceId) {
      const record = this.world.connectDevices.get(client.deviceId);
      if (record) record.lastSeenAtMs = this.world.now();
      this.broadcastDevices(client.userId);
    }
  }

  private serverTime(): number {
    return this.world.now() + this.faults.clockSkewMs;
  }

  private send(client: Client, frame: Record<string, unknown>): void {
    if (client.socket.readyState !== client.socket.OPEN) return;
    record(client.sent, frame);
    client.socket.send(JSON.stringify(frame));
  }

  private sendRaw(client: Client, data: string | Buffer, note: string): void {
    if (client.socket.readyState !== client.socket.OPEN) return;
    record(client.sent, { malformed: note });
    client.socket.send(data);
  }

  // Incoming frames.

  private receive(client: Client, text: string | null): void {
    let frame: unknown;
    try {
      frame = text === null ? null : JSON.parse(text);
    } catch {
      frame = null;
    }
    record(client.received, frame ?? { unreadable: true });
    if (!isObject(frame) || typeof frame.type !== "string") return;
    const cid = typeof frame.cid === "string" ? frame.cid : undefined;
    const error = (code: string, message: string) => this.send(client, { type: "ERROR", code, message, ...(cid ? { cid } : {}) });
    switch (frame.type) {
      case "HEARTBEAT": {
        if (this.faults.withholdPong) return;
        const pong = () => this.send(client, { type: "PONG", cid, serverTimeMs: this.serverTime() });
        if (this.faults.pongDelayMs) this.later(this.faults.pongDelayMs, pong);
        else pong();
        return;
      }
      case "CONNECT_HELLO":
        return this.register(client, frame.device, error);
      case "CONNECT_LIST":
        return this.send(client, { type: "CONNECT_DEVICES", devices: this.devicesOf(client.userId) });
      case "CONNECT_STATE":
        return this.connectState(client, frame.state, error);
      case "CONNECT_COMMAND":
        return this.connectCommand(client, frame, error);
      case "JAM_JOIN":
      case "SYNC":
        return this.jamSync(client, frame, error);
      default:
        if (replayableTypes.has(frame.type)) return this.jamCommand(client, frame, cid, error);
        return error("bad_request", `Unknown message type ${frame.type}.`);
    }
  }

  // Connect.

  private register(client: Client, device: unknown, error: (code: string, message: string) => void): void {
    if (!isObject(device) || typeof device.installationId !== "string" || device.installationId.length < 8 || device.installationId.length > 100) {
      return error("invalid_input", "The device is not valid.");
    }
    const name = typeof device.name === "string" ? device.name.trim().slice(0, 80) : "";
    const installationId = device.installationId;
    let record = [...this.world.connectDevices.values()].find((d) => d.userId === client.userId && d.installationId === installationId);
    if (!record) {
      record = {
        id: this.world.nextId(0xd1),
        userId: client.userId,
        installationId,
        name: name || "Device",
        type: "unknown",
        platform: null,
        supportsVolume: false,
        lastSeenAtMs: this.world.now(),
        state: null,
      } satisfies ConnectDeviceRecord;
      this.world.connectDevices.set(record.id, record);
      this.world.user(client.userId).devices.add(record.id);
    }
    record.name = name || record.name;
    record.type = typeof device.type === "string" && deviceKinds.has(device.type) ? device.type : "unknown";
    record.platform = typeof device.platform === "string" ? device.platform.slice(0, 40) : null;
    record.supportsVolume = device.supportsVolume === true;
    record.lastSeenAtMs = this.world.now();
    client.deviceId = record.id;
    this.send(client, { type: "CONNECT_REGISTERED", deviceId: record.id });
    this.broadcastDevices(client.userId);
  }

  private connectState(client: Client, state: unknown, error: (code: string, message: string) => void): void {
    const record = client.deviceId ? this.world.connectDevices.get(client.deviceId) : undefined;
    if (!record) return error("conflict", "Register the device first.");
    if (!isObject(state) || typeof state.isPlaying !== "boolean" || !isCount(state.positionMs)) return error("invalid_input", "The state is not valid.");
    record.state = state;
    record.lastSeenAtMs = this.world.now();
    // The device that starts playing becomes the account's active one.
    if (state.isPlaying) this.activeDevice.set(client.userId, record.id);
    this.broadcastDevices(client.userId);
  }

  private readonly activeDevice = new Map<string, string>();

  private connectCommand(client: Client, frame: Record<string, unknown>, error: (code: string, message: string) => void): void {
    const target = isUuid(frame.targetDeviceId) ? this.world.connectDevices.get(frame.targetDeviceId) : undefined;
    // A device of another account is as unknown as one that does not exist.
    if (!target || target.userId !== client.userId) return error("forbidden", "That device is not yours.");
    if (!isObject(frame.command) || typeof frame.command.kind !== "string") return error("invalid_input", "The command is not valid.");
    const receivers = [...this.clients].filter((c) => c.deviceId === target.id);
    if (receivers.length === 0) return error("not_found", "That device is offline.");
    if (frame.command.kind === "take_over") {
      this.activeDevice.set(client.userId, target.id);
      this.broadcastDevices(client.userId);
    }
    for (const receiver of receivers) this.send(receiver, { type: "CONNECT_COMMAND", fromDeviceId: client.deviceId, command: frame.command });
    if (typeof frame.cid === "string") this.send(client, { type: "ACK", cid: frame.cid });
  }

  private devicesOf(userId: string): unknown[] {
    const online = new Set([...this.clients].filter((c) => c.userId === userId && c.deviceId).map((c) => c.deviceId));
    const active = this.activeDevice.get(userId);
    return [...this.world.connectDevices.values()]
      .filter((d) => d.userId === userId)
      .map((d) => ({
        id: d.id,
        name: d.name,
        type: d.type,
        platform: d.platform,
        isOnline: online.has(d.id),
        isActive: d.id === active && online.has(d.id),
        supportsVolume: d.supportsVolume,
        lastSeenAt: new Date(online.has(d.id) ? this.world.now() : d.lastSeenAtMs).toISOString(),
        state: d.state,
      }));
  }

  private broadcastDevices(userId: string): void {
    const devices = this.devicesOf(userId);
    for (const c of this.clients) if (c.userId === userId && c.deviceId) this.send(c, { type: "CONNECT_DEVICES", devices });
  }

  private playlistChanged(playlistId: string, actorId: string, operation: string, trackId: string | null): void {
    const playlist = this.world.playlists.get(playlistId);
    if (!playlist) return;
    const audience = new Set([playlist.ownerId, ...playlist.savedBy]);
    audience.delete(actorId);
    const operations: Record<string, string> = { add_track: "tracks_added", remove_track: "tracks_removed", clean_up: "tracks_removed", restore: "restored" };
    const frame = {
      type: "PLAYLIST_CHANGED",
      playlistId,
      version: playlist.version,
      actorId,
      actorName: this.world.users.get(actorId)?.seed.displayName ?? null,
      operation: operations[operation] ?? operation,
      trackTitle: trackId ? (this.world.track(trackId)?.title ?? null) : null,
    };
    for (const c of this.clients) if (audience.has(c.userId) && c.deviceId) this.send(c, frame);
  }

  private presenceChanged(userId: string): void {
    const presence = this.world.user(userId).presence;
    const frame = { type: "FRIEND_NOW_PLAYING", userId, trackId: presence?.trackId ?? null, positionMs: presence?.positionMs ?? 0, isPlaying: presence?.isPlaying ?? false };
    for (const c of this.clients) {
      if (c.userId !== userId && c.deviceId && this.world.users.get(c.userId)?.following.has(userId)) this.send(c, frame);
    }
  }

  // Shared listening sessions.

  private liveJam(sessionId: unknown): Jam | undefined {
    return this.world.jams.find((j) => j.sessionId === sessionId && j.status !== "ended" && j.status !== "abandoned");
  }

  private room(jam: Jam): JamRoom {
    let room = this.rooms.get(jam.sessionId);
    if (!room) {
      room = { events: [], appliedCommandIds: new Set() };
      this.rooms.set(jam.sessionId, room);
    }
    return room;
  }

  private jamState(jam: Jam): Record<string, unknown> {
    const now = this.world.now();
    return {
      jamSessionId: jam.sessionId,
      sequence: jam.sequence,
      currentTrackId: jam.queue[jam.queueIndex] ?? null,
      currentQueueItemId: null,
      queue: jam.queue,
      queueIndex: jam.queueIndex,
      shuffle: jam.shuffle ?? "off",
      repeatMode: jam.repeatMode ?? "off",
      isPlaying: jam.isPlaying,
      positionMs: jamPositionAt(this.world, jam, now),
      serverTimeMs: now + this.faults.clockSkewMs,
      guestsCanControlPlayback: jam.guestsCanControlPlayback,
      guestsCanAddToQueue: jam.guestsCanAddToQueue,
    };
  }

  private jamSync(client: Client, frame: Record<string, unknown>, error: (code: string, message: string) => void): void {
    const jam = this.liveJam(frame.jamSessionId);
    if (!jam || !jam.members.some((m) => m.userId === client.userId)) return error("forbidden", "You are not in that session.");
    client.jamSessionId = jam.sessionId;
    const room = this.room(jam);
    const last = isCount(frame.lastAppliedSequence) ? frame.lastAppliedSequence : 0;
    const missed = room.events.filter((e) => e.sequence > last);
    const complete = last > 0 && last <= jam.sequence && (missed.length === 0 ? last === jam.sequence : missed[0].sequence === last + 1);
    if (!complete) return this.send(client, { type: "JAM_STATE", state: this.jamState(jam) });
    for (const event of missed) this.send(client, { type: "JAM_EVENT", sequence: event.sequence, payload: event.payload });
  }

  private jamCommand(client: Client, frame: Record<string, unknown>, cid: string | undefined, error: (code: string, message: string) => void): void {
    const jam = this.liveJam(frame.jamSessionId ?? client.jamSessionId);
    const member = jam?.members.find((m) => m.userId === client.userId);
    if (!jam || !member) return error("forbidden", "You are not in that session.");
    const privileged = member.role === "host" || member.role === "cohost";
    const allowed = frame.type === "QUEUE_ADD" ? privileged || jam.guestsCanAddToQueue : privileged || jam.guestsCanControlPlayback;
    if (!allowed) return error("forbidden", "The host has not allowed that.");
    const room = this.room(jam);
    const commandId = typeof frame.commandId === "string" ? frame.commandId : null;
    if (commandId && room.appliedCommandIds.has(commandId)) {
      if (cid) this.send(client, { type: "ACK", cid });
      return;
    }
    if (!this.applyCommand(jam, frame)) return error("invalid_input", "The command is not valid.");
    if (commandId) room.appliedCommandIds.add(commandId);
    if (cid) this.send(client, { type: "ACK", cid });
    this.publishJamEvent(jam, this.playPayload(jam));
  }

  /** Applies a user's intent to the session; false when it does not make sense. */
  private applyCommand(jam: Jam, frame: Record<string, unknown>): boolean {
    const now = this.world.now();
    const position = isCount(frame.positionMs) ? frame.positionMs : jamPositionAt(this.world, jam, now);
    switch (frame.type) {
      case "PLAY":
        if (typeof frame.trackId === "string") {
          const index = jam.queue.indexOf(frame.trackId.slice(frame.trackId.lastIndexOf(":") + 1));
          if (index >= 0) jam.queueIndex = index;
          else {
            jam.queue = [...jam.queue, frame.trackId];
            jam.queueIndex = jam.queue.length - 1;
          }
        }
        jam.isPlaying = true;
        break;
      case "PAUSE":
        jam.isPlaying = false;
        break;
      case "SEEK":
        break;
      case "SKIP":
      case "SKIP_VOTE":
        if (jam.queueIndex + 1 < jam.queue.length) jam.queueIndex += 1;
        jam.positionMs = 0;
        jam.anchorServerTimeMs = now;
        return true;
      case "QUEUE_ADD":
        if (typeof frame.trackId !== "string") return false;
        jam.queue = [...jam.queue, frame.trackId];
        return true;
      case "SESSION_SYNC": {
        if (!Array.isArray(frame.trackIds) || !frame.trackIds.every((t) => typeof t === "string")) return false;
        jam.queue = frame.trackIds as string[];
        jam.queueIndex = typeof frame.queueIndex === "number" ? frame.queueIndex : 0;
        jam.isPlaying = frame.isPlaying === true;
        if (frame.shuffle === "off" || frame.shuffle === "normal" || frame.shuffle === "smart") jam.shuffle = frame.shuffle;
        if (frame.repeatMode === "off" || frame.repeatMode === "context" || frame.repeatMode === "track") jam.repeatMode = frame.repeatMode;
        break;
      }
      default:
        return false;
    }
    jam.positionMs = position;
    jam.anchorServerTimeMs = now;
    if (jam.status === "lobby") jam.status = "active";
    return true;
  }

  private playPayload(jam: Jam): Record<string, unknown> {
    return {
      state: {
        trackId: jam.queue[jam.queueIndex] ?? null,
        isPlaying: jam.isPlaying,
        positionMsAtAnchor: jam.positionMs,
        anchorServerTimeMs: jam.anchorServerTimeMs + this.faults.clockSkewMs,
      },
      trackIds: jam.queue,
      queueIndex: jam.queueIndex,
      shuffle: jam.shuffle ?? "off",
      repeatMode: jam.repeatMode ?? "off",
    };
  }

  /** A new event of the session, to every socket in its room, with the next sequence. */
  private publishJamEvent(jam: Jam, payload: Record<string, unknown>, bumped = false): void {
    if (!bumped) jam.sequence += 1;
    if (this.faults.skipSequence) {
      this.faults.skipSequence = false;
      jam.sequence += 1;
    }
    const room = this.room(jam);
    room.events.push({ sequence: jam.sequence, payload });
    if (room.events.length > eventLogSize) room.events.shift();
    for (const c of this.clients) if (c.jamSessionId === jam.sessionId) this.send(c, { type: "JAM_EVENT", sequence: jam.sequence, payload });
  }

  private jamChanged(jam: Jam, change: "settings" | "ended" | "removed", userId?: string): void {
    const settings = { guestsCanControlPlayback: jam.guestsCanControlPlayback, guestsCanAddToQueue: jam.guestsCanAddToQueue };
    if (change === "settings") return this.publishJamEvent(jam, { settings }, true);
    // The session is over for everyone, or for one member: their sockets of it close.
    const leaving = [...this.clients].filter((c) => c.jamSessionId === jam.sessionId && (change === "ended" || c.userId === userId));
    for (const c of leaving) {
      c.jamSessionId = null;
      c.socket.close(4403, change === "ended" ? "session ended" : "removed from session");
    }
  }

  // Faults.

  private targets(target: SocketTarget): Client[] {
    const user = target.user ? (this.world.userByEmail(target.user)?.seed.id ?? target.user) : null;
    return [...this.clients].filter(
      (c) =>
        (user === null || c.userId === user) &&
        (target.kind === undefined || (target.kind === "jam" ? c.jamSessionId !== null : c.deviceId !== null)),
    );
  }

  /** Carries out a test's fault; answers how many sockets it touched, or an error text. */
  act(body: unknown): { sockets: number } | string {
    if (!isObject(body) || typeof body.action !== "string") return "the body needs an action";
    const action = body as RealtimeAction;
    const num = (v: unknown, name: string) => (typeof v === "number" && Number.isFinite(v) ? v : `${name} must be a number`);
    switch (action.action) {
      case "refuse-tickets": {
        const count = num(action.count, "count");
        if (typeof count === "string") return count;
        this.faults.refuseTickets = count;
        this.faults.refuseCode = typeof action.code === "number" ? action.code : 4401;
        return { sockets: 0 };
      }
      case "delay-handshake":
      case "skew": {
        const ms = num(action.ms, "ms");
        if (typeof ms === "string") return ms;
        this.faults[action.action === "skew" ? "clockSkewMs" : "handshakeDelayMs"] = ms;
        return { sockets: 0 };
      }
      case "delay-pong":
        this.faults.pongDelayMs = typeof action.ms === "number" ? action.ms : null;
        return { sockets: 0 };
      case "withhold-pong":
        this.faults.withholdPong = action.on !== false;
        return { sockets: 0 };
      case "skip-sequence":
        this.faults.skipSequence = true;
        return { sockets: 0 };
      default:
        break;
    }
    const sockets = this.targets(action as SocketTarget);
    for (const c of sockets) {
      switch (action.action) {
        case "drop":
          // No close frame: the client learns of it as a network failure.
          c.socket.terminate();
          break;
        case "close":
          c.socket.close(typeof action.code === "number" ? action.code : 1011, action.reason ?? "closed by test");
          break;
        case "malformed":
          this.sendMalformed(c, action.shape);
          break;
        case "send":
          if (isObject(action.frame)) this.send(c, action.frame);
          if (Array.isArray(action.frames)) for (const frame of action.frames) if (isObject(frame)) this.send(c, frame);
          break;
        case "resync":
        case "revoke":
          this.send(c, { type: action.action === "resync" ? "JAM_RESYNC_REQUIRED" : "SESSION_REVOKED" });
          break;
        default:
          return `unknown action ${(action as { action: string }).action}`;
      }
    }
    return { sockets: sockets.length };
  }

  private sendMalformed(c: Client, kind: MalformedKind): void {
    switch (kind) {
      case "not-json":
        return this.sendRaw(c, "{not json", kind);
      case "binary":
        return this.sendRaw(c, Buffer.from([0x7b, 0x7d, 0x00, 0xff]), kind);
      case "array":
        return this.sendRaw(c, JSON.stringify([{ type: "HELLO" }]), kind);
      case "no-type":
        return this.sendRaw(c, JSON.stringify({ serverTimeMs: this.serverTime() }), kind);
      case "bad-shape":
        // Known types whose fields are of the wrong kind.
        this.sendRaw(c, JSON.stringify({ type: "CONNECT_DEVICES", devices: "none" }), kind);
        this.sendRaw(c, JSON.stringify({ type: "JAM_STATE", state: 42 }), kind);
        this.sendRaw(c, JSON.stringify({ type: "CONNECT_COMMAND", fromDeviceId: null, command: { kind: "seek", positionMs: -5 } }), kind);
        return;
    }
  }
}

function record(list: unknown[], frame: unknown): void {
  list.push(frame);
  if (list.length > maxRecordedFrames) list.shift();
}
