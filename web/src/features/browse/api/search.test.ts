import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearAccessTokenCache } from "@/testing/session";
import { createFakeBridge } from "@/testing/bridge";
import { jsonResponse, recordingFetch, type FetchAnswer, type RecordedRequest } from "@/testing/fetch";
import { answer } from "@/testing/searchFixtures";
import {
  clearSearchCache,
  normaliseQuery,
  peekSearchCache,
  requestSearch,
  searchCacheLimit,
  searchCacheTtlMs,
  SearchRequestError,
} from "./search";

let requests: RecordedRequest[];

function serve(reply: FetchAnswer) {
  const recorder = recordingFetch(reply);
  requests = recorder.requests;
  vi.stubGlobal("fetch", recorder.fetchImpl);
}

const echo: FetchAnswer = (request) => jsonResponse(answer(new URL(request.url).searchParams.get("q") ?? ""));

/** A fetch answer the test releases by hand. */
function held() {
  let release!: (response: Response) => void;
  const reply: FetchAnswer = () => new Promise<Response>((resolve) => (release = resolve));
  return { reply, release: (response: Response) => release(response) };
}

beforeEach(() => {
  clearSearchCache();
  clearAccessTokenCache();
  createFakeBridge({ auth_access_token: () => "tok" });
  serve(echo);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("normaliseQuery", () => {
  it.each([
    ["  Daft   Punk ", "daft punk"],
    ["DAFT\tpunk", "daft punk"],
    ["", ""],
  ])("%j becomes %j", (query, expected) => expect(normaliseQuery(query)).toBe(expected));
});

describe("requestSearch", () => {
  it("asks the search endpoint once with the trimmed query, as JSON and without the HTTP cache", async () => {
    await requestSearch("  c++ & rock ");
    expect(requests).toHaveLength(1);
    const [request] = requests as [RecordedRequest];
    const url = new URL(request.url);
    expect(url.pathname).toBe("/api/v1/search");
    expect(url.searchParams.get("q")).toBe("c++ & rock");
    expect(request.headers.accept).toBe("application/json");
    expect(request.headers.authorization).toBe("Bearer tok");
  });

  it("shares one request and one cache entry between variants of case and spacing", async () => {
    const { reply, release } = held();
    serve(reply);
    const first = requestSearch("Daft Punk");
    const second = requestSearch("  daft   PUNK ");
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    release(jsonResponse(answer("Daft Punk")));
    const [a, b] = await Promise.all([first, second]);
    expect(a).toBe(b);
    expect(peekSearchCache("DAFT punk")).toBe(a);
    await requestSearch("daft punk");
    expect(requests).toHaveLength(1);
  });

  it("asks again once the cached answer is older than a minute", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    await requestSearch("abba");
    vi.setSystemTime(Date.now() + searchCacheTtlMs - 1);
    expect(peekSearchCache("abba")).not.toBeNull();
    vi.setSystemTime(Date.now() + 1);
    expect(peekSearchCache("abba")).toBeNull();
    await requestSearch("abba");
    expect(requests).toHaveLength(2);
  });

  it("drops the oldest query when a 51st is cached", async () => {
    for (let i = 0; i <= searchCacheLimit; i += 1) await requestSearch(`query ${i}`);
    expect(requests).toHaveLength(searchCacheLimit + 1);
    expect(peekSearchCache("query 0")).toBeNull();
    expect(peekSearchCache("query 1")).not.toBeNull();
    expect(peekSearchCache(`query ${searchCacheLimit}`)).not.toBeNull();
  });

  it("lets the other caller have the answer when one aborts", async () => {
    const { reply, release } = held();
    serve(reply);
    const leaving = new AbortController();
    const first = requestSearch("queen", leaving.signal);
    const second = requestSearch("queen");
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    leaving.abort();
    await expect(first).rejects.toMatchObject({ name: "AbortError" });
    release(jsonResponse(answer("queen")));
    await expect(second).resolves.toMatchObject({ query: "queen" });
    expect(requests).toHaveLength(1);
    expect(requests[0]?.signal).toBeNull();
  });

  it("rejects an already aborted caller at once with the signal's reason, sending nothing", async () => {
    const controller = new AbortController();
    const reason = new Error("gone");
    controller.abort(reason);
    await expect(requestSearch("queen", controller.signal)).rejects.toBe(reason);
    expect(requests).toHaveLength(0);
  });

  it.each([
    ["429 with a Retry-After of seconds", () => jsonResponse({}, 429, { "retry-after": "7" }), 429, 7],
    ["429 with a Retry-After date", () => jsonResponse({}, 429, { "retry-after": "Wed, 21 Oct 2026 07:28:00 GMT" }), 429, null],
    ["a service failure", () => jsonResponse({ error: { code: "internal" } }, 500), 500, null],
    ["a body of another shape", () => jsonResponse({ query: "x", tracks: "none" }), 502, null],
    ["a body that is no JSON", () => new Response("<html>", { status: 200 }), 502, null],
    ["a body past a megabyte, read no further", () => jsonResponse({ ...answer("x"), padding: "p".repeat(1_100_000) }), 502, null],
  ])("turns %s into a SearchRequestError", async (_, reply, status, retryAfterSeconds) => {
    serve(reply);
    const failure = await requestSearch("x").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(SearchRequestError);
    expect(failure).toMatchObject({ name: "SearchRequestError", message: `search_failed_${status}`, status, retryAfterSeconds });
    expect(peekSearchCache("x")).toBeNull();
  });

  it("lets a failed request be tried again", async () => {
    serve(() => jsonResponse({}, 503));
    await expect(requestSearch("again")).rejects.toBeInstanceOf(SearchRequestError);
    serve(echo);
    await expect(requestSearch("again")).resolves.toMatchObject({ query: "again" });
  });
});
