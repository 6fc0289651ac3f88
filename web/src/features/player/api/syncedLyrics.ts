// The synced lyrics of the lyrics view, read once for a while through the read cache.
import { bareTrackId, dedupedRead, fetchLegacyLyrics, type LegacyLyrics } from "@/api";

const lyricsTtlMs = 300_000;

async function fetchSyncedLyrics(bareId: string): Promise<LegacyLyrics> {
  const result = await fetchLegacyLyrics(bareId);
  if (!result.ok) throw new Error(result.failure.message);
  return result.value;
}

/** Synced lyrics; a server failure throws (and is tried again by the next caller), "not_found" is kept. */
export function loadSyncedLyrics(trackId: string): Promise<LegacyLyrics> {
  const bareId = bareTrackId(trackId);
  return dedupedRead(`lyrics:${bareId}`, () => fetchSyncedLyrics(bareId), { ttlMs: lyricsTtlMs });
}
