// The sort options of song lists, the stored choice per list and the display order.
import { useCallback, useEffect, useMemo, useState } from "react";
import type { TrackView } from "@/api";

export type TrackSortKey = "custom" | "added" | "oldest" | "title" | "artist" | "album" | "duration";

export const trackSortOptions: readonly { key: TrackSortKey; label: string }[] = [
  { key: "custom", label: "Custom order" },
  { key: "added", label: "Recently added" },
  { key: "oldest", label: "Oldest added" },
  { key: "title", label: "Title" },
  { key: "artist", label: "Artist" },
  { key: "album", label: "Album" },
  { key: "duration", label: "Duration" },
];

const sortKeys = new Set<string>(trackSortOptions.map((option) => option.key));

export function isTrackSortKey(value: unknown): value is TrackSortKey {
  return typeof value === "string" && sortKeys.has(value);
}

// Case and accents ignored; digit runs compare by value ("Song 2" before "Song 10").
const collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });

const artistText = (track: TrackView) => track.artists.map((artist) => artist.name).join(", ");

/** The display order: indices into `tracks`. Stable, so equal keys keep the list's order. */
export function sortedTrackOrder(tracks: readonly TrackView[], addedAtMs: readonly (number | null | undefined)[] | undefined, key: TrackSortKey): number[] {
  const order = tracks.map((_, index) => index);
  if (key === "custom") return order;
  // A missing added time counts as 0: the oldest of all.
  const added = (index: number) => addedAtMs?.[index] ?? 0;
  const compare: (a: number, b: number) => number = {
    added: (a: number, b: number) => added(b) - added(a),
    oldest: (a: number, b: number) => added(a) - added(b),
    title: (a: number, b: number) => collator.compare(tracks[a].title, tracks[b].title),
    artist: (a: number, b: number) => collator.compare(artistText(tracks[a]), artistText(tracks[b])),
    album: (a: number, b: number) => collator.compare(tracks[a].albumTitle ?? "", tracks[b].albumTitle ?? ""),
    duration: (a: number, b: number) => tracks[a].durationMs - tracks[b].durationMs,
  }[key];
  return order.sort(compare);
}

export function useSortedTrackOrder(tracks: readonly TrackView[], addedAtMs: readonly (number | null | undefined)[] | undefined, key: TrackSortKey): number[] {
  return useMemo(() => sortedTrackOrder(tracks, addedAtMs, key), [tracks, addedAtMs, key]);
}

function readStored(storageKey: string): TrackSortKey | null {
  try {
    const value = window.localStorage.getItem(storageKey);
    return isTrackSortKey(value) ? value : null;
  } catch {
    return null;
  }
}

/**
 * The chosen sort of one list, kept in web storage under `storageKey`. A list whose key has
 * nothing stored starts from `defaultKey`, not from the sort of the list shown before it.
 */
export function useStoredSort(storageKey: string, defaultKey: TrackSortKey): [TrackSortKey, (key: TrackSortKey) => void] {
  // Read at once, so that a long list is not laid out a second time when the effect finds
  // the same choice stored.
  const [chosen, setChosen] = useState<{ storageKey: string; key: TrackSortKey }>(() => ({
    storageKey,
    key: readStored(storageKey) ?? defaultKey,
  }));

  useEffect(() => {
    const key = readStored(storageKey) ?? defaultKey;
    setChosen((current) => (current.storageKey === storageKey && current.key === key ? current : { storageKey, key }));
  }, [storageKey, defaultKey]);

  const set = useCallback(
    (key: TrackSortKey) => {
      setChosen({ storageKey, key });
      try {
        window.localStorage.setItem(storageKey, key);
      } catch {
        // Storage refused: the choice holds until the list is left.
      }
    },
    [storageKey],
  );

  // Between a key change and the effect reading storage, the previous list's choice never shows.
  return [chosen.storageKey === storageKey ? chosen.key : defaultKey, set];
}
