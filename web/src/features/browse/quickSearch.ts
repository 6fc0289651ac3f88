// The entries of the title bar's suggestion list: up to three query suggestions (the
// typed text first) and up to six of the answer's best results.
import type { SearchHit, SearchResponse } from "@/api/contracts";

export type QuickSearchEntry =
  | { kind: "query"; id: string; label: string }
  | { kind: "result"; id: string; result: SearchHit };

export const quickSearchCaps = { tracks: 4, artists: 3, albums: 2, playlists: 2 } as const;
export const quickSearchResultLimit = 6;
export const quickSearchSuggestionLimit = 3;

const words = (text: string) => text.toLowerCase().split(/\s+/).filter((word) => word !== "");

function matchesTypedWords(typed: string[], candidate: string): boolean {
  const lowered = candidate.toLowerCase();
  const candidateWords = words(candidate);
  const last = typed[typed.length - 1];
  if (last === undefined) return false;
  const leading = typed.slice(0, -1);
  return (
    leading.every((word) => candidateWords.includes(word)) &&
    (candidateWords.some((word) => word.startsWith(last)) || lowered.includes(last))
  );
}

const resultKey = (hit: SearchHit) => `${hit.entityType}:${hit.id}`;

export function quickSearchEntries(text: string, answer: SearchResponse): QuickSearchEntry[] {
  const typed = text.replace(/\s+/g, " ").trim();
  if (typed === "") return [];

  const seen = new Set<string>();
  const results: SearchHit[] = [];
  const add = (hit: SearchHit) => {
    const key = resultKey(hit);
    if (seen.has(key)) return;
    seen.add(key);
    results.push(hit);
  };
  if (answer.topResult) add(answer.topResult);
  const capped = [
    ...answer.tracks.slice(0, quickSearchCaps.tracks),
    ...answer.artists.slice(0, quickSearchCaps.artists),
    ...answer.albums.slice(0, quickSearchCaps.albums),
    ...answer.playlists.slice(0, quickSearchCaps.playlists),
  ];
  // Array.prototype.sort is stable: equal scores keep the category order.
  capped.sort((a, b) => b.score - a.score).forEach(add);
  const kept = results.slice(0, quickSearchResultLimit);

  const typedWords = words(typed);
  const suggestions = [typed];
  for (const hit of kept) {
    if (suggestions.length >= quickSearchSuggestionLimit) break;
    const firstArtist = hit.artists[0];
    const candidate = hit.entityType === "track" && firstArtist ? `${hit.title} ${firstArtist.name}` : hit.title;
    const lowered = candidate.toLowerCase();
    if (suggestions.some((existing) => existing.toLowerCase() === lowered)) continue;
    if (matchesTypedWords(typedWords, candidate)) suggestions.push(candidate);
  }

  return [
    ...suggestions.map((label): QuickSearchEntry => ({ kind: "query", id: `query:${label.toLowerCase()}`, label })),
    ...kept.map((result): QuickSearchEntry => ({ kind: "result", id: resultKey(result), result })),
  ];
}

const typeLabels: Record<SearchHit["entityType"], string> = {
  track: "Song",
  artist: "Artist",
  album: "Album",
  playlist: "Playlist",
};

/** "Song · Artist, Other" for songs and albums; the type label alone for artists and playlists. */
export function hitSubtitle(hit: SearchHit): string {
  const label = typeLabels[hit.entityType];
  if (hit.entityType === "artist" || hit.entityType === "playlist") return label;
  const names = hit.artists.map((artist) => artist.name).join(", ") || hit.subtitle;
  return names === "" ? label : `${label} · ${names}`;
}

/** The track view the player takes for a song hit. */
export function hitTrackView(hit: SearchHit) {
  return {
    id: hit.id,
    title: hit.title,
    artists: hit.artists.map(({ id, name }) => ({ id, name })),
    albumId: hit.albumId,
    albumTitle: hit.albumTitle,
    artworkUrl: hit.artworkUrl,
    durationMs: hit.durationMs ?? 0,
    isExplicit: hit.isExplicit,
    encodedTrack: hit.encodedTrack ?? null,
    isrc: hit.isrc ?? null,
  };
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * The text cut into parts, marking those equal to one of the typed words (case ignored).
 * The words are escaped, so "c++" or "(a" are matched as they stand.
 */
export function highlightParts(text: string, typed: string): { text: string; match: boolean }[] {
  const typedWords = [...new Set(words(typed))].sort((a, b) => b.length - a.length);
  if (typedWords.length === 0 || text === "") return [{ text, match: false }];
  const pattern = new RegExp(`(${typedWords.map(escapeRegExp).join("|")})`, "gi");
  return text
    .split(pattern)
    .filter((part) => part !== "")
    .map((part) => ({ text: part, match: typedWords.includes(part.toLowerCase()) }));
}
