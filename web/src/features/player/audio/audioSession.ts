// The bridge between the player store (what should play) and the crossfade engine (what
// sounds). The store asks through counters: a raised `loadNonce` loads the current track, a
// raised `seekNonce` seeks. Every asynchronous step re-reads the store and gives up when the
// track or the load it belongs to is no longer current.
import { bareTrackId, getConnectivityMonitor, bindConnectivityMonitor, resolveArtworkUrl, type ConnectivityMonitor } from "@/api";
import type { UserPreferences } from "@/api/contracts";
import { useUIStore } from "@/features/notify";
import { useAudioEffectsStore, syncAudioEffectsWithAccount, type AudioEffectsStore } from "../audioEffectsStore";
import { isJamEchoWindow, jamTrackMatches } from "../jam/jamBridge";
import { driftCorrection, extrapolatePosition } from "../jam/jamClock";
import { classifyPlaybackError, mediaErrorCode } from "../playbackErrors";
import { isJamRemotePlayback, usePlayerStore } from "../playerStore";
import type { PlayerState } from "../playerTypes";
import type { CrossfadeEngine, EngineEvent, EngineListener } from "../sound/crossfadeEngine";
import { offlinePlayback, type OfflinePlayback } from "./offlinePlayback";
import { accountListening, openPlayLog, playLogEvent, sendPlayLog, minSkippedListenMs, type PlayLogRecord } from "./playLog";
import { restoreQueue, saveQueue } from "./queueMemory";
import { forgetPrefetchedUrl, resolveStreamUrl } from "./streamUrl";

/** What the provider drives of the crossfade engine. */
export type AudioEngine = Pick<
  CrossfadeEngine,
  | "addEventListener"
  | "removeEventListener"
  | "getActiveAudio"
  | "getInactiveAudio"
  | "playUrl"
  | "play"
  | "pause"
  | "seek"
  | "setVolume"
  | "setSilenced"
  | "setSound"
  | "preloadUrl"
  | "holds"
  | "ensureContext"
  | "stop"
>;

export const loadingWatchdogMs = 20_000;
export const playRetryDelayMs = 300;
export const jamDriftCheckMs = 1000;
export const progressStepMs = 250;
/** How many songs' stream URLs the provider keeps for playing them again. */
export const rememberedStreamUrls = 50;
/** Two reports of a stalled element this close apart, the later ahead, mean it plays on. */
const runningOnLimitMs = 1000;
export const offlineNothingNextMessage = "Offline Mode is on: nothing next in the queue is downloaded.";

const engineEvents: EngineEvent[] = [
  "loadedmetadata",
  "timeupdate",
  "progress",
  "playing",
  "pause",
  "waiting",
  "ended",
  "error",
  "crossfadeTrigger",
];

function errorName(error: unknown): string {
  return error instanceof DOMException || (error instanceof Error && error.name) ? (error as Error).name : "";
}

/** Reports a refused play call of `audio` to the player store. */
export function handlePlayRejection(audio: HTMLAudioElement | null, error: unknown): void {
  const player = usePlayerStore.getState();
  const name = error instanceof DOMException ? error.name : "";
  if (name === "NotAllowedError") return player.reportError("autoplay_blocked");
  if (name === "AbortError" || name === "InvalidStateError") return;
  if (audio && !audio.error && audio.readyState < 1) return;
  if (audio?.error) return player.reportError(mediaErrorCode(audio.error.code));
  player.reportError("unknown");
}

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
  const now = options.now ?? Date.now;
  const online = options.online ?? (() => navigator.onLine);
  const offline = options.offline ?? offlinePlayback;
  const store = usePlayerStore;
  const player = () => store.getState();
  const cleanups: (() => void)[] = [];
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const later = (fn: () => void, ms: number) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      fn();
    }, ms);
    timers.add(timer);
    return timer;
  };

  let currentTrackId: string | null = null;
  let currentLoadNonce = -1;
  let loadingNonce: number | null = null;
  let lastSeekNonce = 0;
  let lastReportedProgress = 0;
  let pauseExpected = false;
  // Stream URLs of the songs loaded or preloaded lately, by bare id, oldest first: a song
  // played again (previous, a repeat) asks the service nothing, and a long session keeps
  // only the newest few.
  const urlMemo = new Map<string, string>();
  const rememberedUrl = (bareId: string): string | undefined => {
    const url = urlMemo.get(bareId);
    if (url !== undefined) remember(bareId, url);
    return url;
  };
  const remember = (bareId: string, url: string) => {
    urlMemo.delete(bareId);
    urlMemo.set(bareId, url);
    if (urlMemo.size > rememberedStreamUrls) urlMemo.delete(urlMemo.keys().next().value as string);
  };
  let pendingRestoreMs: number | null = null;
  /** Where the track being loaded starts: a seek asked before its element plays it. */
  let loadStartMs: number | null = null;
  // Where a stalled element's time stood at its last report; see `noteTimeWhileStalled`.
  let stalledAt: number | null = null;
  let playAfterRestore = false;
  let record: PlayLogRecord | null = null;
  let stopped = false;

  // ---- blob: URLs of stored songs ----
  // Each lives while the engine holds it (in an element, or as a preload waiting for the idle
  // element) or while it is being handed over, and is revoked once it does not: replaced, faded out, released, or at the end.
  const blobs = new Set<string>();
  const handingOver = new Set<string>();
  const blobOfTrack = new Map<string, string>();
  const held = (url: string) => engine.holds(url);
  const revoke = (url: string) => {
    blobs.delete(url);
    for (const [id, blob] of blobOfTrack) if (blob === url) blobOfTrack.delete(id);
    URL.revokeObjectURL(url);
  };
  const sweepBlobs = () => {
    for (const url of [...blobs]) if (!handingOver.has(url) && !held(url)) revoke(url);
  };
  /** A playable URL for a stored copy; the same live blob: URL when this track already has one. */
  const storedUrl = async (trackId: string, uri: string, source: OfflinePlayback): Promise<string> => {
    const live = blobOfTrack.get(trackId);
    if (live && blobs.has(live)) return live;
    const url = await source.toPlayableUrl(uri);
    if (url.startsWith("blob:")) {
      if (stopped) {
        URL.revokeObjectURL(url);
        return url;
      }
      blobs.add(url);
      blobOfTrack.set(trackId, url);
    }
    return url;
  };
  /** Runs `hand` while `url` is protected from the sweep, then sweeps. */
  const handOver = async (url: string, hand: () => Promise<void> | void): Promise<void> => {
    handingOver.add(url);
    try {
      await hand();
    } finally {
      handingOver.delete(url);
      sweepBlobs();
    }
  };

  // ---- play logs ----
  const closeRecordAsSkipped = () => {
    const closing = record;
    record = null;
    if (!closing || closing.hasLogged || closing.accumulatedMs < minSkippedListenMs) return;
    closing.hasLogged = true;
    void sendPlayLog(playLogEvent(closing, player(), { initial: false, wasSkipped: true }), "Sending Analytics:");
  };

  const clearLoading = (nonce: number) => {
    if (loadingNonce === nonce) loadingNonce = null;
  };
  const isCurrent = (id: string, nonce: number) => {
    const s = player();
    return s.nowPlaying?.id === id && s.loadNonce === nonce && currentTrackId === id && currentLoadNonce === nonce;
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

  // ---- loading the current track ----
  const load = async (id: string, nonce: number) => {
    const s = player();
    const track = s.nowPlaying;
    if (!track) return;
    const immediateFade = s.immediateFade;
    closeRecordAsSkipped();
    record = openPlayLog(track, s.context, now());
    currentTrackId = id;
    currentLoadNonce = nonce;
    loadingNonce = nonce;
    lastReportedProgress = 0;
    loadStartMs = null;
    stalledAt = null;

    const bareId = bareTrackId(id);
    const isRetry = s.recovery.failedTrackId === id;
    if (isRetry) {
      urlMemo.delete(bareId);
      forgetPrefetchedUrl(bareId);
      if (s.progress > 0) pendingRestoreMs = s.progress;
    }
    try {
      const source = offline();
      const uri = source && !(isRetry && online()) ? source.playableUri(id) : null;
      if (uri === null && source?.offlineMode()) {
        clearLoading(nonce);
        skipToNextStored(source);
        return;
      }
      let url: string;
      if (uri !== null && source) {
        url = await storedUrl(id, uri, source);
      } else {
        url = rememberedUrl(bareId) ?? "";
        if (url === "") {
          url = await resolveStreamUrl(bareId, now);
          if (url !== "") remember(bareId, url);
        }
      }
      if (!isCurrent(id, nonce)) {
        clearLoading(nonce);
        sweepBlobs();
        return;
      }
      clearLoading(nonce);
      if (url === "") {
        player().reportError("unknown");
        return;
      }
      const latest = player();
      const startMs = loadStartMs ?? 0;
      loadStartMs = null;
      await handOver(url, async () => {
        if (latest.isPlaying) {
          await engine.playUrl(url, latest.crossfadeDurationMs, immediateFade || isRetry, startMs);
          return;
        }
        const audio = engine.getActiveAudio();
        if (audio) {
          if (startMs > 0) pendingRestoreMs = startMs;
          audio.src = url;
          audio.load();
        }
      });
    } catch (error) {
      clearLoading(nonce);
      sweepBlobs();
      if (error instanceof DOMException && error.name === "AbortError") return;
      if (player().nowPlaying?.id === id && currentTrackId === id) player().reportError(classifyPlaybackError(error));
    }
  };

  const onTrackOrNonce = () => {
    const s = player();
    const id = s.nowPlaying?.id ?? null;
    if (id === null) {
      loadingNonce = null;
      // Only a playing element answers with a "pause" event; a flag set for a paused one would
      // swallow the next pause that the provider did not ask for.
      const audio = engine.getActiveAudio();
      if (audio && !audio.paused) pauseExpected = true;
      engine.pause();
      currentTrackId = null;
      closeRecordAsSkipped();
      return;
    }
    if (id === currentTrackId && s.loadNonce === currentLoadNonce) return;
    void load(id, s.loadNonce);
  };

  // ---- engine events ----
  const loading = () => loadingNonce !== null;
  const positionOf = (audio: HTMLAudioElement) => Math.round(audio.currentTime * 1000);
  const sendInitialLog = () => {
    if (!record || record.hasLoggedInitial) return;
    record.hasLoggedInitial = true;
    void sendPlayLog(playLogEvent(record, player(), { initial: true }), null);
  };
  // An element that plays on after "waiting" should say "playing", but the web view at times
  // leaves it short of data by its own count while its time runs on, and the player would show
  // a stall over music that plays. Time moving on by a little between two reports is playing;
  // one report alone (the one after a seek) or a jump proves nothing.
  const noteTimeWhileStalled = (audio: HTMLAudioElement, position: number) => {
    const s = player();
    if (s.status !== "stalled" || !s.isPlaying || audio.paused || audio.seeking) {
      stalledAt = null;
      return;
    }
    const movedOn = stalledAt !== null && position > stalledAt && position - stalledAt < runningOnLimitMs;
    stalledAt = movedOn ? null : position;
    // As the element's own "playing" would: a song stalled from its start still sends its first log.
    if (movedOn) handlers.playing();
  };
  const handlers: Record<EngineEvent, () => void> = {
    loadedmetadata() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      if (!audio) return;
      if (Number.isFinite(audio.duration) && audio.duration > 0) {
        const ms = Math.round(audio.duration * 1000);
        player().reportDuration(ms);
        if (record) record.trackDurationMs = ms;
      }
      if (pendingRestoreMs !== null) {
        const position = pendingRestoreMs;
        pendingRestoreMs = null;
        try {
          engine.seek(position);
        } catch {
          // The element refuses; it plays from the start.
        }
        lastReportedProgress = position;
        if (record) record.lastTimeMs = position;
      }
      player().reportStatus("ready");
      if (playAfterRestore) {
        playAfterRestore = false;
        engine.play().then(
          () => store.setState({ isPlaying: true, status: "playing" }),
          () => undefined,
        );
      }
    },
    timeupdate() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      if (!audio) return;
      const position = positionOf(audio);
      noteTimeWhileStalled(audio, position);
      if (record && !audio.paused && !audio.seeking) accountListening(record, position);
      if (Math.abs(position - lastReportedProgress) >= progressStepMs) {
        lastReportedProgress = position;
        player().reportProgress(position);
      }
    },
    progress() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      if (audio && audio.buffered.length > 0) player().reportBuffered(Math.round(audio.buffered.end(audio.buffered.length - 1) * 1000));
    },
    playing() {
      if (loading()) return;
      const audio = engine.getActiveAudio();
      // Sent before a pause that was handled first (a busy page runs the listener's pause click
      // ahead of the element's queued event): the element is paused, and so stays the player.
      if (audio?.paused) return;
      player().reportStatus("playing");
      if (record) {
        if (audio) record.lastTimeMs = positionOf(audio);
        sendInitialLog();
      }
    },
    pause() {
      if (pauseExpected) {
        pauseExpected = false;
        return;
      }
      // A track that plays to its end pauses just before it reports "ended", which moves on:
      // the listener paused nothing, and the bar and media controls should not flicker to paused.
      if (engine.getActiveAudio()?.ended) return;
      if (!loading()) player().reportStatus("paused");
    },
    waiting() {
      if (!loading()) player().reportStatus("stalled");
    },
    ended() {
      if (loading()) return;
      if (record && !record.hasLogged) {
        record.hasLogged = true;
        void sendPlayLog(playLogEvent(record, player(), { initial: false, wasSkipped: false }), "Sending Analytics (Ended):");
      }
      record = null;
      player().reportEnded();
    },
    error() {
      if (loading()) return;
      player().reportError(mediaErrorCode(engine.getActiveAudio()?.error?.code));
    },
    crossfadeTrigger() {
      if (!loading()) player().reportCrossfadeTrigger();
    },
  };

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
    if (restored) {
      pendingRestoreMs = restored.restorePositionMs;
      playAfterRestore = (options.playOnRestore ?? true) && s.autoResume;
      store.setState(restored.fields);
    }
  }
  const listeners: [EngineEvent, EngineListener][] = engineEvents.map((name) => [
    name,
    () => {
      handlers[name]();
      sweepBlobs();
    },
  ]);
  for (const [name, listener] of listeners) engine.addEventListener(name, listener);
  const elements = [engine.getActiveAudio(), engine.getInactiveAudio()].filter((a): a is HTMLAudioElement => !!a);
  for (const audio of elements) audio.addEventListener("emptied", sweepBlobs);
  cleanups.push(() => {
    for (const [name, listener] of listeners) engine.removeEventListener(name, listener);
    for (const audio of elements) audio.removeEventListener("emptied", sweepBlobs);
  });

  // 3. The load watcher, at once.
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

  // 5. The playing flag.
  const onPlayingFlag = (isPlaying: boolean) => {
    const audio = engine.getActiveAudio();
    if (isPlaying) {
      if (audio && !audio.paused) return;
      if (loading()) return;
      engine.play().catch((error: unknown) => {
        const name = errorName(error);
        if (name !== "AbortError" && name !== "InvalidStateError") return handlePlayRejection(engine.getActiveAudio(), error);
        later(() => {
          const active = engine.getActiveAudio();
          if (!player().isPlaying || loading() || !(active?.paused ?? true)) return;
          engine.play().catch((again: unknown) => handlePlayRejection(engine.getActiveAudio(), again));
        }, playRetryDelayMs);
      });
    } else if (audio && !audio.paused) {
      pauseExpected = true;
      engine.pause();
    }
  };
  cleanups.push(store.subscribe((s) => s.isPlaying, onPlayingFlag));

  // 6. Seeking.
  const onSeek = () => {
    const { seekNonce, pendingSeekMs, isPlaying } = player();
    if (seekNonce === lastSeekNonce || pendingSeekMs === null) return;
    lastSeekNonce = seekNonce;
    lastReportedProgress = pendingSeekMs;
    stalledAt = null;
    // The element that plays now is about to be replaced: the new one starts there.
    if (loading()) {
      loadStartMs = pendingSeekMs;
      if (record) record.lastTimeMs = pendingSeekMs;
      return;
    }
    try {
      engine.seek(pendingSeekMs);
    } catch {
      return;
    }
    const audio = engine.getActiveAudio();
    if (isPlaying && audio?.paused) engine.play().catch(() => undefined);
    if (record) record.lastTimeMs = pendingSeekMs;
  };
  cleanups.push(store.subscribe((s) => [s.seekNonce, s.pendingSeekMs] as const, onSeek, { equalityFn: sameTuple }));

  // 7. Sound settings: the local copy at once, the account's when it answers (newest wins).
  if (!effects.getState().hydrated) void syncAudioEffectsWithAccount(effects).catch(() => undefined);
  const applySound = () => engine.setSound({ effects: effects.getState().effects, normalize: player().volumeNormalization });
  applySound();
  cleanups.push(effects.subscribe((s, prev) => s.effects !== prev.effects && applySound()));
  cleanups.push(store.subscribe((s) => s.volumeNormalization, applySound));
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
  const setRate = (audio: HTMLAudioElement, rate: number) => {
    if (Math.abs(audio.playbackRate - rate) > 0.0001) audio.playbackRate = rate;
  };
  const drift = setInterval(() => {
    const audio = engine.getActiveAudio();
    const s = player();
    const jam = s.jam;
    if (!audio || !jam || !jam.connected || s.isScrubbing || audio.readyState < 1 || isJamEchoWindow()) return;
    if (!jamTrackMatches(jam.trackId, s.nowPlaying?.id ?? null)) return setRate(audio, 1);
    const target = extrapolatePosition(jam.positionMsAtAnchor, jam.anchorServerTimeMs, jam.isPlaying, now() + s.clockOffsetMs, s.duration);
    const decision = driftCorrection(positionOf(audio), target, jam.isPlaying);
    if (decision.kind === "seek") {
      lastReportedProgress = decision.positionMs;
      try {
        engine.seek(decision.positionMs);
      } catch {
        return;
      }
      if (record) record.lastTimeMs = decision.positionMs;
      setRate(audio, 1);
    } else if (decision.kind === "rate") setRate(audio, decision.playbackRate);
    else setRate(audio, 1);
  }, jamDriftCheckMs);
  cleanups.push(() => clearInterval(drift));

  // 11. Preloading the next track.
  let lastPreloadId: string | null = null;
  const nextId = () => {
    const s = player();
    return s.queue[s.queueIndex + 1]?.track.id ?? null;
  };
  const preload = async () => {
    const id = nextId();
    if (id === null || id === lastPreloadId) return;
    lastPreloadId = id;
    try {
      const source = offline();
      const uri = source?.playableUri(id) ?? null;
      if (uri !== null && source) {
        const url = await storedUrl(id, uri, source);
        if (nextId() === id) await handOver(url, () => engine.preloadUrl(url));
        else sweepBlobs();
        return;
      }
      if (source?.offlineMode()) return;
      const bareId = bareTrackId(id);
      const memo = rememberedUrl(bareId);
      if (memo) return engine.preloadUrl(memo);
      const url = await resolveStreamUrl(bareId, now);
      if (url !== "") remember(bareId, url);
      if (url !== "" && nextId() === id) engine.preloadUrl(url);
    } catch {
      // The next track loads when its turn comes.
    }
  };
  cleanups.push(store.subscribe((s) => [s.queueIndex, s.queue.length] as const, () => void preload(), { equalityFn: sameTuple }));
  void preload();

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

  // 13. Media Session, where the runtime has one. In the desktop host on Linux the web view
  // is kept off the session bus, so the host's own controls (fed by the media bridge) are the
  // ones the system shows; this stays for runtimes where it does reach the system.
  const session = options.mediaSession !== undefined ? options.mediaSession : typeof navigator !== "undefined" && "mediaSession" in navigator ? navigator.mediaSession : null;
  if (session) cleanups.push(startMediaSessionMirror(session));

  return {
    requestPlay,
    stop() {
      if (stopped) return;
      stopped = true;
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
      closeRecordAsSkipped();
      for (const url of [...blobs]) revoke(url);
    },
  };
}

function sameTuple(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((v, i) => Object.is(v, b[i]));
}

const mediaActions = ["play", "pause", "nexttrack", "previoustrack", "seekto"] as const;

function startMediaSessionMirror(session: MediaSession): () => void {
  const store = usePlayerStore;
  const showTrack = (track: PlayerState["nowPlaying"]) => {
    if (!track || typeof MediaMetadata === "undefined") {
      session.metadata = null;
      return;
    }
    session.metadata = new MediaMetadata({
      title: track.title,
      artist: track.artists.map((a) => a.name).join(", "),
      album: track.albumTitle ?? "",
      artwork: track.artworkUrl === null ? [] : [{ src: resolveArtworkUrl(track.artworkUrl, 512), sizes: "512x512" }],
    });
  };
  const showState = () => {
    const { isPlaying, duration, progress } = store.getState();
    session.playbackState = isPlaying ? "playing" : "paused";
    if (duration > 0 && typeof session.setPositionState === "function") {
      try {
        session.setPositionState({ duration: duration / 1000, position: Math.min(progress, duration) / 1000, playbackRate: 1 });
      } catch {
        // A position the runtime refuses is left out.
      }
    }
  };
  const unsubscribeTrack = store.subscribe((s) => s.nowPlaying, showTrack, { fireImmediately: true });
  const unsubscribeState = store.subscribe(
    (s) => `${s.isPlaying ? "1" : "0"}|${Math.round(s.duration)}|${Math.floor(s.progress / 1000)}`,
    showState,
    { fireImmediately: true },
  );
  const player = () => store.getState();
  const handlers: Record<(typeof mediaActions)[number], MediaSessionActionHandler> = {
    play: () => player().resume(),
    pause: () => player().pause(),
    nexttrack: () => player().next(),
    previoustrack: () => player().previous(),
    seekto: (details) => {
      if (details.seekTime != null) player().seek(Math.round(details.seekTime * 1000));
    },
  };
  for (const action of mediaActions) {
    try {
      session.setActionHandler(action, handlers[action]);
    } catch {
      // An action the runtime does not know.
    }
  }
  return () => {
    unsubscribeTrack();
    unsubscribeState();
    for (const action of mediaActions) {
      try {
        session.setActionHandler(action, null);
      } catch {
        // As above.
      }
    }
  };
}
