// Runs the bound shared session for the signed-in page: binds the active session at start,
// keeps one jam client per bound session, pushes the host's queue, resolves the session's
// queue and lone track into playable tracks, and re-anchors when the page is shown again.
import { activeJamQuery, bareTrackId, getPlayableTrackAction, getPlayableTracksAction, queryClient } from "@/api";
import { syncJamSession, usePlayerStore } from "../playerStore";
import type { PlaybackErrorCode } from "../playbackErrors";
import type { PlayerState, Track } from "../playerTypes";
import { openTicketedSocket } from "../realtime/connection";
import { jamBindingFromSeed, type JamBinding } from "./jamBinding";
import { queueSignatureOf, registerJamBroadcaster } from "./jamBridge";
import { createJamClient, type JamClient, type JamClientOptions } from "./jamClient";
import { registerJamClockCheck } from "./jamClock";

export const sessionSyncDebounceMs = 200;

export interface JamRunnerOptions {
  /** The jam link's opener; by default a fresh ticket per attempt, failing with the failure's message. */
  connect?: () => Promise<WebSocket>;
  log?: JamClientOptions["log"];
}

const clientKey = (jam: JamBinding | null) => (jam ? JSON.stringify([jam.sessionId, jam.role, jam.playbackMode]) : null);
const queueKey = (jam: JamBinding | null) => (jam ? JSON.stringify([jam.queue, jam.queueIndex]) : null);

export function startJamSessionRunner(options: JamRunnerOptions = {}): () => void {
  const store = usePlayerStore;
  const connect = options.connect ?? (() => openTicketedSocket((failure) => failure.message));
  let stopped = false;
  let client: JamClient | null = null;
  let unregister: (() => void) | null = null;
  let unregisterClock: (() => void) | null = null;
  let currentKey: string | null = null;
  let pushedSessionId: string | null = null;
  let wasConnected = false;
  let syncTimer: ReturnType<typeof setTimeout> | null = null;
  let lastSignature: string | null = null;
  let lastQueueKey: string | null = null;
  let lastTrackId: string | null = null;

  const endClient = () => {
    unregister?.();
    unregister = null;
    unregisterClock?.();
    unregisterClock = null;
    client?.dispose();
    client = null;
  };

  const startClient = (jam: JamBinding) => {
    const created = createJamClient({
      connect,
      jamSessionId: jam.sessionId,
      role: jam.role,
      playbackMode: jam.playbackMode,
      now: () => Date.now(),
      random: Math.random,
      log: options.log,
      handlers: {
        applyJamState: (binding) => store.getState().applyJamState(binding),
        applyJamDisconnected: () => store.getState().applyJamDisconnected(),
        setClockOffset: (ms) => store.getState().setClockOffset(ms),
        reportError: (code, retryAfterSeconds) => store.getState().reportError(code as PlaybackErrorCode, retryAfterSeconds),
        readBinding: () => store.getState().jam,
        onPhaseChange: (phase) => {
          if (phase === "closed" || phase === "reconnecting") store.getState().applyJamDisconnected();
        },
      },
    });
    client = created;
    unregister = registerJamBroadcaster((message) => created.send(message));
    unregisterClock = registerJamClockCheck(() => created.checkClock());
  };

  const resolveQueue = async (jam: JamBinding) => {
    const key = queueKey(jam);
    const tracks = await getPlayableTracksAction(jam.queue);
    const now = store.getState();
    if (stopped || !now.jam || queueKey(now.jam) !== key) return;
    const resolved = new Map(tracks.map((t) => [bareTrackId(t.id), t]));
    const local = new Map(now.queue.map((item) => [bareTrackId(item.track.id), item.track]));
    const queue = jam.queue
      .map((id) => resolved.get(bareTrackId(id)) ?? local.get(bareTrackId(id)))
      .filter((t): t is Track => t !== undefined);
    if (queue.length > 0) now.applyRemoteQueue(queue, jam.queueIndex);
  };

  const resolveTrack = async (trackId: string) => {
    const track = await getPlayableTrackAction(trackId);
    const now = store.getState();
    if (stopped || !track || now.jam?.trackId !== trackId) return;
    now.applyRemoteTrack(track);
  };

  const onState = (state: PlayerState) => {
    if (stopped) return;
    const jam = state.jam;

    const key = clientKey(jam);
    if (key !== currentKey) {
      currentKey = key;
      endClient();
      if (jam) startClient(jam);
    }

    const connected = jam?.connected === true;
    if (connected && !wasConnected && jam!.role === "host" && pushedSessionId !== jam!.sessionId) {
      if (state.nowPlaying || state.queue.length > 0) {
        pushedSessionId = jam!.sessionId;
        // The binding turns connected inside the store's remote apply, which sends nothing;
        // the push goes out once that is over.
        queueMicrotask(() => {
          if (!stopped) syncJamSession();
        });
      }
    }
    if (!connected && syncTimer !== null) {
      clearTimeout(syncTimer);
      syncTimer = null;
    }
    const signature = queueSignatureOf(state);
    if (connected && wasConnected && signature !== lastSignature) {
      if (syncTimer !== null) clearTimeout(syncTimer);
      syncTimer = setTimeout(() => {
        syncTimer = null;
        syncJamSession();
      }, sessionSyncDebounceMs);
    }
    wasConnected = connected;
    lastSignature = signature;

    const nextQueueKey = queueKey(jam);
    if (nextQueueKey !== lastQueueKey) {
      lastQueueKey = nextQueueKey;
      if (jam && jam.queue.length > 0) void resolveQueue(jam);
    }

    const trackId = jam?.trackId ?? null;
    if (trackId !== lastTrackId) {
      lastTrackId = trackId;
      const hasQueue = jam !== null && jam.queue.length > 0 && jam.queueIndex >= 0;
      const alreadyHere = trackId !== null && state.nowPlaying !== null && bareTrackId(state.nowPlaying.id) === bareTrackId(trackId);
      if (trackId !== null && !hasQueue && !alreadyHere) void resolveTrack(trackId);
    }
  };

  const onVisible = () => {
    const jam = store.getState().jam;
    if (document.visibilityState === "visible" && jam?.connected) store.getState().applyJamState({ ...jam });
  };

  const unsubscribe = store.subscribe(onState);
  document.addEventListener("visibilitychange", onVisible);
  onState(store.getState());

  queryClient.fetchQuery(activeJamQuery).then(
    (active) => {
      if (!stopped && active.jam) store.getState().bindJam(jamBindingFromSeed(active.jam));
    },
    () => {},
  );

  return () => {
    stopped = true;
    unsubscribe();
    document.removeEventListener("visibilitychange", onVisible);
    if (syncTimer !== null) clearTimeout(syncTimer);
    endClient();
  };
}
