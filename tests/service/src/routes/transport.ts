import { errorReply, json, type Reply } from "../http.ts";
import type { Route, RouteContext } from "../router.ts";

/**
 * Endpoints for the host's transport tests (the api scheme proxy and its HTTP client). A cut
 * connection is the service's "drop" fault, queued for "/api/v1/transport/echo".
 */
const base = "/api/v1/transport";
const methods = ["GET", "HEAD", "POST", "PUT", "PATCH", "DELETE"] as const;
const maxSlowMs = 60_000;

/** What the request looked like on arrival, with answer headers the proxy must filter. */
function echo(ctx: RouteContext): Reply {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(ctx.headers)) {
    if (value !== undefined) headers[name] = Array.isArray(value) ? value.join(", ") : value;
  }
  return {
    status: 200,
    json: {
      method: ctx.method,
      path: ctx.path,
      query: ctx.query.toString(),
      headers,
      body: ctx.rawBody.toString("utf8"),
    },
    headers: {
      etag: '"echo-1"',
      "retry-after": "7",
      "set-cookie": "echo=1; Path=/",
      "x-not-forwarded": "1",
    },
  };
}

function delayed(ms: number): Promise<Reply> {
  return new Promise((resolve) => setTimeout(() => resolve(json({ waitedMs: ms })), ms));
}

/** A JSON document of about `bytes` bytes (the benchmark's typical API answer). */
function sizedJson(bytes: number): Reply {
  const shell = JSON.stringify({ items: [], padding: "" }).length;
  return json({ items: [], padding: "x".repeat(Math.max(0, bytes - shell)) });
}

export const transportRoutes: Route[] = [
  {
    method: "GET",
    path: `${base}/json`,
    auth: false,
    handle: ({ query }) => sizedJson(Math.min(Math.max(Number(query.get("bytes") ?? 1024) || 0, 0), 1 << 20)),
  },
  ...methods.map((method): Route => ({ method, path: `${base}/echo`, auth: false, handle: echo })),
  {
    method: "GET",
    path: `${base}/slow`,
    auth: false,
    handle: ({ query }) => delayed(Math.min(Math.max(Number(query.get("ms") ?? 1000) || 0, 0), maxSlowMs)),
  },
  {
    method: "GET",
    path: `${base}/status/:code`,
    auth: false,
    handle: ({ params }) => {
      const status = Number(params.code);
      if (!Number.isInteger(status) || status < 200 || status > 599) return errorReply(400, "bad_request", "Unknown status.");
      return errorReply(status, "test_status", `Answered ${status} on request.`);
    },
  },
  ...methods.map(
    (method): Route => ({
      method,
      path: `${base}/redirect`,
      auth: false,
      handle: ({ query, origin }) => {
        const status = Number(query.get("status") ?? 307);
        const to = query.get("to") ?? `${base}/echo`;
        // Only loopback targets: the service reaches nothing else and sends no one elsewhere.
        const target = new URL(to, origin);
        if (target.hostname !== "127.0.0.1" && target.hostname !== "localhost") return errorReply(400, "bad_request", "Loopback targets only.");
        if (![301, 302, 303, 307, 308].includes(status)) return errorReply(400, "bad_request", "Not a redirect status.");
        return { status, headers: { location: target.toString() } };
      },
    }),
  ),
];
