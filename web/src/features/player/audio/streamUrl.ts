// Stream URLs of the service's songs: a short-lived prefetch cache filled before a screen
// plays something, and one shared request per song while a lookup is under way.
import { bareTrackId, bestDownloadUrl, desktopApiFetch } from "@/api";
import { offlinePlayback } from "./offlinePlayback";

export const prefetchMaxAgeMs = 60_000;

const prefetched = new Map<string, { url: string; at: number }>();
const inFlight = new Map<string, Promise<string>>();

/** A failed song lookup; `status` is the service's HTTP status. */
export class SongLookupError extends Error {
  readonly status: number;
  constructor(status: number) {
    super(`Song lookup failed: ${status}`);
    this.name = "SongLookupError";
    this.status = status;
  }
}

type SongRecord = { downloadUrl?: unknown } | null | undefined;

function songRecordOf(body: unknown): SongRecord {
  if (body && typeof body === "object" && Array.isArray((body as { data?: unknown }).data)) {
    return (body as { data: SongRecord[] }).data[0];
  }
  if (Array.isArray(body)) return body[0] as SongRecord;
  return body as SongRecord;
}

function sourceUrlOf(record: SongRecord): string {
  const sources = record && typeof record === "object" ? record.downloadUrl : undefined;
  if (!Array.isArray(sources) || sources.length === 0) return "";
  const readable = sources.filter(
    (s): s is { quality: string; url: string } => !!s && typeof s === "object" && typeof (s as { url?: unknown }).url === "string",
  );
  return bestDownloadUrl({ downloadUrl: readable.map((s) => ({ quality: String(s.quality ?? ""), url: s.url })) });
}

async function lookUp(bareId: string): Promise<string> {
  const response = await desktopApiFetch(`/api/songs?ids=${encodeURIComponent(bareId)}`);
  if (!response.ok) throw new SongLookupError(response.status);
  return sourceUrlOf(songRecordOf(await response.json()));
}

/**
 * The stream URL of a song by its bare id, or "" when the service offers no source. A fresh
 * prefetched URL is used once; concurrent lookups of one song share one request.
 */
export function resolveStreamUrl(bareId: string, now: () => number = Date.now): Promise<string> {
  const cached = prefetched.get(bareId);
  prefetched.delete(bareId);
  if (cached && now() - cached.at < prefetchMaxAgeMs) return Promise.resolve(cached.url);
  const pending = inFlight.get(bareId);
  if (pending) return pending;
  const lookup = lookUp(bareId).finally(() => inFlight.delete(bareId));
  inFlight.set(bareId, lookup);
  return lookup;
}

/** Looks a track's stream URL up in the background, for a play that is about to happen. */
export function prefetchStreamUrl(trackId: string, now: () => number = Date.now): void {
  const bareId = bareTrackId(trackId);
  if (bareId === "") return;
  const offline = offlinePlayback();
  if (offline && (offline.playableUri(trackId) !== null || offline.offlineMode())) return;
  resolveStreamUrl(bareId, now).then(
    (url) => {
      if (url !== "") prefetched.set(bareId, { url, at: now() });
    },
    () => undefined,
  );
}

/** Drops a song's prefetched URL (a retry must not reuse a URL that failed). */
export function forgetPrefetchedUrl(bareId: string): void {
  prefetched.delete(bareId);
}

/** Empties both caches; for tests. */
export function resetStreamUrlCaches(): void {
  prefetched.clear();
  inFlight.clear();
}
