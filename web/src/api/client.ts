// The page's one API client. A call resolves to {ok: true, value} or {ok: false, failure}
// and never rejects: cancellation, time-outs, a lost session, service refusals and answers
// of the wrong shape all arrive as failure records whose message is a sentence for the user.
import type { z } from "zod";
import { ApiErrorBody } from "./contracts";

export interface ApiFailure {
  code: string;
  message: string;
  httpStatus: number | null;
  retryAfterSeconds: number | null;
  details?: Record<string, string | number>;
}

export type ApiResult<T> = { ok: true; value: T } | { ok: false; failure: ApiFailure };

export type RefreshOutcome = { kind: "ok"; accessToken: string } | { kind: "invalid" } | { kind: "unavailable" };

export interface TokenProvider {
  getAccessToken(): Promise<string | null>;
  refresh(): Promise<RefreshOutcome>;
  onAuthLost(): void;
}

export interface ApiClientOptions {
  baseUrl: string;
  fetchImpl?: typeof fetch;
  tokens?: TokenProvider;
  clientVersion?: string;
  defaultTimeoutMs?: number;
  /** The most bytes of an answer whose call names no `maxBytes`; `answerMaxBytes` by default. */
  defaultMaxBytes?: number;
}

export type QueryValue = string | number | boolean | null | undefined | readonly (string | number)[];
export type QueryRecord = Record<string, QueryValue>;

export interface RequestOptions<S extends z.ZodTypeAny | undefined = undefined> {
  method?: string;
  path: string;
  query?: QueryRecord;
  body?: unknown;
  schema?: S;
  authenticated?: boolean;
  timeoutMs?: number;
  signal?: AbortSignal;
  /** The fetch cache mode; "no-store" for answers that must never come from a cache. */
  cache?: RequestCache;
  /**
   * The most bytes an answer may have: a longer one is not read further nor parsed, and fails
   * with "too_large". Every read is bounded: a call that names no size takes the client's
   * (`defaultMaxBytes`); reads whose answers are drawn whole name a smaller one.
   */
  maxBytes?: number;
  /**
   * A change of the user's own (see the page's changes): the request carries the host's mark of
   * one, and a quit waits for its answer. Nothing else is marked.
   */
  userChange?: boolean;
}

/** The header, and its one value, by which the host tells the user's own changes from the page's other writes. */
export const userChangeHeader = "x-tarvello-change";
export const userChangeMark = "1";

export type ResultOf<S> = S extends z.ZodTypeAny ? z.output<S> : undefined;

export interface ApiClient {
  request<S extends z.ZodTypeAny | undefined = undefined>(options: RequestOptions<S>): Promise<ApiResult<ResultOf<S>>>;
}

export const defaultTimeoutMs = 20_000;

/**
 * The largest answer the client reads when a call names no size: far past any answer of the
 * service (a library of thousands of songs is a few megabytes), so that a runaway one is
 * refused before its parse holds the page and its memory.
 */
export const answerMaxBytes = 16 * 1024 * 1024;

/** The largest error answer read; an error body is a code and a sentence. */
const errorMaxBytes = 65_536;

/** The service's error sentence as the page shows it: a runaway one is cut. */
const errorMessageMaxLength = 500;

export function apiFailure(
  code: string,
  message: string,
  httpStatus: number | null = null,
  retryAfterSeconds: number | null = null,
  details?: Record<string, string | number>,
): ApiFailure {
  const failure: ApiFailure = { code, message, httpStatus, retryAfterSeconds };
  if (details !== undefined) failure.details = details;
  return failure;
}

const fail = (failure: ApiFailure) => ({ ok: false, failure }) as const;

/** What the page says of an answer refused for its size, wherever it was asked for. */
export const tooLargeMessage = "The answer is too large.";

const failures = {
  aborted: () => apiFailure("aborted", "Request cancelled."),
  timedOut: () => apiFailure("network", "Request timed out."),
  connectionLost: () => apiFailure("network", "Connection lost. Check your network and try again."),
  renewalUnavailable: () => apiFailure("network", "Could not reach Tarvello. Try again."),
  retryFailed: () => apiFailure("network", "Connection lost. Try again."),
  sessionExpired: () => apiFailure("unauthenticated", "Your session expired. Sign in again.", 401),
  malformed: () => apiFailure("invalid_response", "Malformed response."),
  mismatch: () => apiFailure("contract_mismatch", "The server returned an unexpected shape."),
  tooLarge: () => apiFailure("too_large", tooLargeMessage),
};

export function buildApiUrl(base: string, path: string, query?: QueryRecord): string {
  const prefix = base.replace(/\/+$/, "") + (path.startsWith("/") ? path : `/${path}`);
  if (!query) return prefix;
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value !== undefined) params.append(key, String(value));
  }
  const text = params.toString();
  return text === "" ? prefix : `${prefix}?${text}`;
}

/** A leading-integer reading of "retry-after"; an HTTP date or nothing gives null. */
function retryAfterHeader(response: Response): number | null {
  const value = Number.parseInt(response.headers.get("retry-after") ?? "", 10);
  return Number.isNaN(value) ? null : value;
}

/** The body parsed as JSON; a body that proves longer than `maxBytes` is neither read further nor parsed: `tooLarge`. */
export async function readJson(response: Response, maxBytes: number): Promise<{ ok: true; value: unknown } | { ok: false; tooLarge?: true }> {
  try {
    const text = await boundedText(response, maxBytes);
    if (text === null) return { ok: false, tooLarge: true };
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

/** The body as text, or null as soon as it proves longer than `maxBytes`. */
async function boundedText(response: Response, maxBytes: number): Promise<string | null> {
  const declared = Number.parseInt(response.headers.get("content-length") ?? "", 10);
  if (declared > maxBytes) {
    void response.body?.cancel().catch(() => undefined);
    return null;
  }
  if (!response.body) {
    const text = await response.text();
    return new TextEncoder().encode(text).byteLength > maxBytes ? null : text;
  }
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let text = "";
  let size = 0;
  for (let piece = await reader.read(); !piece.done; piece = await reader.read()) {
    size += piece.value.byteLength;
    if (size > maxBytes) {
      void reader.cancel().catch(() => undefined);
      return null;
    }
    text += decoder.decode(piece.value, { stream: true });
  }
  return text + decoder.decode();
}

async function errorFailure(response: Response, maxBytes: number): Promise<ApiFailure> {
  const headerValue = retryAfterHeader(response);
  const json = await readJson(response, Math.min(maxBytes, errorMaxBytes));
  const body = json.ok ? ApiErrorBody.safeParse(json.value) : null;
  if (body?.success) {
    const { code, message, retryAfterSeconds, details } = body.data.error;
    const shown = message.length > errorMessageMaxLength ? `${message.slice(0, errorMessageMaxLength - 1)}…` : message;
    return apiFailure(code, shown, response.status, retryAfterSeconds ?? headerValue, details);
  }
  return apiFailure("http_error", `Request failed (${response.status})`, response.status, headerValue);
}

function isAbortError(error: unknown): boolean {
  return typeof error === "object" && error !== null && "name" in error && error.name === "AbortError";
}

function abortError(): DOMException {
  return new DOMException("The operation was aborted.", "AbortError");
}

export function createApiClient(options: ApiClientOptions): ApiClient {
  const { baseUrl, tokens, clientVersion } = options;
  const clientTimeoutMs = options.defaultTimeoutMs ?? defaultTimeoutMs;
  const clientMaxBytes = options.defaultMaxBytes ?? answerMaxBytes;
  let renewal: Promise<RefreshOutcome> | null = null;

  function renew(provider: TokenProvider): Promise<RefreshOutcome> {
    renewal ??= Promise.resolve()
      .then(() => provider.refresh())
      .catch((): RefreshOutcome => ({ kind: "unavailable" }))
      .finally(() => {
        renewal = null;
      });
    return renewal;
  }

  async function send(request: RequestOptions<z.ZodTypeAny | undefined>, token: string | null): Promise<Response> {
    const { signal } = request;
    if (signal?.aborted) throw abortError();
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), request.timeoutMs ?? clientTimeoutMs);
    const forwardAbort = () => controller.abort();
    signal?.addEventListener("abort", forwardAbort);

    const { body } = request;
    const headers: Record<string, string> = { accept: "application/json" };
    // A form's multipart type, with its boundary, is set by the fetch that encodes it.
    if (body !== undefined && !(body instanceof FormData)) headers["content-type"] = "application/json";
    if (token !== null) headers.authorization = `Bearer ${token}`;
    if (clientVersion !== undefined) headers["x-tarvello-client"] = clientVersion;
    if (request.userChange === true) headers[userChangeHeader] = userChangeMark;
    const init: RequestInit = { method: request.method ?? "GET", headers, signal: controller.signal };
    if (request.cache !== undefined) init.cache = request.cache;
    if (body instanceof FormData) init.body = body;
    else if (body !== undefined) init.body = JSON.stringify(body);

    const fetchImpl = options.fetchImpl ?? fetch;
    try {
      return await fetchImpl(buildApiUrl(baseUrl, request.path, request.query), init);
    } finally {
      clearTimeout(timer);
      signal?.removeEventListener("abort", forwardAbort);
    }
  }

  function firstAttemptFailure(error: unknown, signal: AbortSignal | undefined): ApiFailure {
    if (signal?.aborted) return failures.aborted();
    if (isAbortError(error)) return failures.timedOut();
    return failures.connectionLost();
  }

  async function answerAfterRenewal(
    request: RequestOptions<z.ZodTypeAny | undefined>,
    provider: TokenProvider,
  ): Promise<Response | ApiFailure> {
    const outcome = await renew(provider);
    if (outcome.kind === "unavailable") return failures.renewalUnavailable();
    if (outcome.kind === "invalid") {
      provider.onAuthLost();
      return failures.sessionExpired();
    }
    let response: Response;
    try {
      response = await send(request, outcome.accessToken);
    } catch {
      return failures.retryFailed();
    }
    if (response.status === 401) {
      provider.onAuthLost();
      return failures.sessionExpired();
    }
    return response;
  }

  async function request(
    request: RequestOptions<z.ZodTypeAny | undefined>,
  ): Promise<ApiResult<unknown>> {
    // An already cancelled call is answered at once and never sent.
    if (request.signal?.aborted) return fail(failures.aborted());
    const authenticated = request.authenticated ?? true;
    const provider = authenticated ? tokens : undefined;
    const token = provider ? await provider.getAccessToken().catch(() => null) : null;

    let response: Response;
    try {
      response = await send(request, token);
    } catch (error) {
      return fail(firstAttemptFailure(error, request.signal));
    }

    if (response.status === 401 && provider) {
      const renewed = await answerAfterRenewal(request, provider);
      if (!(renewed instanceof Response)) return fail(renewed);
      response = renewed;
    }

    const maxBytes = request.maxBytes ?? clientMaxBytes;
    if (!response.ok) return fail(await errorFailure(response, maxBytes));
    if (!request.schema) return { ok: true, value: undefined };
    const json = await readJson(response, maxBytes);
    if (!json.ok) return fail(json.tooLarge ? failures.tooLarge() : failures.malformed());
    const parsed = request.schema.safeParse(json.value);
    return parsed.success ? { ok: true, value: parsed.data } : fail(failures.mismatch());
  }

  // The generic signature is the schema's promise: a value only ever comes from its parse.
  return { request } as ApiClient;
}
