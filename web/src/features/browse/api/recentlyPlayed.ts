// The home screen's recently-played list, asked again after the player logs a play.
import { apiEndpoints, toTrackViews, type TrackView } from "@/api";
import { shelfCardsMax } from "./bounds";

/** The track views of the answer, or null when the request failed. */
export async function loadRecentlyPlayed(): Promise<TrackView[] | null> {
  const result = await apiEndpoints.fetchRecentlyPlayed();
  return result.ok ? toTrackViews(result.value.recentlyPlayed.slice(0, shelfCardsMax)) : null;
}
