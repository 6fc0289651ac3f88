import { afterEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { buildApiUrl, createApiClient, type TokenProvider } from "./client";
import { transportErrorHeader } from "./nativeFetch";
import { hangUntilAborted, jsonResponse, recordingFetch, type FetchAnswer } from "@/testing/fetch";

const Thing = z.object({ name: z.string() });
const base = "https://service.test";

function staticTokens(token: string | null = "tok"): TokenProvider {
  return {
    getAccessToken: async () => token,
    refresh: async () => ({ kind: "invalid" }),
    onAuthLost: vi.fn(),
  };
}

function clientWith(answer: FetchAnswer, tokens: TokenProvider = staticTokens()) {
  const recorder = recordingFetch(answer);
  const client = createApiClient({ baseUrl: base, fetchImpl: recorder.fetchImpl, tokens, clientVersion: "test/1" });
  return { client, requests: recorder.requests };
}

describe("buildApiUrl", () => {
  it.each([
    ["https://s//", "x", { a: 1, b: undefined }, "https://s/x?a=1"],
    ["https://s", "/x", { b: undefined }, "https://s/x"],
    ["https://s", "/x", undefined, "https://s/x"],
    ["https://s", "/x?y=1", undefined, "https://s/x?y=1"],
    ["https://s", "/x", { q: "a b&c", n: null, ids: ["1", "2"] }, "https://s/x?q=a+b%26c&n=null&ids=1%2C2"],
  ])("%s + %s + %j", (b, path, query, expected) => {
    expect(buildApiUrl(b, path, query)).toBe(expected);
  });
});

describe("request headers and bodies", () => {
  it.each([
    ["no body", undefined, undefined, undefined],
    ["a JSON object", { a: 1 }, "application/json", '{"a":1}'],
    ["a text", "hi", "application/json", '"hi"'],
  ])("%s", async (_, body, contentType, sent) => {
    const { client, requests } = clientWith(() => jsonResponse({ name: "n" }));
    await client.request({ method: "POST", path: "/p", body, schema: Thing });
    expect(requests[0]?.headers).toEqual({
      accept: "application/json",
      authorization: "Bearer tok",
      "x-tarvello-client": "test/1",
      ...(contentType ? { "content-type": contentType } : {}),
    });
    expect(requests[0]?.body ?? undefined).toBe(sent);
  });

  it("leaves a form's content type to the fetch and sends the form as it is", async () => {
    const { client, requests } = clientWith(() => jsonResponse({}));
    const form = new FormData();
    await client.request({ method: "POST", path: "/p", body: form });
    expect(requests[0]?.headers["content-type"]).toBeUndefined();
    expect(requests[0]?.body).toBe(form);
  });

  it("sends no token for an unauthenticated call and reads its 401 as an ordinary error", async () => {
    const tokens = { ...staticTokens(), refresh: vi.fn() };
    const { client, requests } = clientWith(() => jsonResponse({ error: { code: "nope", message: "No." } }, 401), tokens);
    const result = await client.request({ path: "/p", authenticated: false });
    expect(requests[0]?.headers.authorization).toBeUndefined();
    expect(tokens.refresh).not.toHaveBeenCalled();
    expect(result).toEqual({ ok: false, failure: { code: "nope", message: "No.", httpStatus: 401, retryAfterSeconds: null } });
  });
});

describe("answers", () => {
  it.each([
    ["a valid answer", () => jsonResponse({ name: "n", extra: 1 }), { ok: true, value: { name: "n" } }],
    [
      "a 2xx of the wrong shape",
      () => jsonResponse([{ unexpected: true }]),
      { ok: false, failure: { code: "contract_mismatch", message: "The server returned an unexpected shape.", httpStatus: null, retryAfterSeconds: null } },
    ],
    [
      "a 2xx that is not JSON",
      () => new Response("<html>", { status: 200 }),
      { ok: false, failure: { code: "invalid_response", message: "Malformed response.", httpStatus: null, retryAfterSeconds: null } },
    ],
    [
      "a 204 with a schema",
      () => new Response(null, { status: 204 }),
      { ok: false, failure: { code: "invalid_response", message: "Malformed response.", httpStatus: null, retryAfterSeconds: null } },
    ],
    [
      "a service error with retry-after",
      () => jsonResponse({ error: { code: "rate_limited", message: "Slow down." } }, 429, { "retry-after": "30" }),
      { ok: false, failure: { code: "rate_limited", message: "Slow down.", httpStatus: 429, retryAfterSeconds: 30 } },
    ],
    [
      "a service error whose body names its own wait and details",
      () =>
        jsonResponse({ error: { code: "rate_limited", message: "Slow down.", retryAfterSeconds: 5, details: { reason: "burst" } } }, 429, {
          "retry-after": "30",
        }),
      { ok: false, failure: { code: "rate_limited", message: "Slow down.", httpStatus: 429, retryAfterSeconds: 5, details: { reason: "burst" } } },
    ],
    [
      "a plain-text error with a leading-integer retry-after",
      () => new Response("oops", { status: 503, headers: { "retry-after": " 120abc" } }),
      { ok: false, failure: { code: "http_error", message: "Request failed (503)", httpStatus: 503, retryAfterSeconds: 120 } },
    ],
    [
      "an error with an HTTP-date retry-after",
      () => new Response("", { status: 500, headers: { "retry-after": "Wed, 21 Oct 2015 07:28:00 GMT" } }),
      { ok: false, failure: { code: "http_error", message: "Request failed (500)", httpStatus: 500, retryAfterSeconds: null } },
    ],
  ])("%s", async (_, answer, expected) => {
    const { client } = clientWith(answer);
    expect(await client.request({ path: "/p", schema: Thing })).toEqual(expected);
  });

  describe("with a largest size", () => {
    // {"name":"…"} is 11 bytes around the name.
    const named = (name: string, headers: Record<string, string> = {}) => () => new Response(JSON.stringify({ name }), { status: 200, headers });
    const streamed = (name: string) => () => {
      const bytes = new TextEncoder().encode(JSON.stringify({ name }));
      const body = new ReadableStream<Uint8Array>({
        start(controller) {
          for (let at = 0; at < bytes.length; at += 16) controller.enqueue(bytes.slice(at, at + 16));
          controller.close();
        },
      });
      return new Response(body, { status: 200 });
    };
    const tooLarge = { ok: false, failure: { code: "too_large", message: "The answer is too large.", httpStatus: null, retryAfterSeconds: null } };
    it.each([
      ["an answer of exactly that size", named("x".repeat(89)), { ok: true, value: { name: "x".repeat(89) } }],
      ["an answer one byte longer", named("x".repeat(90)), tooLarge],
      ["an answer whose declared length is longer, before reading it", named("x", { "content-length": "101" }), tooLarge],
      ["an answer sent in pieces, longer than the size", streamed("x".repeat(200)), tooLarge],
      ["an answer sent in pieces, within the size", streamed("x".repeat(80)), { ok: true, value: { name: "x".repeat(80) } }],
      ["an answer of fewer characters than bytes", named("é".repeat(45)), tooLarge],
    ])("%s", async (_, answer, expected) => {
      const parse = vi.spyOn(JSON, "parse");
      const { client } = clientWith(answer);
      expect(await client.request({ path: "/p", schema: Thing, maxBytes: 100 })).toEqual(expected);
      // Nothing longer than the size is parsed.
      expect(parse.mock.calls.every(([text]) => text.length <= 100)).toBe(true);
      parse.mockRestore();
    });
  });

  describe("with no size of its own", () => {
    // Every read is bounded: one that names no size takes the client's.
    const sized = (bytes: number, status = 200) => () => new Response(JSON.stringify({ name: "x".repeat(bytes - 11) }), { status });
    const boundedClient = (answer: FetchAnswer, defaultMaxBytes?: number) =>
      createApiClient({ baseUrl: base, fetchImpl: recordingFetch(answer).fetchImpl, tokens: staticTokens(), defaultMaxBytes });

    it.each([
      ["an answer within the client's size", sized(100), 100, undefined, { ok: true }],
      ["an answer past the client's size", sized(101), 100, undefined, { ok: false, failure: { code: "too_large" } }],
      ["an answer past the client's size, within the call's", sized(150), 100, 200, { ok: true }],
      ["an answer within the client's size, past the call's", sized(150), 200, 100, { ok: false, failure: { code: "too_large" } }],
      ["an error answer whose body is past the client's size", sized(101, 500), 100, undefined, { ok: false, failure: { code: "http_error", httpStatus: 500 } }],
    ])("%s", async (_, answer, clientBytes, callBytes, expected) => {
      const parse = vi.spyOn(JSON, "parse");
      const client = boundedClient(answer, clientBytes);
      expect(await client.request({ path: "/p", schema: Thing, maxBytes: callBytes })).toMatchObject(expected);
      expect(parse.mock.calls.every(([text]) => text.length <= Math.max(clientBytes, callBytes ?? 0))).toBe(true);
      parse.mockRestore();
    });

    it("an error's sentence past any real one is cut", async () => {
      const answer = () => jsonResponse({ error: { code: "bad", message: "word ".repeat(10_000) } }, 400);
      const result = await boundedClient(answer).request({ path: "/p", schema: Thing });
      expect(result).toMatchObject({ ok: false, failure: { code: "bad", httpStatus: 400 } });
      expect(result.ok ? "" : result.failure.message).toHaveLength(500);
    });

    it("the client's own size is some megabytes: no answer of the service comes near, none grows without end", async () => {
      expect(await boundedClient(sized(4_000_000)).request({ path: "/p", schema: Thing })).toMatchObject({ ok: true });
      expect(await boundedClient(sized(40_000_000)).request({ path: "/p", schema: Thing })).toMatchObject({ ok: false, failure: { code: "too_large" } });
    });
  });

  it("does not read the body of a call without a schema", async () => {
    const { client } = clientWith(() => new Response(null, { status: 204 }));
    expect(await client.request({ path: "/p" })).toEqual({ ok: true, value: undefined });
  });
});

describe("failures of the fetch", () => {
  afterEach(() => vi.useRealTimers());

  it("answers a call whose signal is already aborted at once, without sending it", async () => {
    const { client, requests } = clientWith(() => jsonResponse({ name: "n" }));
    const result = await client.request({ path: "/p", signal: AbortSignal.abort() });
    expect(result).toMatchObject({ ok: false, failure: { code: "aborted", message: "Request cancelled." } });
    expect(requests).toHaveLength(0);
  });

  it("tells a caller's abort from the time-out and from a lost connection", async () => {
    const controller = new AbortController();
    const { client } = clientWith((request) =>
      request.url.endsWith("/down") ? Promise.reject(new TypeError("Failed to fetch")) : hangUntilAborted(request),
    );
    const aborted = client.request({ path: "/abort", signal: controller.signal });
    controller.abort();
    const outcomes = await Promise.all([aborted, client.request({ path: "/slow", timeoutMs: 5 }), client.request({ path: "/down" })]);
    expect(outcomes.map((r) => !r.ok && [r.failure.code, r.failure.message])).toEqual([
      ["aborted", "Request cancelled."],
      ["network", "Request timed out."],
      ["network", "Connection lost. Check your network and try again."],
    ]);
  });

  it("gives up after 20 s by default", async () => {
    vi.useFakeTimers();
    const { client, requests } = clientWith(hangUntilAborted);
    const pending = client.request({ path: "/slow" });
    await vi.advanceTimersByTimeAsync(19_999);
    expect(requests[0]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await pending).toMatchObject({ ok: false, failure: { code: "network", message: "Request timed out." } });
  });

  it("turns the host's transport-error answer into a network failure", async () => {
    const { nativeSchemeFetch } = await import("./nativeFetch");
    const stub = vi.spyOn(globalThis, "fetch").mockResolvedValue(
      new Response('{"error":{}}', { status: 502, headers: { [transportErrorHeader]: "1" } }),
    );
    const client = createApiClient({ baseUrl: base, fetchImpl: nativeSchemeFetch, tokens: staticTokens() });
    const result = await client.request({ path: "/p", schema: Thing });
    expect(stub).toHaveBeenCalledOnce();
    expect(result).toEqual({
      ok: false,
      failure: { code: "network", message: "Connection lost. Check your network and try again.", httpStatus: null, retryAfterSeconds: null },
    });
  });
});
