import type { IncomingHttpHeaders } from "node:http";

/** What a route answers; the server turns it into an HTTP response. */
export interface Reply {
  status: number;
  /** Sent as JSON text when present. */
  json?: unknown;
  /** Sent as it is (takes precedence over `json`). */
  body?: Buffer | string;
  headers?: Record<string, string>;
}

export interface ErrorBody {
  error: { code: string; message: string; retryAfterSeconds?: number; details?: Record<string, string | number> };
}

export function json(value: unknown, status = 200): Reply {
  return { status, json: value };
}

export function noContent(): Reply {
  return { status: 204 };
}

export function errorReply(
  status: number,
  code: string,
  message: string,
  extra: Omit<ErrorBody["error"], "code" | "message"> = {},
): Reply {
  return { status, json: { error: { code, message, ...extra } } };
}

export const notFound = (what = "Not found."): Reply => errorReply(404, "not_found", what);
export const badRequest = (message: string): Reply => errorReply(400, "bad_request", message);

export function header(headers: IncomingHttpHeaders, name: string): string | undefined {
  const value = headers[name];
  return Array.isArray(value) ? value[0] : value;
}

/** The page's own origin, and loopback origins of a development server. */
export function isAllowedOrigin(origin: string): boolean {
  if (origin === "app://localhost") return true;
  try {
    const url = new URL(origin);
    return url.protocol === "http:" && (url.hostname === "localhost" || url.hostname === "127.0.0.1");
  } catch {
    return false;
  }
}
