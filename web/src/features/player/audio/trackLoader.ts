// Loading the current track: from its stored copy or the service's stream, into the engine,
// whenever the store raises `loadNonce` or changes the track. Every asynchronous step re-reads
// the store and gives up when the track or the load it belongs to is no longer current.
import { bareTrackId } from "@/api";
import { useUIStore } from "@/features/notify";
import { classifyPlaybackError } from "../playbackErrors";
import type { BlobUrls } from "./blobUrls";
import type { OfflinePlayback } from "./offlinePlayback";
import { openPlayLog, playLogEvent, sendPlayLog, minSkippedListenMs } from "./playLog";
import { endLoading, startLoading, type SessionContext } from "./sessionContext";
import type { StreamUrlMemo } from "./streamUrlMemo";
import { forgetPrefetchedUrl, resolveStreamUrl } from "./streamUrl";

export const offlineNothingNextMessage = "Offline Mode is on: nothing next in the queue is downloaded.";

/** Sends the open play log as skipped when it was listened to long enough, and closes it. */
export function closeRecordAsSkipped(ctx: SessionContext): void {
  const closing = ctx.state.record;
  ctx.state.record = null;
  if (!closing || closing.hasLogged || closing.accumulatedMs < minSkippedListenMs) return;
  closing.hasLogged = true;
  void sendPlayLog(playLogEvent(closing, ctx.player(), { initial: false, wasSkipped: true }), "Sending Analytics:");
}

/**
 * The store's track or load changed: load it, or let go when nothing is current. `takeSeek` is
 * the session's seek watcher, run while this load still counts as resolving.
 */
export function createTrackLoader(ctx: SessionContext, blobs: BlobUrls, urls: StreamUrlMemo, takeSeek: () => void): () => void {
  const { engine, player, store, state } = ctx;

  const clearLoading = (nonce: number) => endLoading(state, nonce);
  const isCurrent = (id: string, nonce: number) => {
    const s = player();
    return s.nowPlaying?.id === id && s.loadNonce === nonce && state.currentTrackId === id && state.currentLoadNonce === nonce;
  };

  // ---- Offline Mode: the next stored item ----
  const skipToNextStored = (source: OfflinePlayback) => {
    const s = player();
    for (let i = s.queueIndex + 1; i < s.queue.length; i += 1) {
      if (source.playableUri(s.queue[i].track.id) !== null) {
        s.jumpToQueueIndex(i);
        return;
      }
    }
    store.setState({ isPlaying: false, status: "paused" });
    useUIStore.getState().showToast(offlineNothingNextMessage);
  };

  const load = async (id: string, nonce: number) => {
    const s = player();
    const track = s.nowPlaying;
    if (!track) return;
    const immediateFade = s.immediateFade;
    closeRecordAsSkipped(ctx);
    state.record = openPlayLog(track, s.context, ctx.now());
    const loadedBefore = state.currentTrackId;
    state.currentTrackId = id;
    state.currentLoadNonce = nonce;
    startLoading(state, nonce);
    state.lastReportedProgress = 0;
    state.loadStartMs = null;
    state.stalledAt = null;
    // A restore position (and the restore's own start) belongs to the load it was made for: a
    // song picked meanwhile, or after the restored one failed, starts where it was asked to.
    if (state.pendingRestore?.loadNonce !== nonce) state.pendingRestore = null;
    if (state.playAfterRestore !== nonce) state.playAfterRestore = null;

    const bareId = bareTrackId(id);
    const isRetry = s.recovery.failedTrackId === id;
    // The song heard, still in the element it failed in: it is heard on to where that element's
    // clock stood (which runs ahead of the position shown), and goes on from there.
    const active = engine.getActiveAudio();
    const stoppedAt = isRetry && loadedBefore === id && state.heardTrackId === id && active && active.src !== "" ? engine.heardUntilMs(active) : 0;
    if (isRetry) {
      urls.forget(bareId);
      forgetPrefetchedUrl(bareId);
      const resumeAt = Math.max(s.progress, stoppedAt);
      if (resumeAt > 0) state.pendingRestore = { positionMs: resumeAt, loadNonce: nonce };
    }
    try {
      const source = ctx.offline();
      const uri = source && !(isRetry && ctx.online()) ? source.playableUri(id) : null;
      if (uri === null && source?.offlineMode()) {
        clearLoading(nonce);
        skipToNextStored(source);
        return;
      }
      let url: string;
      if (uri !== null && source) {
        url = await blobs.storedUrl(id, uri, source);
      } else {
        url = urls.recall(bareId) ?? "";
        if (url === "") {
          url = await resolveStreamUrl(bareId, ctx.now);
          if (url !== "") urls.remember(bareId, url);
        }
      }
      if (!isCurrent(id, nonce)) {
        clearLoading(nonce);
        blobs.sweep();
        return;
      }
      // A song chosen at a position raises its load and its seek in one store change, and the
      // seek watcher hears of it after this watcher. A URL already at hand (a song played here
      // before) gets here before that: the seek is taken now, as this load's start, or it would
      // land on the element the engine is about to replace.
      takeSeek();
      clearLoading(nonce);
      if (url === "") {
        player().reportError("unknown");
        return;
      }
      const latest = player();
      // A seek asked while the URL resolved is newer than the position the load was made with.
      const startMs = state.loadStartMs ?? state.pendingRestore?.positionMs ?? 0;
      state.loadStartMs = null;
      state.pendingRestore = null;
      // A retry of the song heard replaces it at once. One of a song never heard (its change
      // failed as it readied it, the song before still sounding) comes as that change would have:
      // the song heard fades out as it would have, never cut off by a failure of the next.
      const immediate = immediateFade || (isRetry && state.heardTrackId === id);
      await blobs.handOver(url, async () => {
        if (latest.isPlaying) {
          await engine.playUrl(url, latest.crossfadeDurationMs, immediate, startMs);
          return;
        }
        const audio = engine.getActiveAudio();
        if (audio) {
          if (startMs > 0) state.pendingRestore = { positionMs: startMs, loadNonce: nonce };
          audio.src = url;
          audio.load();
        }
      });
    } catch (error) {
      clearLoading(nonce);
      blobs.sweep();
      if (error instanceof DOMException && error.name === "AbortError") return;
      if (player().nowPlaying?.id === id && state.currentTrackId === id) player().reportError(classifyPlaybackError(error));
    }
  };

  return () => {
    const s = player();
    const id = s.nowPlaying?.id ?? null;
    if (id === null) {
      endLoading(state, null);
      // Only a playing element answers with a "pause" event; a flag set for a paused one would
      // swallow the next pause that the provider did not ask for.
      const audio = engine.getActiveAudio();
      if (audio && !audio.paused) state.pauseExpected = true;
      engine.pause();
      state.currentTrackId = null;
      closeRecordAsSkipped(ctx);
      return;
    }
    if (id === state.currentTrackId && s.loadNonce === state.currentLoadNonce) return;
    void load(id, s.loadNonce);
  };
}
