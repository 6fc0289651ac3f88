import { subscribe } from "node:diagnostics_channel";
import type { IncomingHttpHeaders, ServerResponse } from "node:http";
import { gzipSync } from "node:zlib";
import { toneWav } from "../media.ts";
import { intParam } from "../request.ts";
import type { Route, RouteContext } from "../router.ts";

// Songs and images for the host's offline downloads, shaped byte by byte: a length or chunked
// framing, a wrong announced length, a body cut short by a clean close or a reset, a stall,
// slow headers, error statuses and gzip. The route model answers whole bodies only, so these
// routes take the raw response over: the server announces every request on a diagnostics
// channel, and the request's header object leads back to its response.

const responses = new WeakMap<IncomingHttpHeaders, ServerResponse>();
subscribe("http.server.request.start", (message) => {
  const { request, response } = message as { request: { headers: IncomingHttpHeaders }; response: ServerResponse };
  responses.set(request.headers, response);
});

const maxBytes = 1 << 30;
const period = 251;
let pattern = Buffer.alloc(0);

/** Byte i of every generated body is i mod 251, so a test can check what was stored. */
function patternSlice(offset: number, length: number): Buffer {
  if (pattern.length < length + period) {
    pattern = Buffer.alloc(length + period);
    for (let i = 0; i < pattern.length; i++) pattern[i] = i % period;
  }
  const start = offset % period;
  return pattern.subarray(start, start + length);
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function writePiece(res: ServerResponse, piece: Buffer): Promise<void> {
  if (res.write(piece)) return Promise.resolve();
  return new Promise((resolve) => {
    res.once("drain", resolve);
    res.once("close", resolve);
  });
}

interface Shape {
  status: number;
  framing: "length" | "chunked";
  announce: number | null;
  piece: number;
  pieceDelayMs: number;
  headerDelayMs: number;
  cut: number | null;
  end: "close" | "reset" | "stall";
  gzip: boolean;
}

function shapeOf(query: URLSearchParams): Shape {
  const optional = (name: string) => (query.has(name) ? intParam(query.get(name), 0, 0, maxBytes) : null);
  const end = query.get("end");
  return {
    status: intParam(query.get("status"), 200, 100, 599),
    framing: query.get("framing") === "chunked" ? "chunked" : "length",
    announce: optional("announce"),
    piece: intParam(query.get("piece"), 65_536, 1, 4 << 20),
    pieceDelayMs: intParam(query.get("pieceDelayMs"), 0, 0, 60_000),
    headerDelayMs: intParam(query.get("headerDelayMs"), 0, 0, 120_000),
    cut: optional("cut"),
    end: end === "reset" || end === "stall" ? end : "close",
    gzip: query.get("encoding") === "gzip",
  };
}

/** The whole body when it must exist up front (a WAV, or gzip); else null and it is generated. */
function fixedBody(ctx: RouteContext, bytes: number, gzip: boolean): Buffer | null {
  const durationMs = ctx.query.get("durationMs");
  const raw = durationMs !== null ? toneWav(`offline-${durationMs}`, 440, intParam(durationMs, 1000, 1, 3_600_000)) : null;
  if (!gzip) return raw;
  return gzipSync(raw ?? patternSlice(0, bytes));
}

async function stream(ctx: RouteContext, res: ServerResponse, contentType: string): Promise<void> {
  const shape = shapeOf(ctx.query);
  if (shape.headerDelayMs > 0) await sleep(shape.headerDelayMs);
  if (res.destroyed) return;
  if (shape.status < 200 || shape.status > 299) {
    res.writeHead(shape.status, { "content-type": "application/json", connection: "close" });
    res.end(JSON.stringify({ error: { code: "refused", message: `Answered ${shape.status}.` } }));
    return;
  }
  const fixed = fixedBody(ctx, intParam(ctx.query.get("bytes"), 1_000_000, 0, maxBytes), shape.gzip);
  const bytes = fixed?.length ?? intParam(ctx.query.get("bytes"), 1_000_000, 0, maxBytes);
  const headers: Record<string, string> = { "content-type": contentType, "cache-control": "no-store" };
  if (shape.framing === "length") headers["content-length"] = String(shape.announce ?? bytes);
  if (shape.gzip) headers["content-encoding"] = "gzip";
  res.writeHead(200, headers);
  res.flushHeaders();
  const stop = Math.min(bytes, shape.cut ?? bytes);
  for (let offset = 0; offset < stop && !res.destroyed; offset += shape.piece) {
    const length = Math.min(shape.piece, stop - offset);
    await writePiece(res, fixed ? fixed.subarray(offset, offset + length) : patternSlice(offset, length));
    if (shape.pieceDelayMs > 0) await sleep(shape.pieceDelayMs);
  }
  if (res.destroyed) return;
  if (shape.cut === null) {
    res.end();
  } else if (shape.end === "reset") {
    res.socket?.resetAndDestroy();
  } else if (shape.end === "close") {
    res.socket?.end();
  }
  // "stall": the connection stays open and nothing more is sent.
}

function shapedRoute(path: string, contentType: string): Route {
  return {
    method: "GET",
    path,
    auth: false,
    handle: (ctx) => {
      const res = responses.get(ctx.headers);
      if (!res) throw new Error("the raw response of this request is unknown");
      void stream(ctx, res, contentType);
      // The answer is written above; the server must not write another.
      return new Promise(() => {});
    },
  };
}

export const offlineRoutes: Route[] = [
  shapedRoute("/offline/song/:name", "audio/wav"),
  shapedRoute("/offline/image/:name", "image/jpeg"),
];
