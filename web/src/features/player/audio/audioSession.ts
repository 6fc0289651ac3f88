// The bridge between the player store (what should play) and the crossfade engine (what
// sounds). The store asks through counters: a raised `loadNonce` loads the current track, a
// raised `seekNonce` seeks. This file starts the session's parts in their fixed order (each
// part in its own file) and undoes them on `stop`; the watchdog, play flag, seeking, sound,
// volume and saving are small enough to live here.
import { getConnectivityMonitor, bindConnectivityMonitor, type ConnectivityMonitor } from "@/api";
import type { UserPreferences } from "@/api/contracts";
import { useAudioEffectsStore, syncAudioEffectsWithAccount, type AudioEffectsStore } from "../audioEffectsStore";
import { isJamRemotePlayback, usePlayerStore } from "../playerStore";
import { keepAsksForRestore, takeAskedBeforeRestore } from "../store/askedBeforeRestore";
import { createBlobUrls } from "./blobUrls";
import { startClockWatch } from "./clockWatch";
import { bindEngineEvents } from "./engineEvents";
import { startJamDrift } from "./jamDrift";
import { startMediaSessionMirror } from "./mediaSessionMirror";
import { offlinePlayback, type OfflinePlayback } from "./offlinePlayback";
import { startPreload } from "./preload";
import { restoreQueue, saveQueue } from "./queueMemory";
import {
  errorName,
  handlePlayRejection,
  initialSessionState,
  isLoading,
  sameTuple,
  type AudioEngine,
  type SessionContext,
} from "./sessionContext";
import { createStreamUrlMemo } from "./streamUrlMemo";
import { closeRecordAsSkipped, createTrackLoader } from "./trackLoader";

export { handlePlayRejection, type AudioEngine } from "./sessionContext";
export { offlineNothingNextMessage } from "./trackLoader";
export { rememberedStreamUrls } from "./streamUrlMemo";
export { progressStepMs } from "./engineEvents";
export { jamDriftCheckMs } from "./jamDrift";

export const loadingWatchdogMs = 20_000;
export const playRetryDelayMs = 300;

export interface AudioSessionOptions {
  engine: AudioEngine;
  initialPreferences?: UserPreferences;
  playOnRestore?: boolean;
  effects?: AudioEffectsStore;
  storage?: Storage;
  connectivity?: ConnectivityMonitor;
  /** The page's downloads; by default those the application installed. */
  offline?: () => OfflinePlayback | null;
  now?: () => number;
  /** A clock of elapsed ms that no change of the wall clock moves (default: `performance.now`). */
  elapsed?: () => number;
  online?: () => boolean;
  /** Whether the Media Session API is used (default: where it exists). */
  mediaSession?: MediaSession | null;
}

export interface AudioSession {
  /** Starts the active element; a refusal goes through `handlePlayRejection`. */
  requestPlay(): Promise<void>;
  stop(): void;
}

/** Starts the provider's work in its fixed order; `stop` undoes it. */
export function startAudioSession(options: AudioSessionOptions): AudioSession {
  const { engine } = options;
  const effects = options.effects ?? useAudioEffectsStore;
  const storage = options.storage ?? localStorage;
  const store = usePlayerStore;
  const player = () => store.getState();
  const cleanups: (() => void)[] = [];
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const state = initialSessionState();
  // The store outlives a sign-out, and with it the last seek asked of the session before: that
  // seek was acted on then and belongs to a song and a moment gone. What the store asked before
  // this session started reaches it as the store's position, through the restore below.
  state.lastSeekNonce = player().seekNonce;
  const ctx: SessionContext = {
    engine,
    store,
    player,
    now: options.now ?? (() => Date.now()),
    elapsed: options.elapsed ?? (() => performance.now()),
    online: options.online ?? (() => navigator.onLine),
    offline: options.offline ?? offlinePlayback,
    later: (fn, ms) => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        fn();
      }, ms);
      timers.add(timer);
      return timer;
    },
    state,
  };
  const loading = () => isLoading(state);
  const blobs = createBlobUrls(engine, () => state.stopped);
  const urls = createStreamUrlMemo();

  const requestPlay = async () => {
    try {
      await engine.play();
    } catch (error) {
      handlePlayRejection(engine.getActiveAudio(), error);
    }
  };

  // 1. Connectivity.
  cleanups.push(bindConnectivityMonitor(options.connectivity ?? getConnectivityMonitor(), store));

  // 2. Restore, then the engine's events.
  if (options.initialPreferences) player().hydratePreferences(options.initialPreferences);
  {
    const s = player();
    engine.setVolume(s.isMuted ? 0 : s.volume);
    engine.setSilenced(isJamRemotePlayback(s));
    const restored = restoreQueue(s, storage);
    const asked = takeAskedBeforeRestore();
    // A song picked (or played on) before the session started, right after signing in again,
    // wins over the remembered queue: that song plays, from where the store says it stands.
    if (s.isPlaying && s.nowPlaying) {
      if (s.progress > 0) state.pendingRestore = { positionMs: s.progress, loadNonce: s.loadNonce };
    } else if (restored) {
      const loadNonce = restored.fields.loadNonce;
      if (restored.restorePositionMs !== null) state.pendingRestore = { positionMs: restored.restorePositionMs, loadNonce };
      if (asked === true) {
        // Play was asked on the loading screen (media keys, the tray, the shortcut): the restored
        // song plays as a resume would, and a pause asked from here on is heard like any other.
        store.setState({ ...restored.fields, isPlaying: true, status: "loading" });
      } else {
        if (asked === null && (options.playOnRestore ?? true) && s.autoResume) state.playAfterRestore = loadNonce;
        store.setState(restored.fields);
      }
    }
  }
  cleanups.push(bindEngineEvents(ctx, blobs.sweep));

  // Seeking (subscribed as step 6); the load watcher takes a seek asked with its load.
  const onSeek = () => {
    const { seekNonce, pendingSeekMs, isPlaying } = player();
    if (seekNonce === state.lastSeekNonce || pendingSeekMs === null) return;
    state.lastSeekNonce = seekNonce;
    state.lastReportedProgress = pendingSeekMs;
    state.stalledAt = null;
    // The element that plays now is about to be replaced: the new one starts there.
    if (loading()) {
      state.loadStartMs = pendingSeekMs;
      if (state.record) state.record.lastTimeMs = pendingSeekMs;
      return;
    }
    try {
      engine.seek(pendingSeekMs);
    } catch {
      return;
    }
    const audio = engine.getActiveAudio();
    if (isPlaying && audio?.paused) engine.play().catch(() => undefined);
    if (state.record) state.record.lastTimeMs = pendingSeekMs;
  };

  // 3. The load watcher, at once.
  const onTrackOrNonce = createTrackLoader(ctx, blobs, urls, onSeek);
  cleanups.push(
    store.subscribe((s) => [s.nowPlaying?.id ?? null, s.loadNonce] as const, onTrackOrNonce, { equalityFn: sameTuple }),
  );
  onTrackOrNonce();

  // 4. The loading watchdog.
  let watchdog: ReturnType<typeof setTimeout> | null = null;
  const armWatchdog = () => {
    if (watchdog !== null) clearTimeout(watchdog);
    watchdog = null;
    const s = player();
    if (!(s.status === "loading" && s.isPlaying)) return;
    const nonce = s.loadNonce;
    watchdog = setTimeout(() => {
      watchdog = null;
      const latest = player();
      if (latest.status === "loading" && latest.isPlaying && latest.loadNonce === nonce) latest.reportError("timeout");
    }, loadingWatchdogMs);
  };
  cleanups.push(
    store.subscribe((s) => [s.status === "loading" && s.isPlaying, s.loadNonce] as const, armWatchdog, { equalityFn: sameTuple }),
  );
  armWatchdog();
  cleanups.push(() => {
    if (watchdog !== null) clearTimeout(watchdog);
  });

  // The clock watch: a song that calls itself playing while its clock stands still.
  cleanups.push(startClockWatch(ctx));

  // 5. The playing flag.
  const onPlayingFlag = (isPlaying: boolean) => {
    const audio = engine.getActiveAudio();
    if (isPlaying) {
      if (audio && !audio.paused) return;
      if (loading()) return;
      engine.play().catch((error: unknown) => {
        const name = errorName(error);
        if (name !== "AbortError" && name !== "InvalidStateError") return handlePlayRejection(engine.getActiveAudio(), error);
        ctx.later(() => {
          const active = engine.getActiveAudio();
          if (!player().isPlaying || loading() || !(active?.paused ?? true)) return;
          engine.play().catch((again: unknown) => handlePlayRejection(engine.getActiveAudio(), again));
        }, playRetryDelayMs);
      });
    } else {
      // Also while the engine readies a new song and nothing plays yet, so that it stays paused.
      if (audio && !audio.paused) state.pauseExpected = true;
      engine.pause();
    }
  };
  cleanups.push(store.subscribe((s) => s.isPlaying, onPlayingFlag));

  // 6. Seeking.
  cleanups.push(store.subscribe((s) => [s.seekNonce, s.pendingSeekMs] as const, onSeek, { equalityFn: sameTuple }));

  // 7. Sound settings: the local copy at once, the account's when it answers (newest wins).
  if (!effects.getState().hydrated) void syncAudioEffectsWithAccount(effects).catch(() => undefined);
  const applySound = () => engine.setSound({ effects: effects.getState().effects, normalize: player().volumeNormalization });
  applySound();
  cleanups.push(effects.subscribe((s, prev) => s.effects !== prev.effects && applySound()));
  cleanups.push(store.subscribe((s) => s.volumeNormalization, applySound));
  // The crossfade length, also for the song that plays now: its crossfade point moves with it.
  engine.setCrossfadeDuration(player().crossfadeDurationMs);
  cleanups.push(store.subscribe((s) => s.crossfadeDurationMs, (ms) => engine.setCrossfadeDuration(ms)));
  const retrySave = () => effects.getState().retrySave();
  window.addEventListener("online", retrySave);
  cleanups.push(() => window.removeEventListener("online", retrySave));

  // 8. Volume and 9. silencing.
  cleanups.push(
    store.subscribe(
      (s) => [s.volume, s.isMuted] as const,
      ([volume, muted]) => engine.setVolume(muted ? 0 : volume),
      { equalityFn: sameTuple },
    ),
  );
  cleanups.push(store.subscribe(isJamRemotePlayback, (silenced) => engine.setSilenced(silenced)));

  // 10. Jam drift.
  cleanups.push(startJamDrift(ctx));

  // 11. Preloading the next track.
  cleanups.push(startPreload(ctx, blobs, urls));

  // 12. Saving the queue.
  const save = () => saveQueue(player(), storage);
  const onVisibility = () => {
    if (document.visibilityState === "hidden") save();
  };
  window.addEventListener("pagehide", save);
  document.addEventListener("visibilitychange", onVisibility);
  cleanups.push(() => {
    window.removeEventListener("pagehide", save);
    document.removeEventListener("visibilitychange", onVisibility);
    save();
  });

  // 13. Media Session, where the runtime has one.
  const session = options.mediaSession !== undefined ? options.mediaSession : typeof navigator !== "undefined" && "mediaSession" in navigator ? navigator.mediaSession : null;
  if (session) cleanups.push(startMediaSessionMirror(session));

  return {
    requestPlay,
    stop() {
      if (state.stopped) return;
      state.stopped = true;
      keepAsksForRestore();
      for (const cleanup of cleanups.reverse()) cleanup();
      // The signed-in application goes (sign-out): the engine lives on with the page, but no
      // song may sound on, and the media controls and tray, fed from the store, show it stopped.
      engine.stop();
      const s = player();
      if (s.isPlaying || s.status === "playing" || s.status === "loading" || s.status === "stalled") {
        store.setState({ isPlaying: false, status: s.nowPlaying ? "paused" : "idle" });
      }
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      closeRecordAsSkipped(ctx);
      blobs.revokeAll();
    },
  };
}
