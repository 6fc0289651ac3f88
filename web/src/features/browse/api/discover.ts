// The discover screen's shelves; kept for the next start by the start-up cache.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, unwrapResult } from "@/api";
import type { DiscoverResponse } from "@/api/contracts";
import { boundedCatalogArtist, catalogCards, shelfCardsMax } from "./bounds";
import { browseKeys } from "./keys";

/** Discover as the screens draw it: as many cards as a shelf shows, their texts bounded. */
async function fetchDiscoverShelves(): Promise<DiscoverResponse> {
  const discover = unwrapResult(await apiEndpoints.fetchDiscover());
  return {
    topArtists: discover.topArtists.slice(0, shelfCardsMax).map(boundedCatalogArtist),
    trending: catalogCards(discover.trending),
    charts: catalogCards(discover.charts),
    newReleases: catalogCards(discover.newReleases),
    featuredPlaylists: catalogCards(discover.featuredPlaylists),
  };
}

export const discoverQuery = queryOptions({ queryKey: browseKeys.discover(), queryFn: fetchDiscoverShelves });

export const useDiscoverQuery = () => useQuery(discoverQuery);
