// The search state of one box or screen: a pause after typing, then the shared request.
// Each instance has its own generation counter, so an answer that arrives after a newer
// request started is dropped; unmounting aborts only this instance's wait.
import { getConnectivityMonitor, tooLargeMessage } from "@/api";
import type { SearchResponse } from "@/api/contracts";
import { useCallback, useEffect, useRef, useState } from "react";
import { emptySearchResults, isAbortError, normaliseQuery, peekSearchCache, requestSearch, SearchRequestError } from "../api/search";

export const minimumQueryLength = 2;
export const searchDebounceMs = 250;
export const throttledMessage = "You are searching a little too fast. Try again shortly.";
export const unavailableMessage = "Search is temporarily unavailable.";
/** How long a failed search waits before it asks again by itself, by the failures in a row; the last repeats. */
export const searchRecoveryDelaysMs = [3_000, 6_000, 15_000, 30_000] as const;

export type SearchStatus = "idle" | "debouncing" | "loading" | "ready" | "error";

export interface SearchMachineState {
  response: SearchResponse;
  status: SearchStatus;
  error: unknown;
}

const isSearchable = (text: string) => text.trim().length >= minimumQueryLength;

function initialState(text: string): SearchMachineState {
  const cached = isSearchable(text) ? peekSearchCache(text) : null;
  if (cached) return { response: cached, status: "ready", error: null };
  return { response: emptySearchResults, status: isSearchable(text) ? "loading" : "idle", error: null };
}

/**
 * Follows `text`: short text is idle, a fresh cached answer is shown at once, anything
 * else is asked for after `debounceMs` (at once for 0). On failure the last answer is
 * kept, or cleared with `clearOnError`.
 */
export function useSearchMachine(
  text: string,
  { debounceMs, clearOnError, attempt = 0 }: { debounceMs: number; clearOnError: boolean; /** A change asks again for the same text. */ attempt?: number },
) {
  const [state, setState] = useState<SearchMachineState>(() => initialState(text));
  const controller = useRef<AbortController | null>(null);
  const generation = useRef(0);
  const pause = useRef<ReturnType<typeof setTimeout> | null>(null);

  const abort = useCallback(() => {
    generation.current += 1;
    controller.current?.abort();
    controller.current = null;
    // A pause still running would send the request it was waiting for after all.
    if (pause.current !== null) clearTimeout(pause.current);
    pause.current = null;
  }, []);

  /** Drops the wait or the request in flight, if any; the last answer stays. */
  const cancel = useCallback(() => {
    abort();
    setState((previous) => (previous.status === "debouncing" || previous.status === "loading" ? { ...previous, status: "idle" } : previous));
  }, [abort]);

  useEffect(() => {
    const trimmed = text.trim();
    if (trimmed.length < minimumQueryLength) {
      abort();
      setState({ response: emptySearchResults, status: "idle", error: null });
      return;
    }
    const cached = peekSearchCache(trimmed);
    if (cached) {
      abort();
      setState({ response: cached, status: "ready", error: null });
      return;
    }
    const start = () => {
      pause.current = null;
      abort();
      const current = new AbortController();
      controller.current = current;
      const asked = generation.current;
      setState((previous) => ({ ...previous, status: "loading", error: null }));
      requestSearch(trimmed, current.signal).then(
        (response) => {
          if (asked === generation.current) setState({ response, status: "ready", error: null });
        },
        (error: unknown) => {
          if (asked !== generation.current || (isAbortError(error) && current.signal.aborted)) return;
          setState((previous) => ({ response: clearOnError ? emptySearchResults : previous.response, status: "error", error }));
        },
      );
    };
    if (debounceMs <= 0) {
      start();
      return;
    }
    setState((previous) => ({ ...previous, status: "debouncing" }));
    const timer = setTimeout(start, debounceMs);
    pause.current = timer;
    return () => {
      clearTimeout(timer);
      if (pause.current === timer) pause.current = null;
    };
  }, [text, debounceMs, clearOnError, abort, attempt]);

  useEffect(() => abort, [abort]);

  return { ...state, cancel };
}

export interface UseSearchResult {
  query: string;
  setQuery(query: string): void;
  response: SearchResponse;
  status: SearchStatus;
  errorMessage: string | null;
  retryAfterSeconds: number | null;
  /** Asks again at once for the current query. */
  retry(): void;
}

export function searchErrorMessage(error: unknown): string {
  if (!(error instanceof SearchRequestError)) return unavailableMessage;
  if (error.tooLarge) return tooLargeMessage;
  return error.status === 429 ? throttledMessage : unavailableMessage;
}

/** The wait before a failed search asks again: the service's Retry-After, else a growing pause. */
export function searchRecoveryDelay(error: unknown, failuresInRow: number): number {
  if (error instanceof SearchRequestError && error.retryAfterSeconds !== null) return error.retryAfterSeconds * 1000;
  return searchRecoveryDelaysMs[Math.min(Math.max(failuresInRow - 1, 0), searchRecoveryDelaysMs.length - 1)]!;
}

/**
 * Asks again after a failure: once the wait of {@link searchRecoveryDelay} is over, or as soon
 * as the connection comes back, whichever is first.
 */
function useSearchRecovery(status: SearchStatus, error: unknown, query: string, retry: () => void): void {
  const failures = useRef(0);
  useEffect(() => {
    failures.current = 0;
  }, [query]);
  useEffect(() => {
    if (status === "ready") failures.current = 0;
    if (status !== "error") return;
    failures.current += 1;
    const timer = setTimeout(retry, searchRecoveryDelay(error, failures.current));
    const monitor = getConnectivityMonitor();
    let wasOnline = monitor.isOnline();
    const unsubscribe = monitor.subscribe((online) => {
      if (online && !wasOnline) retry();
      wasOnline = online;
    });
    return () => {
      clearTimeout(timer);
      unsubscribe();
    };
  }, [status, error, retry]);
}

export function useSearch(initial = "", debounceMs = searchDebounceMs): UseSearchResult {
  const [query, setQuery] = useState(initial);
  const [attempt, setAttempt] = useState(0);
  const retry = useCallback(() => setAttempt((count) => count + 1), []);
  const { response, status, error } = useSearchMachine(query, { debounceMs, clearOnError: false, attempt });
  useSearchRecovery(status, error, query, retry);
  return {
    query,
    setQuery,
    response,
    status,
    errorMessage: status === "error" ? searchErrorMessage(error) : null,
    retryAfterSeconds: status === "error" && error instanceof SearchRequestError ? error.retryAfterSeconds : null,
    retry,
  };
}

/** Whether an answer belongs to the text as typed now. */
export const answersText = (response: SearchResponse, text: string) => normaliseQuery(response.query) === normaliseQuery(text);
