import { useEffect, useRef, useState } from "react";
import { desktopApiFetch } from "@/api";
import { OnboardingArtistSearch, type OnboardingArtist } from "@/api/contracts";
import { artistSearchDebounceMs, artistSearchMinLength } from "../taste";

export type ArtistSearchStatus = "idle" | "debouncing" | "loading" | "ready" | "error";

export const searchTooFastMessage = "You are searching a little too fast. Try again shortly.";
export const searchUnavailableMessage = "Artist search is temporarily unavailable.";

interface SearchState {
  artists: OnboardingArtist[];
  status: ArtistSearchStatus;
  errorMessage: string | null;
}

const idle: SearchState = { artists: [], status: "idle", errorMessage: null };

/** Searches artists 300 ms after typing stops; a newer search cancels the older one and its answer. */
export function useArtistSearch() {
  const [query, setQuery] = useState("");
  const [state, setState] = useState<SearchState>(idle);
  const controller = useRef<AbortController | null>(null);
  const sequence = useRef(0);
  const applied = useRef(0);

  useEffect(() => {
    const trimmed = query.trim();
    if (trimmed.length < artistSearchMinLength) {
      controller.current?.abort();
      controller.current = null;
      applied.current = ++sequence.current;
      setState(idle);
      return;
    }
    setState((previous) => ({ ...previous, status: "debouncing" }));
    const timer = window.setTimeout(async () => {
      controller.current?.abort();
      const abort = new AbortController();
      controller.current = abort;
      const mine = ++sequence.current;
      setState((previous) => ({ ...previous, status: "loading", errorMessage: null }));
      const apply = (next: SearchState) => {
        if (mine <= applied.current) return;
        applied.current = mine;
        setState(next);
      };
      const failed = (message: string) => apply({ artists: [], status: "error", errorMessage: message });
      try {
        const response = await desktopApiFetch(`/api/onboarding/artists?q=${encodeURIComponent(trimmed)}`, {
          headers: { accept: "application/json" },
          cache: "no-store",
          signal: abort.signal,
        });
        if (abort.signal.aborted) return;
        if (!response.ok) return failed(response.status === 429 ? searchTooFastMessage : searchUnavailableMessage);
        const parsed = OnboardingArtistSearch.safeParse(await response.json().catch(() => undefined));
        if (abort.signal.aborted) return;
        if (!parsed.success) return failed(searchUnavailableMessage);
        apply({ artists: parsed.data.artists, status: "ready", errorMessage: null });
      } catch {
        if (!abort.signal.aborted) failed(searchUnavailableMessage);
      }
    }, artistSearchDebounceMs);
    return () => window.clearTimeout(timer);
  }, [query]);

  useEffect(() => () => controller.current?.abort(), []);

  return { query, setQuery, ...state };
}
