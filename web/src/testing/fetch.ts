// Helpers for the tests of the page's road to the service.

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: BodyInit | null;
  signal: AbortSignal | null;
  cache: RequestCache | null;
}

export type FetchAnswer = (request: RecordedRequest) => Response | Promise<Response>;

/** A fetch that records every request and answers from the given function. */
export function recordingFetch(answer: FetchAnswer = () => jsonResponse({})) {
  const requests: RecordedRequest[] = [];
  const fetchImpl = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const request: RecordedRequest = {
      url: typeof input === "string" ? input : input instanceof URL ? input.href : input.url,
      method: init.method ?? "GET",
      headers: Object.fromEntries(new Headers(init.headers).entries()),
      body: init.body ?? null,
      signal: init.signal ?? null,
      cache: init.cache ?? null,
    };
    requests.push(request);
    if (request.signal?.aborted) throw request.signal.reason;
    return answer(request);
  };
  return { fetchImpl, requests };
}

export function jsonResponse(body: unknown, status = 200, headers: Record<string, string> = {}): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { "content-type": "application/json", ...headers },
  });
}

/** A fetch answer that never arrives; it fails the way a browser fetch does when aborted. */
export function hangUntilAborted(request: RecordedRequest): Promise<Response> {
  return new Promise((_, reject) => {
    request.signal?.addEventListener("abort", () => reject(request.signal?.reason));
  });
}
