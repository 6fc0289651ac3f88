// A genre's page: its first page of the feed as a query, further pages on request.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import type { GenreFeedResponse } from "@/api/contracts";
import { boundedArtistSummary, boundedCards, boundedGenre, shelfCardsMax } from "./bounds";
import { browseKeys } from "./keys";

/** A page of the feed as the genre screen draws it: as many cards as a section shows, their texts bounded. */
export function boundedGenrePage(feed: GenreFeedResponse): GenreFeedResponse {
  return {
    ...feed,
    genre: boundedGenre(feed.genre),
    playlists: boundedCards(feed.playlists),
    albums: boundedCards(feed.albums),
    artists: feed.artists.slice(0, shelfCardsMax).map(boundedArtistSummary),
  };
}

/** A page number as the feed takes it: anything not a number, or below 1, is page 1. */
export function genrePageNumber(page: unknown): number {
  const value = typeof page === "number" ? page : Number.parseInt(String(page), 10);
  return Number.isFinite(value) && value >= 1 ? Math.floor(value) : 1;
}

/** One page of a genre's feed; a missing slug is refused without a request. */
export async function loadGenrePage(slug: string, page: unknown) {
  if (!slug) return { ok: false as const, reason: "invalid_input" };
  const result = await apiEndpoints.fetchGenreFeed(slug, genrePageNumber(page));
  return result.ok ? { ok: true as const, feed: boundedGenrePage(result.value) } : { ok: false as const, reason: result.failure.code };
}

export const genreQuery = (slug: string) =>
  queryOptions({
    queryKey: browseKeys.genre(slug),
    queryFn: async () => boundedGenrePage(unwrapResult(await apiEndpoints.fetchGenreFeed(slug, 1))),
    enabled: slug !== "",
  });

export const useGenreQuery = (slug: string) => useQuery(genreQuery(slug));
