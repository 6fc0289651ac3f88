import { errorReply, type Reply } from "./http.ts";

/**
 * Fault injection. A fault is picked per request, either from the request's own
 * "x-test-fault" header ("mode" or "mode=arg") or from the queue of rules that
 * the control endpoint fills (each rule answers `times` matching requests).
 */
export const faultModes = [
  "unauthorized", // 401 with an error body (arg: none)
  "server-error", // 5xx with an error body (arg: status, default 500)
  "server-error-empty", // 5xx without a body (arg: status, default 503)
  "retry-after", // 429 with "retry-after" and an error body (arg: seconds, default 30)
  "wrong-shape", // 200 with JSON no endpoint's contract accepts
  "not-json", // 200 with an HTML body
  "slow", // the normal answer after a delay (arg: ms, default 25000)
  "drop", // the normal answer's headers and half its body, then the connection is cut
  "stall", // the normal answer's headers and part of its body (arg: bytes, default half), then nothing more, the connection held open (or the rest after `resumeMs`)
  "trickle", // the normal answer's headers, its first `firstBytes` (default none) and the rest at a pace (arg: bytes a second, default a tenth of the body), until a cut (`FaultQueue.cut`): then nothing more, the connection held open
  "no-content", // 204 without a body
  "no-cors", // the normal answer without its CORS headers (a media stream a web page may not read)
] as const;

export type FaultMode = (typeof faultModes)[number];

export interface Fault {
  mode: FaultMode;
  arg?: number;
  /** "stall" only: the rest of the body follows after this many ms (a stream that stops sending for a while). */
  resumeMs?: number;
  /** "trickle" only: this much of the body is sent at once, before the pace. */
  firstBytes?: number;
}

export interface FaultRule extends Fault {
  /** Only requests whose path starts with this (default: every path). */
  path?: string;
  /** Only requests of this method (default: every method). */
  method?: string;
  /** How many matching requests it answers (default 1). */
  times?: number;
}

export const wrongShapeBody = [{ unexpected: true }];

export function isFaultMode(value: unknown): value is FaultMode {
  return typeof value === "string" && (faultModes as readonly string[]).includes(value);
}

/** "mode" or "mode=arg" → fault; anything else → null. */
export function parseFaultHeader(value: string | undefined): Fault | null {
  if (!value) return null;
  const [mode, arg] = value.trim().split("=", 2);
  if (!isFaultMode(mode)) return null;
  const n = arg === undefined ? undefined : Number(arg);
  return n === undefined || Number.isFinite(n) ? { mode, arg: n } : null;
}

/** Checks a rule posted to the control endpoint; a text names what is wrong. */
export function parseFaultRule(value: unknown): FaultRule | string {
  if (typeof value !== "object" || value === null) return "a fault rule must be an object";
  const r = value as Record<string, unknown>;
  if (!isFaultMode(r.mode)) return `mode must be one of ${faultModes.join(", ")}`;
  const optional: [string, string][] = [["arg", "number"], ["resumeMs", "number"], ["firstBytes", "number"], ["times", "number"], ["path", "string"], ["method", "string"]];
  for (const [key, type] of optional) {
    if (r[key] !== undefined && typeof r[key] !== type) return `${key} must be a ${type}`;
  }
  if (r.times !== undefined && (!Number.isInteger(r.times) || (r.times as number) < 1)) return "times must be an integer ≥ 1";
  if (r.resumeMs !== undefined && (r.mode !== "stall" || !((r.resumeMs as number) >= 0))) return "resumeMs must be a number ≥ 0, and only with stall";
  if (r.firstBytes !== undefined && (r.mode !== "trickle" || !((r.firstBytes as number) >= 0))) return "firstBytes must be a number ≥ 0, and only with trickle";
  return {
    mode: r.mode,
    arg: r.arg as number | undefined,
    ...(r.resumeMs !== undefined ? { resumeMs: r.resumeMs as number } : {}),
    ...(r.firstBytes !== undefined ? { firstBytes: r.firstBytes as number } : {}),
    path: r.path as string | undefined,
    method: typeof r.method === "string" ? r.method.toUpperCase() : undefined,
    times: (r.times as number | undefined) ?? 1,
  };
}

export class FaultQueue {
  private rules: FaultRule[] = [];
  /** The stops of the bodies that trickle now; each tells how many bytes its body had sent. */
  private trickles = new Set<() => number>();

  add(rule: FaultRule): void {
    this.rules.push({ ...rule, times: rule.times ?? 1 });
  }

  clear(): void {
    this.rules = [];
  }

  list(): FaultRule[] {
    return this.rules.map((r) => ({ ...r }));
  }

  /** Keeps `stop` until `cut` calls it or the returned undo drops it (the body was sent or let go). */
  trickling(stop: () => number): () => void {
    this.trickles.add(stop);
    return () => this.trickles.delete(stop);
  }

  /** Stops every body that trickles now where it stands; the bytes each had sent. */
  cut(): number[] {
    const stops = [...this.trickles];
    this.trickles.clear();
    return stops.map((stop) => stop());
  }

  /** Consumes one use of the first rule that matches the request. */
  take(method: string, path: string): Fault | null {
    const index = this.rules.findIndex(
      (r) => (!r.method || r.method === method) && (!r.path || path.startsWith(r.path)),
    );
    if (index < 0) return null;
    const rule = this.rules[index];
    rule.times = (rule.times ?? 1) - 1;
    if (rule.times <= 0) this.rules.splice(index, 1);
    const { mode, arg, resumeMs, firstBytes } = rule;
    return { mode, arg, ...(resumeMs !== undefined ? { resumeMs } : {}), ...(firstBytes !== undefined ? { firstBytes } : {}) };
  }
}

/** A reply that stands in for the route's answer, or null when the route must answer. */
export function faultReply(fault: Fault): Reply | null {
  switch (fault.mode) {
    case "unauthorized":
      return errorReply(401, "unauthenticated", "Your session has expired.");
    case "server-error":
      return errorReply(fault.arg ?? 500, "internal_error", "Something went wrong on our side. Try again.");
    case "server-error-empty":
      return { status: fault.arg ?? 503 };
    case "retry-after": {
      const seconds = fault.arg ?? 30;
      const reply = errorReply(429, "rate_limited", "Too many requests. Try again in a moment.");
      return { ...reply, headers: { "retry-after": String(seconds) } };
    }
    case "wrong-shape":
      return { status: 200, json: wrongShapeBody };
    case "not-json":
      return { status: 200, body: "<html><body>Bad gateway</body></html>", headers: { "content-type": "text/html" } };
    case "no-content":
      return { status: 204 };
    case "slow":
    case "drop":
    case "stall":
    case "trickle":
    case "no-cors":
      return null;
  }
}

export const defaultSlowMs = 25_000;
