// Search answers for the tests of the box, the screen and the shared request.
import type { SearchHit, SearchResponse } from "@/api/contracts";
import { emptySearchResults } from "@/features/browse";

export function hit(entityType: SearchHit["entityType"], id: string, extra: Partial<SearchHit> = {}): SearchHit {
  return {
    entityType,
    id,
    providerId: `tarvello:${entityType}:${id}`,
    provider: "tarvello",
    title: `Title ${id}`,
    subtitle: "",
    artworkUrl: null,
    durationMs: entityType === "track" ? 200_000 : null,
    isExplicit: false,
    isPlayable: entityType === "track",
    href: `/${entityType}/${id}`,
    dedupeKey: `${entityType}:${id}`,
    score: 1,
    artists: [],
    albumId: null,
    albumTitle: null,
    ...extra,
  };
}

export function answer(query: string, parts: Partial<SearchResponse> = {}): SearchResponse {
  return { ...emptySearchResults, query, ...parts };
}
