import { errorReply, type Reply } from "./http.ts";

/** Thrown by a route to answer with this reply; the server catches it. */
export class ReplyError extends Error {
  constructor(readonly reply: Reply) {
    super(`reply ${reply.status}`);
  }
}

export function fail(status: number, code: string, message: string, details?: Record<string, string | number>): never {
  throw new ReplyError(errorReply(status, code, message, details ? { details } : {}));
}

export const notFound = (what: string): never => fail(404, "not_found", `${what} was not found.`);
export const forbidden = (message = "You cannot do that."): never => fail(403, "forbidden", message);

/** The request body checked against the shape the service declares; a 400 "invalid_input" otherwise. */
/** The part of a contract schema the service uses (structural, so the service needs no zod of its own). */
export interface Schema<T> {
  safeParse(value: unknown): { success: true; data: T } | { success: false; error: { issues: { path: (string | number)[]; message: string }[] } };
}

export function parseBody<T>(schema: Schema<T>, body: unknown): T {
  const parsed = schema.safeParse(body ?? {});
  if (parsed.success) return parsed.data;
  const issue = parsed.error.issues[0];
  const path = issue.path.join(".");
  fail(400, "invalid_input", "Some of the details you sent are not valid.", {
    reason: issue.message === "no_fields" ? "no_fields" : "invalid",
    field: path,
    issue: issue.message,
  });
}

/** A query parameter read as an integer in a range, else the fallback. */
export function intParam(value: string | null, fallback: number, min: number, max: number): number {
  const n = value === null || value.trim() === "" ? NaN : Number(value);
  return Number.isInteger(n) ? Math.min(max, Math.max(min, n)) : fallback;
}
