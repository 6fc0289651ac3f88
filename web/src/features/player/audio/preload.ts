// Preloading the queue's next track into the idle element, from its stored copy or the
// service's stream, whenever the queue, its order or its index changes.
import { bareTrackId } from "@/api";
import { decidePlaybackRecovery, mediaErrorCode, type RecoveryState } from "../playbackErrors";
import { markUnplayableAhead, upcomingIndex } from "../store/upcoming";
import { loadHandedOver, sameTuple, type SessionContext } from "./sessionContext";
import type { BlobUrls } from "./blobUrls";
import type { StreamUrlMemo } from "./streamUrlMemo";
import { forgetPrefetchedUrl, resolveStreamUrl } from "./streamUrl";

/** How often the readied song's stream is looked at. */
export const preloadCheckMs = 1000;
/** Looks in a row at a readied stream that has received nothing new before it counts as stopped. */
export const preloadStallChecks = 4;
/** Fresh readyings of one song whose stream stopped; after them it is left to its turn. */
export const preloadRefreshes = 2;

/** How far (s) the element has received its song. */
function receivedSeconds(audio: HTMLAudioElement): number {
  const ranges = audio.buffered;
  return ranges.length > 0 ? ranges.end(ranges.length - 1) : 0;
}

/** Preloads now and after each change of the queue; returns the undo. */
export function startPreload(ctx: SessionContext, blobs: BlobUrls, urls: StreamUrlMemo): () => void {
  const { engine, player, store, state } = ctx;
  let lastPreloadId: string | null = null;
  // The URL last handed to the engine for it, and the failure policy's count of its failed preloads.
  let given: string | null = null;
  let failed: { uid: string; recovery: RecoveryState } | null = null;
  const nextId = () => {
    const s = player();
    // A song repeated on its own follows itself: its next turn is readied like any next song.
    if (s.repeatMode === "track") return s.nowPlaying?.id ?? null;
    return s.queue[upcomingIndex(s)]?.track.id ?? null;
  };
  // The idle element is the one the load under way is about to play in: a preload given to it
  // before that load reaches the engine (stepping back while the song it leaves comes next)
  // would be replaced by it, and its song loaded afresh at its turn. Once the load has started
  // its change, the engine keeps the preload for whichever element comes free.
  const giveWhenLoaded = async (id: string, url: string) => {
    await loadHandedOver(state);
    if (nextId() !== id) return;
    given = url;
    engine.preloadUrl(url);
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
  // The next song's stream failed as it was readied: the failure policy decides now what it
  // would at the song's turn. A retry readies it again from a fresh stream; a skip marks it, so
  // that the player passes over it when it moves on, and the song after it is readied instead;
  // a stop marks it to be tried at its turn, after the song playing is heard to its end. A wait
  // for the connection is left to its turn.
  const onPreloadError = (payload: unknown) => {
    const { url, code } = payload as { url: string; code: number };
    const s = player();
    const index = upcomingIndex(s);
    const item = s.queue[index];
    if (url !== given || !item || item.track.id !== lastPreloadId || s.repeatMode === "track") return;
    engine.dropPreload();
    given = null;
    const recovery = failed?.uid === item.uid ? failed.recovery : { failedTrackId: null, failures: 0, skipsInARow: s.recovery.skipsInARow };
    const decision = decidePlaybackRecovery(recovery, item.track.id, mediaErrorCode(code), index + 1 < s.queue.length, ctx.online());
    failed = { uid: item.uid, recovery: decision.state };
    const again = () => {
      lastPreloadId = null;
      void preload();
    };
    if (decision.kind === "retry") {
      ctx.later(() => {
        const now = player();
        if (now.queue[upcomingIndex(now)]?.uid !== item.uid) return;
        urls.forget(bareTrackId(item.track.id));
        forgetPrefetchedUrl(bareTrackId(item.track.id));
        again();
      }, decision.delayMs);
    } else if (decision.kind !== "wait") {
      markUnplayableAhead(s, item.uid, decision.kind === "skip");
      if (decision.kind === "skip") again();
    }
  };
  // A readied stream that stops sending, its connection held open, fails nowhere: the song
  // would start at its turn, run dry after what it had received, and stand until the stall
  // watch loads it again. So the readied element is watched, and a stream that has received
  // nothing new for a while, short of the song's end, is readied afresh, long before its turn.
  let watched: { url: string; received: number; still: number; refreshes: number } | null = null;
  const watchReadied = () => {
    const audio = engine.getInactiveAudio();
    if (given === null || !audio || audio.src !== given || audio.error) return;
    const url = given;
    if (watched?.url !== url) watched = { url, received: -1, still: 0, refreshes: 0 };
    const received = receivedSeconds(audio);
    // Whole once it has let go of its stream. One that claims the whole song yet still calls
    // itself loading (and in time reports "stalled") has been seen to stand at its turn where it
    // began, silent, until the clock watch loaded it again: it is readied afresh like one that
    // stopped.
    const whole = audio.duration > 0 && received >= audio.duration - preloadCheckMs / 1000 && audio.networkState !== HTMLMediaElement.NETWORK_LOADING;
    if (whole || received > watched.received) {
      watched.received = received;
      watched.still = 0;
      return;
    }
    watched.still += 1;
    if (watched.still < preloadStallChecks || watched.refreshes >= preloadRefreshes) return;
    watched.refreshes += 1;
    watched.still = 0;
    watched.received = -1;
    engine.dropPreload();
    given = null;
    engine.preloadUrl(url);
    given = url;
  };
  const readiedWatch = setInterval(watchReadied, preloadCheckMs);

  engine.addEventListener("preloaderror", onPreloadError);
  // On the queue itself, not its length: a song moved up to next, or the next one moved down,
  // leaves the index and the length as they were.
  const unsubscribe = store.subscribe((s) => [s.queueIndex, s.queue, s.repeatMode] as const, () => void preload(), { equalityFn: sameTuple });
  // Each turn of a repeated song takes the copy readied for it, so the next turn is readied anew.
  // So does the song playing when it is loaded again (a retry, a stall recovered, the audio
  // graph made anew): that load takes the element its next song was readied in, which would
  // otherwise start cold at its turn, after a gap, and with no crossfade into it.
  const readyNextTurn = () => {
    const lost = given !== null && lastPreloadId !== null && nextId() === lastPreloadId && !engine.holds(given);
    if (player().repeatMode !== "track" && !lost) return;
    lastPreloadId = null;
    void preload();
  };
  engine.addEventListener("playing", readyNextTurn);
  void preload();
  return () => {
    clearInterval(readiedWatch);
    unsubscribe();
    engine.removeEventListener("playing", readyNextTurn);
    engine.removeEventListener("preloaderror", onPreloadError);
  };
}
