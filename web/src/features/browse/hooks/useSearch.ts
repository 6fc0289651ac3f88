// The search state of one box or screen: a pause after typing, then the shared request.
// Each instance has its own generation counter, so an answer that arrives after a newer
// request started is dropped; unmounting aborts only this instance's wait.
import type { SearchResponse } from "@/api/contracts";
import { useCallback, useEffect, useRef, useState } from "react";
import { emptySearchResults, isAbortError, normaliseQuery, peekSearchCache, requestSearch, SearchRequestError } from "../api/search";

export const minimumQueryLength = 2;
export const searchDebounceMs = 250;
export const throttledMessage = "You are searching a little too fast. Try again shortly.";
export const unavailableMessage = "Search is temporarily unavailable.";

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
export function useSearchMachine(text: string, { debounceMs, clearOnError }: { debounceMs: number; clearOnError: boolean }) {
  const [state, setState] = useState<SearchMachineState>(() => initialState(text));
  const controller = useRef<AbortController | null>(null);
  const generation = useRef(0);

  const abort = useCallback(() => {
    generation.current += 1;
    controller.current?.abort();
    controller.current = null;
  }, []);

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
    return () => clearTimeout(timer);
  }, [text, debounceMs, clearOnError, abort]);

  useEffect(() => abort, [abort]);

  return { ...state, abort };
}

export interface UseSearchResult {
  query: string;
  setQuery(query: string): void;
  response: SearchResponse;
  status: SearchStatus;
  errorMessage: string | null;
  retryAfterSeconds: number | null;
}

export function searchErrorMessage(error: unknown): string {
  return error instanceof SearchRequestError && error.status === 429 ? throttledMessage : unavailableMessage;
}

export function useSearch(initial = "", debounceMs = searchDebounceMs): UseSearchResult {
  const [query, setQuery] = useState(initial);
  const { response, status, error } = useSearchMachine(query, { debounceMs, clearOnError: false });
  return {
    query,
    setQuery,
    response,
    status,
    errorMessage: status === "error" ? searchErrorMessage(error) : null,
    retryAfterSeconds: status === "error" && error instanceof SearchRequestError ? error.retryAfterSeconds : null,
  };
}

/** Whether an answer belongs to the text as typed now. */
export const answersText = (response: SearchResponse, text: string) => normaliseQuery(response.query) === normaliseQuery(text);
