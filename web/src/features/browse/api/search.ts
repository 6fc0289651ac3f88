// The search request shared by the title bar's box and the search screen: one cache of
// recent answers and one request in flight per normalised query. A caller's abort signal
// only detaches that caller; the shared request runs on for the others.
import { desktopApiFetch, readJson } from "@/api";
import { browseMaxBytes, SearchResponse } from "@/api/contracts";

export const searchCacheTtlMs = 60_000;
export const searchCacheLimit = 50;

export const emptySearchResults: SearchResponse = {
  query: "",
  topResult: null,
  tracks: [],
  artists: [],
  albums: [],
  playlists: [],
  degradedProviders: [],
  cached: false,
};

export class SearchRequestError extends Error {
  readonly status: number;
  readonly retryAfterSeconds: number | null;
  /** The answer came but was refused for its size. */
  readonly tooLarge: boolean;

  constructor(status: number, retryAfterSeconds: number | null, { tooLarge = false }: { tooLarge?: boolean } = {}) {
    super(`search_failed_${status}`);
    this.name = "SearchRequestError";
    this.status = status;
    this.retryAfterSeconds = retryAfterSeconds;
    this.tooLarge = tooLarge;
  }
}

/**
 * The longest query searched. A song's title with its artist fits many times over; a longer
 * text (a paste gone wrong) is cut rather than sent whole, as the address it makes outgrows
 * what the service takes and the search then fails.
 */
export const maxQueryLength = 200;

/** The text cut to `maxQueryLength` characters, never between the halves of a surrogate pair. */
export function boundQuery(text: string): string {
  if (text.length <= maxQueryLength) return text;
  const cut = text.slice(0, maxQueryLength);
  return /[\uD800-\uDBFF]$/.test(cut) ? cut.slice(0, -1) : cut;
}

/** The cache and in-flight key: lower case, runs of white space folded, trimmed. */
export function normaliseQuery(query: string): string {
  return query.replace(/\s+/g, " ").trim().toLowerCase();
}

interface CacheEntry {
  answer: SearchResponse;
  expiresAt: number;
}

// Insertion order is age: the first key is the oldest entry.
const cache = new Map<string, CacheEntry>();
const inFlight = new Map<string, Promise<SearchResponse>>();

/** The cached answer of the query while it is fresh, else null. */
export function peekSearchCache(query: string): SearchResponse | null {
  const entry = cache.get(normaliseQuery(query));
  return entry && entry.expiresAt > Date.now() ? entry.answer : null;
}

/** Forgets every cached answer; for tests. In-flight requests are left to settle. */
export function clearSearchCache(): void {
  cache.clear();
}

function remember(key: string, answer: SearchResponse): void {
  cache.delete(key);
  cache.set(key, { answer, expiresAt: Date.now() + searchCacheTtlMs });
  while (cache.size > searchCacheLimit) {
    const oldest = cache.keys().next().value;
    if (oldest === undefined) break;
    cache.delete(oldest);
  }
}

/** A Retry-After of whole seconds; a date or anything else is unknown. */
function retryAfterOf(response: Response): number | null {
  const value = response.headers.get("retry-after")?.trim() ?? "";
  return /^\d+$/.test(value) ? Number.parseInt(value, 10) : null;
}

async function fetchSearch(query: string): Promise<SearchResponse> {
  const response = await desktopApiFetch(`/api/search?q=${encodeURIComponent(query)}`, {
    headers: { accept: "application/json" },
    cache: "no-store",
  });
  if (!response.ok) {
    response.body?.cancel().catch(() => undefined);
    throw new SearchRequestError(response.status, retryAfterOf(response));
  }
  const body = await readJson(response, browseMaxBytes);
  if (!body.ok) throw new SearchRequestError(502, null, { tooLarge: body.tooLarge === true });
  const parsed = SearchResponse.safeParse(body.value);
  if (!parsed.success) throw new SearchRequestError(502, null);
  return parsed.data;
}

function sharedRequest(key: string, query: string): Promise<SearchResponse> {
  const running = inFlight.get(key);
  if (running) return running;
  const request = fetchSearch(query)
    .then((answer) => {
      remember(key, answer);
      return answer;
    })
    .finally(() => inFlight.delete(key));
  inFlight.set(key, request);
  return request;
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

export function requestSearch(query: string, signal?: AbortSignal): Promise<SearchResponse> {
  const cached = peekSearchCache(query);
  if (cached) return Promise.resolve(cached);
  if (signal?.aborted) return Promise.reject(abortReason(signal));
  const shared = sharedRequest(normaliseQuery(query), query.trim());
  if (!signal) return shared;
  return new Promise<SearchResponse>((resolve, reject) => {
    const onAbort = () => reject(abortReason(signal));
    signal.addEventListener("abort", onAbort, { once: true });
    shared.then(
      (answer) => {
        signal.removeEventListener("abort", onAbort);
        resolve(answer);
      },
      (error: unknown) => {
        signal.removeEventListener("abort", onAbort);
        reject(error);
      },
    );
  });
}

export function isAbortError(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}
