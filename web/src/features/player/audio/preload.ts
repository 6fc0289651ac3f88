// Preloading the queue's next track into the idle element, from its stored copy or the
// service's stream, whenever the queue or its index changes.
import { bareTrackId } from "@/api";
import { loadHandedOver, sameTuple, type SessionContext } from "./sessionContext";
import type { BlobUrls } from "./blobUrls";
import type { StreamUrlMemo } from "./streamUrlMemo";
import { resolveStreamUrl } from "./streamUrl";

/** Preloads now and after each change of the queue; returns the undo. */
export function startPreload(ctx: SessionContext, blobs: BlobUrls, urls: StreamUrlMemo): () => void {
  const { engine, player, store, state } = ctx;
  let lastPreloadId: string | null = null;
  const nextId = () => {
    const s = player();
    // A song repeated on its own follows itself: its next turn is readied like any next song.
    if (s.repeatMode === "track") return s.nowPlaying?.id ?? null;
    return s.queue[s.queueIndex + 1]?.track.id ?? null;
  };
  // The idle element is the one the load under way is about to play in: a preload given to it
  // before that load reaches the engine (stepping back while the song it leaves comes next)
  // would be replaced by it, and its song loaded afresh at its turn. Once the load has started
  // its change, the engine keeps the preload for whichever element comes free.
  const giveWhenLoaded = async (id: string, url: string) => {
    await loadHandedOver(state);
    if (nextId() === id) engine.preloadUrl(url);
  };
  const preload = async () => {
    const id = nextId();
    if (id === lastPreloadId) return;
    const dropped = lastPreloadId;
    lastPreloadId = id;
    if (id === null) {
      // Nothing comes next: the song preloaded for it would be kept for nothing, unless it is
      // the one now being loaded to play.
      if (dropped !== null && player().nowPlaying?.id !== dropped) {
        engine.dropPreload();
        blobs.sweep();
      }
      return;
    }
    try {
      const source = ctx.offline();
      const uri = source?.playableUri(id) ?? null;
      if (uri !== null && source) {
        const url = await blobs.storedUrl(id, uri, source);
        if (nextId() === id) await blobs.handOver(url, () => giveWhenLoaded(id, url));
        else blobs.sweep();
        return;
      }
      if (source?.offlineMode()) return;
      const bareId = bareTrackId(id);
      const memo = urls.recall(bareId);
      if (memo) return await giveWhenLoaded(id, memo);
      const url = await resolveStreamUrl(bareId, ctx.now);
      if (url !== "") urls.remember(bareId, url);
      if (url !== "" && nextId() === id) await giveWhenLoaded(id, url);
    } catch {
      // The next track loads when its turn comes.
    }
  };
  const unsubscribe = store.subscribe((s) => [s.queueIndex, s.queue.length, s.repeatMode] as const, () => void preload(), { equalityFn: sameTuple });
  // Each turn of a repeated song takes the copy readied for it, so the next turn is readied anew.
  const readyNextTurn = () => {
    if (player().repeatMode !== "track") return;
    lastPreloadId = null;
    void preload();
  };
  engine.addEventListener("playing", readyNextTurn);
  void preload();
  return () => {
    unsubscribe();
    engine.removeEventListener("playing", readyNextTurn);
  };
}
