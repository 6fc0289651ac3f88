// The add-songs search of a playlist: the songs the service finds for what was typed, asked
// for once the text has rested for half a second.
import { useEffect, useState } from "react";
import { apiEndpoints } from "@/api";
import type { CatalogItem } from "@/api/contracts";
import { useDebouncedValue } from "@/design";

export const songSearchDelayMs = 500;

async function searchSongs(text: string): Promise<CatalogItem[]> {
  const result = await apiEndpoints.search(text);
  const tracks = result.ok ? result.value.tracks : [];
  return tracks.map(
    (hit): CatalogItem => ({
      provider: "tarvello",
      providerTrackId: hit.providerId,
      entityType: "track",
      title: hit.title,
      subtitle: hit.subtitle,
      artistNames: hit.artists.map((artist) => artist.name),
      albumTitle: null,
      artworkUrl: hit.artworkUrl,
      durationMs: hit.durationMs,
      releaseYear: null,
      language: null,
      permaUrl: null,
    }),
  );
}

/** The found songs of `text` (trimmed); null while nothing is asked, and `searching` while an answer is awaited. */
export function useSongSearch(text: string): { results: CatalogItem[] | null; searching: boolean } {
  const settled = useDebouncedValue(text, songSearchDelayMs);
  const [results, setResults] = useState<CatalogItem[] | null>(null);
  const [searching, setSearching] = useState(false);

  useEffect(() => {
    if (settled === "") {
      setResults(null);
      setSearching(false);
      return;
    }
    // A late answer to an older text must not replace the newer one's.
    let current = true;
    setSearching(true);
    void searchSongs(settled)
      .catch(() => [])
      .then((items) => {
        if (!current) return;
        setResults(items);
        setSearching(false);
      });
    return () => {
      current = false;
    };
  }, [settled]);

  // Cleared text shows no results at once, without waiting for the delay.
  return text === "" ? { results: null, searching: false } : { results, searching };
}
