// The home screen's shelves; kept for the next start by the start-up cache.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, toTrackViews, unwrapResult } from "@/api";
import { boundedCards, boundedShelf, homeShelvesMax, shelfCardsMax } from "./bounds";
import { browseKeys } from "./keys";

/** The home as the screen draws it: as many shelves and cards as it shows, their texts bounded. */
export async function fetchHomeShelves() {
  const home = unwrapResult(await apiEndpoints.fetchHome());
  return {
    recentlyPlayed: toTrackViews(home.recentlyPlayed.slice(0, shelfCardsMax)),
    suggested: toTrackViews(home.suggested.slice(0, shelfCardsMax)),
    madeForYou: boundedCards(home.madeForYou),
    shelves: home.shelves.slice(0, homeShelvesMax).map(boundedShelf),
  };
}

export const homeQuery = queryOptions({ queryKey: browseKeys.home(), queryFn: fetchHomeShelves });

export const useHomeQuery = () => useQuery(homeQuery);
