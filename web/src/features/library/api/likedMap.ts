// Which songs the user likes, asked for a batch of ids (the like buttons of the rows).
import { apiEndpoints } from "@/api";

/** The liked state of each id the service answered for; {} on failure or for no ids. */
export async function checkIfLikedBatch(trackIds: readonly string[]): Promise<Map<string, boolean>> {
  if (trackIds.length === 0) return new Map();
  const result = await apiEndpoints.fetchLikedMap(trackIds);
  return result.ok ? new Map(Object.entries(result.value.liked)) : new Map();
}

/** Like {@link checkIfLikedBatch}, but tells a failed request (null) from an answer. */
export async function fetchLikedBatch(trackIds: readonly string[]): Promise<Map<string, boolean> | null> {
  if (trackIds.length === 0) return new Map();
  const result = await apiEndpoints.fetchLikedMap(trackIds);
  return result.ok ? new Map(Object.entries(result.value.liked)) : null;
}
