// The home screen's shelves; kept for the next start by the start-up cache.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, toTrackViews, unwrapResult } from "@/api";
import { browseKeys } from "./keys";

export async function fetchHomeShelves() {
  const home = unwrapResult(await apiEndpoints.fetchHome());
  return {
    recentlyPlayed: toTrackViews(home.recentlyPlayed),
    suggested: toTrackViews(home.suggested),
    madeForYou: home.madeForYou,
    shelves: home.shelves,
  };
}

export const homeQuery = queryOptions({ queryKey: browseKeys.home(), queryFn: fetchHomeShelves });

export const useHomeQuery = () => useQuery(homeQuery);
