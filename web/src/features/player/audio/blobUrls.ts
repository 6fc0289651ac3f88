// blob: URLs of stored songs. Each lives while the engine holds it (in an element, or as a
// preload waiting for the idle element) or while it is being handed over, and is revoked once
// it does not: replaced, faded out, released, or at the end.
import type { AudioEngine } from "./sessionContext";
import type { OfflinePlayback } from "./offlinePlayback";

export interface BlobUrls {
  /** A playable URL for a stored copy; the same live blob: URL when this track already has one. */
  storedUrl(trackId: string, uri: string, source: OfflinePlayback): Promise<string>;
  /** Runs `hand` while `url` is protected from the sweep, then sweeps. */
  handOver(url: string, hand: () => Promise<void> | void): Promise<void>;
  /** Revokes every URL the engine no longer holds. */
  sweep(): void;
  revokeAll(): void;
}

export function createBlobUrls(engine: AudioEngine, stopped: () => boolean): BlobUrls {
  const blobs = new Set<string>();
  const handingOver = new Set<string>();
  const blobOfTrack = new Map<string, string>();
  const held = (url: string) => engine.holds(url);
  const revoke = (url: string) => {
    blobs.delete(url);
    for (const [id, blob] of blobOfTrack) if (blob === url) blobOfTrack.delete(id);
    URL.revokeObjectURL(url);
  };
  const sweep = () => {
    for (const url of [...blobs]) if (!handingOver.has(url) && !held(url)) revoke(url);
  };
  return {
    async storedUrl(trackId, uri, source) {
      const live = blobOfTrack.get(trackId);
      if (live && blobs.has(live)) return live;
      const url = await source.toPlayableUrl(uri);
      if (url.startsWith("blob:")) {
        if (stopped()) {
          URL.revokeObjectURL(url);
          return url;
        }
        blobs.add(url);
        blobOfTrack.set(trackId, url);
      }
      return url;
    },
    async handOver(url, hand) {
      handingOver.add(url);
      try {
        await hand();
      } finally {
        handingOver.delete(url);
        sweep();
      }
    },
    sweep,
    revokeAll() {
      for (const url of [...blobs]) revoke(url);
    },
  };
}
