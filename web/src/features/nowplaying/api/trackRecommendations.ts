// The songs like the one playing, for the now-playing view's "similar songs".
import { bareTrackId, dedupedRead, getBatchTrackRecommendationsAction, type TrackView } from "@/api";

const recommendationsTtlMs = 600_000;

export function loadTrackRecommendations(trackId: string, limit: number): Promise<TrackView[]> {
  return dedupedRead(
    `recs:${trackId}:${limit}`,
    () => getBatchTrackRecommendationsAction([bareTrackId(trackId)], limit),
    { ttlMs: recommendationsTtlMs },
  );
}
