import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { defaultSlowMs, FaultQueue, faultReply, parseFaultHeader, type Fault } from "./faults.ts";
import { errorReply, header, isAllowedOrigin, type Reply } from "./http.ts";
import { ReplyError } from "./request.ts";
import { RealtimeHub } from "./realtime.ts";
import { Router, type RouteContext } from "./router.ts";
import { allRoutes } from "./routes/index.ts";
import { createWorld, type World } from "./world.ts";

export interface TestServiceOptions {
  /** 0 (the default) picks a free port. */
  port?: number;
  /** A world to serve; a fresh seeded one by default. */
  world?: World;
}

export interface TestService {
  url: string;
  port: number;
  world: World;
  faults: FaultQueue;
  /** The websocket at "/ws". */
  realtime: RealtimeHub;
  close(): Promise<void>;
}

/** The service listens on loopback only; nothing else may reach it and it reaches nothing. */
const host = "127.0.0.1";
const maxBodyBytes = 8 * 1024 * 1024;
const controlPrefix = "/__test/";

const corsAllowedHeaders = "authorization, content-type, accept, range, x-tarvello-client, x-test-fault";
const corsExposedHeaders = "content-length, content-range, accept-ranges, retry-after, etag, x-request-id";

function corsHeaders(req: IncomingMessage): Record<string, string> {
  const origin = header(req.headers, "origin");
  // An answer that grants its origin varies by it: one cached for a plain read (no grant) must
  // not be handed to a later CORS read of the same address. Public pictures grant "*" instead.
  if (!origin || !isAllowedOrigin(origin)) return { vary: "Origin" };
  return {
    "access-control-allow-origin": origin,
    "access-control-expose-headers": corsExposedHeaders,
    vary: "Origin",
  };
}

function preflightHeaders(req: IncomingMessage): Record<string, string> {
  const cors = corsHeaders(req);
  if (!cors["access-control-allow-origin"]) return cors;
  return {
    ...cors,
    "access-control-allow-methods": "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS",
    "access-control-allow-headers": corsAllowedHeaders,
    "access-control-max-age": "600",
  };
}

function readBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > maxBodyBytes) {
        reject(new Error("request body too large"));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

function parseJson(raw: Buffer): { ok: true; value: unknown } | { ok: false } {
  if (raw.length === 0) return { ok: true, value: undefined };
  try {
    return { ok: true, value: JSON.parse(raw.toString("utf8")) };
  } catch {
    return { ok: false };
  }
}

function bearer(req: IncomingMessage): string | null {
  const value = header(req.headers, "authorization");
  const match = value ? /^Bearer\s+(\S+)\s*$/i.exec(value) : null;
  return match ? match[1] : null;
}

function encodeReply(reply: Reply): { headers: Record<string, string>; body: Buffer | null } {
  const headers: Record<string, string> = { ...reply.headers };
  let body: Buffer | null = null;
  if (reply.body !== undefined) {
    body = Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(reply.body, "utf8");
    headers["content-type"] ??= "text/plain; charset=utf-8";
  } else if (reply.json !== undefined) {
    body = Buffer.from(JSON.stringify(reply.json), "utf8");
    headers["content-type"] ??= "application/json";
  }
  if (body && reply.status !== 204 && reply.status !== 304) headers["content-length"] ??= String(body.length);
  return { headers, body: reply.status === 204 || reply.status === 304 ? null : body };
}

/** How often a trickling body sends its next piece. */
const trickleStepMs = 100;

function send(req: IncomingMessage, res: ServerResponse, reply: Reply, extra: Record<string, string>, fault: Fault | null, faults: FaultQueue): void {
  const { headers, body } = encodeReply(reply);
  const merged: Record<string, string> = { ...extra, ...headers };
  // A grant to every origin does not depend on the request's origin: the answer does not vary by it.
  if (merged["access-control-allow-origin"] === "*") {
    delete merged.vary;
    delete merged["access-control-expose-headers"];
  }
  res.writeHead(reply.status, merged);
  if (fault?.mode === "drop") {
    // Promise the whole body, deliver half of it and cut the connection.
    res.flushHeaders();
    const half = body ? body.subarray(0, Math.floor(body.length / 2)) : Buffer.alloc(0);
    res.write(half, () => res.socket?.destroy());
    return;
  }
  if (fault?.mode === "stall") {
    // Promise the whole body, deliver its start and send nothing more: a stream that stops
    // sending without ending. The connection stays open until the client lets go of it.
    res.flushHeaders();
    const length = body?.length ?? 0;
    const sent = Math.min(length, Math.max(0, fault.arg ?? Math.floor(length / 2)));
    res.write(body ? body.subarray(0, sent) : Buffer.alloc(0));
    // With `resumeMs` the stream sends again after that pause, on the same connection.
    if (fault.resumeMs !== undefined) {
      const timer = setTimeout(() => {
        if (!res.destroyed) res.end(body ? body.subarray(sent) : undefined);
      }, fault.resumeMs);
      timer.unref();
      res.on("close", () => clearTimeout(timer));
    }
    return;
  }
  if (fault?.mode === "trickle" && body && req.method !== "HEAD") {
    // A stream that sends at a pace, as a slow connection does, until the test cuts it: it then
    // stops sending without ending, wherever it stands, the connection held open.
    res.flushHeaders();
    const step = Math.max(1, Math.round(((fault.arg ?? body.length / 10) * trickleStepMs) / 1000));
    let sent = Math.min(body.length, Math.max(0, fault.firstBytes ?? 0));
    res.write(body.subarray(0, sent));
    const timer = setInterval(() => {
      const next = Math.min(body.length, sent + step);
      res.write(body.subarray(sent, next));
      sent = next;
      if (sent < body.length) return;
      stop();
      res.end();
    }, trickleStepMs);
    const stop = () => {
      clearInterval(timer);
      dropped();
      return sent;
    };
    const dropped = faults.trickling(stop);
    res.on("close", stop);
    return;
  }
  res.end(req.method === "HEAD" ? undefined : (body ?? undefined));
}

export async function startTestService(options: TestServiceOptions = {}): Promise<TestService> {
  const world = options.world ?? createWorld();
  const faults = new FaultQueue();
  const realtime = new RealtimeHub(world);
  const router = new Router();
  router.add(allRoutes);
  const timers = new Set<NodeJS.Timeout>();
  let requestCounter = 0;
  let origin = "";

  const delay = (ms: number) =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        resolve();
      }, ms);
      timers.add(timer);
    });

  async function answer(req: IncomingMessage, url: URL, raw: Buffer): Promise<Reply> {
    const method = req.method ?? "GET";
    const found = router.find(method, url.pathname);
    if (found === null) return errorReply(404, "not_found", "Not found.");
    if (found === "method") return errorReply(405, "method_not_allowed", "Method not allowed.");
    let userId = "";
    if (found.route.auth !== false) {
      const token = bearer(req);
      const user = token ? world.userForToken(token) : null;
      if (!user) return errorReply(401, "unauthenticated", "Sign in to continue.");
      userId = user;
    }
    const type = header(req.headers, "content-type") ?? "";
    const parsed = type === "" || type.includes("json") ? parseJson(raw) : { ok: true as const, value: undefined };
    if (!parsed.ok) return errorReply(400, "bad_request", "The request body is not valid JSON.");
    const ctx: RouteContext = {
      method,
      path: url.pathname,
      params: found.params,
      query: url.searchParams,
      headers: req.headers,
      body: parsed.value,
      rawBody: raw,
      world,
      faults,
      realtime,
      userId,
      origin,
    };
    return found.route.handle(ctx);
  }

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const requestId = `req-${++requestCounter}`;
    const extra: Record<string, string> = { ...corsHeaders(req), "x-request-id": requestId, "cache-control": "no-store" };
    if (req.method === "OPTIONS") {
      res.writeHead(204, { ...preflightHeaders(req), "x-request-id": requestId });
      res.end();
      return;
    }
    const url = new URL(req.url ?? "/", origin);
    const method = req.method ?? "GET";
    let raw: Buffer;
    try {
      raw = await readBody(req);
    } catch {
      send(req, res, errorReply(413, "payload_too_large", "The request body is too large."), extra, null, faults);
      return;
    }
    const fault: Fault | null = url.pathname.startsWith(controlPrefix)
      ? null
      : (parseFaultHeader(header(req.headers, "x-test-fault")) ?? faults.take(method, url.pathname));
    const stand = fault ? faultReply(fault) : null;
    if (stand) {
      send(req, res, stand, extra, null, faults);
      return;
    }
    if (fault?.mode === "slow") await delay(fault.arg ?? defaultSlowMs);
    if (res.destroyed) return;
    if (fault?.mode === "no-cors") {
      for (const name of Object.keys(extra)) if (name.startsWith("access-control-") || name === "vary") delete extra[name];
    }
    let reply: Reply;
    try {
      reply = await answer(req, url, raw);
    } catch (error) {
      if (error instanceof ReplyError) {
        send(req, res, error.reply, extra, fault, faults);
        return;
      }
      process.stderr.write(`test service: ${method} ${url.pathname} failed: ${String(error)}\n`);
      reply = errorReply(500, "internal_error", "Something went wrong on our side. Try again.");
    }
    if (fault?.mode === "no-cors" && reply.headers) {
      reply = { ...reply, headers: Object.fromEntries(Object.entries(reply.headers).filter(([name]) => !name.startsWith("access-control-"))) };
    }
    send(req, res, reply, extra, fault, faults);
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((error) => {
      process.stderr.write(`test service: ${String(error)}\n`);
      res.destroy();
    });
  });

  server.on("upgrade", (req, socket, head) => realtime.handleUpgrade(req, socket, head));

  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, host, () => {
      server.off("error", reject);
      resolve();
    });
  });
  const port = (server.address() as AddressInfo).port;
  origin = `http://${host}:${port}`;
  world.origin = origin;

  return {
    url: origin,
    port,
    world,
    faults,
    realtime,
    close: () =>
      new Promise<void>((resolve) => {
        realtime.close();
        for (const timer of timers) clearTimeout(timer);
        timers.clear();
        server.close(() => resolve());
        server.closeAllConnections();
      }),
  };
}
