// The add-songs search of a playlist: the songs the service finds for what was typed, asked
// for once the text has rested for half a second.
import { useEffect, useState } from "react";
import type { CatalogItem } from "@/api/contracts";
import { useDebouncedValue } from "@/design";
import { searchSongsToAdd } from "../api/songSearch";

export const songSearchDelayMs = 500;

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
    void searchSongsToAdd(settled)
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
