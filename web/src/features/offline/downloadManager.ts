// The download manager: which songs are downloaded, when, and how often a failure is tried
// again. It keeps the offline index consistent with the offline folder and is the one object
// through which the player, the track rows and the download screens ask what is stored.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { TrackView } from "@/api";
import type { OfflineFiles } from "./files/filesAdapter";
import {
  backupPin,
  defaultDownloadMessage,
  defaultOfflineSettings,
  DownloadError,
  emptyOfflineIndex,
  hasId,
  idRecord,
  normalizeOfflineIndex,
  songFileName,
  trackPin,
  type OfflineCollection,
  type OfflineIndex,
  type OfflineSettings,
  type OfflineTrackEntry,
} from "./offlineIndex";

export type ConnectionState = "ok" | "offline" | "metered";
export type BlockReason = "offline" | "wifi" | "storage_full";

export interface DownloadManagerState {
  index: OfflineIndex;
  /** Bytes received so far by the downloads that reported progress; never saved. */
  progress: ReadonlyMap<string, number>;
  blocked: BlockReason | null;
  started: boolean;
}

export interface DownloadManagerOptions {
  files: OfflineFiles;
  resolveUrl: (trackId: string) => Promise<string>;
  connection: () => ConnectionState;
  /** The stored index of the account, or nothing. */
  readIndex: (account: string) => unknown;
  writeIndex: (index: OfflineIndex, account: string) => void;
  /** Whether another account's index holds the stored file of that name; such a file stays. */
  keptElsewhere?: (fileName: string) => boolean;
  now?: () => number;
  concurrency?: number;
}

export type CollectionInfo = Omit<OfflineCollection, "trackIds" | "addedAt"> & Partial<Pick<OfflineCollection, "trackIds">>;

export interface DownloadManager {
  store: StoreApi<DownloadManagerState>;
  /**
   * Loads the index of `account`, the account the download queue then belongs to for the rest
   * of the page's life; the signed-in account's session is taken to be its own until told.
   */
  start(account: string): Promise<void>;
  connectionChanged(): void;
  downloadTracks(tracks: readonly TrackView[]): void;
  downloadCollection(collection: CollectionInfo, tracks: readonly TrackView[]): void;
  refreshCollection(key: string, tracks: readonly TrackView[]): Promise<void>;
  removeCollection(key: string): Promise<void>;
  removeTracks(trackIds: readonly string[]): Promise<void>;
  removeAll(): Promise<void>;
  retryFailed(): void;
  /** Asks for the free space again while full: the block lifts once there is room (or it cannot be told). */
  recheckSpace(): Promise<void>;
  syncBackup(tracks: readonly TrackView[]): Promise<void>;
  updateSettings(settings: Partial<OfflineSettings>): void;
  /**
   * Who is signed in, if anyone. A song's source is asked of the service with the signed-in
   * account's session, so downloads start only while the account the queue belongs to is signed
   * in (those running end as they do); signed out or under another account the queue and the
   * stored songs stay, and go on at that account's next sign-in.
   */
  sessionChanged(account: string | null): void;
  playableUri(trackId: string): string | null;
}

export const maxDownloadAttempts = 3;
export const minFreeBytes = 209_715_200;
export const restartDelayMs = 5000;
export const defaultConcurrency = 2;
export const storageFullMessage = "Not enough free space on this device.";

const sameTrack = (a: TrackView, b: TrackView) => a === b || JSON.stringify(a) === JSON.stringify(b);

/** Adds the pin to each track, creating queued entries for new ones; the same index when nothing changes. */
export function pinTracks(index: OfflineIndex, tracks: readonly TrackView[], pin: string, now: number): OfflineIndex {
  let next: Record<string, OfflineTrackEntry> | null = null;
  for (const track of tracks) {
    const current = next ?? index.tracks;
    const entry = hasId(current, track.id) ? current[track.id] : undefined;
    // The queue hands over fresh copies of the same songs: those change nothing and save nothing.
    if (entry && entry.pins.includes(pin) && sameTrack(entry.track, track)) continue;
    next ??= idRecord(index.tracks);
    next[track.id] = entry
      ? { ...entry, track, pins: entry.pins.includes(pin) ? entry.pins : [...entry.pins, pin] }
      : { track, state: "queued", pins: [pin], fileName: null, bytes: 0, attempts: 0, error: null, addedAt: now };
  }
  return next ? { ...index, tracks: next } : index;
}

export interface Unpinned {
  index: OfflineIndex;
  /** The entries whose last pin went, with their ids. */
  deleted: [string, OfflineTrackEntry][];
}

/** Takes the pin (every pin when null) from the given songs; songs left without pins go. */
export function unpinTracks(index: OfflineIndex, trackIds: Iterable<string>, pin: string | null): Unpinned {
  let tracks: Record<string, OfflineTrackEntry> | null = null;
  const deleted: [string, OfflineTrackEntry][] = [];
  for (const id of new Set(trackIds)) {
    const current = tracks ?? index.tracks;
    if (!hasId(current, id)) continue;
    const entry = current[id];
    const pins = pin === null ? [] : entry.pins.filter((p) => p !== pin);
    if (pins.length === entry.pins.length && pins.length > 0) continue;
    tracks ??= idRecord(index.tracks);
    if (pins.length > 0) {
      tracks[id] = { ...entry, pins };
    } else {
      delete tracks[id];
      deleted.push([id, entry]);
    }
  }
  return { index: tracks ? { ...index, tracks } : index, deleted };
}

function firstOfEach(tracks: readonly TrackView[]): TrackView[] {
  const seen = new Set<string>();
  return tracks.filter((track) => !seen.has(track.id) && seen.add(track.id));
}

export function createDownloadManager(options: DownloadManagerOptions): DownloadManager {
  const { files, resolveUrl, connection, readIndex, writeIndex, keptElsewhere = () => false } = options;
  const now = options.now ?? Date.now;
  const concurrency = options.concurrency ?? defaultConcurrency;

  const store = createStore<DownloadManagerState>()(() => ({
    index: emptyOfflineIndex,
    progress: new Map(),
    blocked: null,
    started: false,
  }));

  const activeDownloads = new Set<string>();
  const coolingDownloads = new Set<string>();
  // Names of stored files being deleted now: a song that would be stored under one of them
  // waits, so that the deletion cannot take its new file.
  const pendingRemovals = new Map<string, number>();
  let restartTimer: ReturnType<typeof setTimeout> | null = null;
  let startRun: Promise<void> | null = null;
  // The account whose index this is, and the account whose session the service sees now.
  let owner: string | null = null;
  let sessionAccount: string | null | undefined;
  // Calls made before the stored index is loaded wait here, in order, and run after it.
  let accepting = false;
  const held: (() => Promise<void> | void)[] = [];

  const current = () => store.getState().index;

  function commit(next: OfflineIndex): void {
    if (next === current()) return;
    store.setState({ index: next });
    if (owner !== null) writeIndex(next, owner);
  }

  const ownerSignedIn = () => owner !== null && (sessionAccount === undefined || sessionAccount === owner);

  function updateEntry(id: string, change: Partial<OfflineTrackEntry>): void {
    const index = current();
    if (!hasId(index.tracks, id)) return;
    const tracks = idRecord(index.tracks);
    tracks[id] = { ...tracks[id], ...change };
    commit({ ...index, tracks });
  }

  function setBlocked(blocked: BlockReason | null): void {
    if (store.getState().blocked !== blocked) store.setState({ blocked });
  }

  function whenAccepting(operation: () => Promise<void> | void): Promise<void> {
    if (accepting) return Promise.resolve(operation());
    return new Promise((resolve, reject) => {
      held.push(() => Promise.resolve(operation()).then(resolve, reject));
    });
  }

  // Scheduling

  function scheduleDownloads(): void {
    const { started, blocked, index } = store.getState();
    if (!started || !ownerSignedIn()) return;
    const link = connection();
    const reason: BlockReason | null =
      link === "offline"
        ? "offline"
        : link === "metered" && index.settings.wifiOnly
          ? "wifi"
          : blocked === "storage_full"
            ? "storage_full"
            : null;
    setBlocked(reason);
    if (reason) return;
    const free = Math.max(0, concurrency - activeDownloads.size);
    if (free === 0) return;
    const candidates = Object.entries(index.tracks)
      .filter(
        ([id, entry]) =>
          entry.state === "queued" &&
          !activeDownloads.has(id) &&
          !coolingDownloads.has(id) &&
          !pendingRemovals.has(songFileName(id)),
      )
      .sort(([, a], [, b]) => a.addedAt - b.addedAt)
      .slice(0, free);
    for (const [id] of candidates) void runDownload(id);
  }

  function armRestartTimer(): void {
    if (restartTimer !== null) return;
    restartTimer = setTimeout(() => {
      restartTimer = null;
      coolingDownloads.clear();
      scheduleDownloads();
    }, restartDelayMs);
  }

  function cool(id: string): void {
    coolingDownloads.add(id);
    armRestartTimer();
  }

  function setProgress(id: string, received: number): void {
    if (!activeDownloads.has(id)) return;
    const progress = new Map(store.getState().progress);
    progress.set(id, received);
    store.setState({ progress });
  }

  function dropProgress(id: string): void {
    const { progress } = store.getState();
    if (!progress.has(id)) return;
    const next = new Map(progress);
    next.delete(id);
    store.setState({ progress: next });
  }

  async function runDownload(id: string): Promise<void> {
    activeDownloads.add(id);
    updateEntry(id, { state: "downloading", error: null });
    try {
      const free = await files.freeBytes();
      if (free !== null && free < minFreeBytes) throw new DownloadError("storage_full", storageFullMessage);
      // The session may have changed hands during a wait: the song then waits for its account.
      if (!ownerSignedIn()) throw new DownloadError("cancelled", defaultDownloadMessage);
      const url = await resolveUrl(id);
      if (!ownerSignedIn()) throw new DownloadError("cancelled", defaultDownloadMessage);
      const stored = await files.download(id, url, (received) => setProgress(id, received));
      if (hasId(current().tracks, id)) {
        updateEntry(id, { state: "done", fileName: stored.fileName, bytes: stored.bytes, error: null });
      } else {
        // A song waiting for this file name may start once the file is gone.
        void releaseFiles([stored.fileName]).then(scheduleDownloads);
      }
    } catch (failure) {
      recordFailure(id, failure instanceof DownloadError ? failure : new DownloadError("unavailable", defaultDownloadMessage));
    } finally {
      activeDownloads.delete(id);
      dropProgress(id);
      scheduleDownloads();
    }
  }

  function recordFailure(id: string, failure: DownloadError): void {
    const index = current();
    if (!hasId(index.tracks, id)) return;
    const entry = index.tracks[id];
    switch (failure.code) {
      case "cancelled":
        // The song is wanted again (or still): it waits for its turn like any other.
        if (entry.state === "downloading") updateEntry(id, { state: "queued" });
        return;
      case "storage_full":
        updateEntry(id, { state: "queued", error: failure.message });
        setBlocked("storage_full");
        return;
      case "network":
        updateEntry(id, { state: "queued" });
        cool(id);
        return;
      default: {
        const attempts = entry.attempts + 1;
        const failed = attempts >= maxDownloadAttempts || failure.code === "forbidden";
        updateEntry(id, { state: failed ? "failed" : "queued", attempts, error: failure.message });
        if (!failed) cool(id);
      }
    }
  }

  // Removals

  // Whether a song that stays in the index is stored, or being stored, under this name, or
  // another account keeps a song stored under it.
  function isNameInUse(fileName: string): boolean {
    if (keptElsewhere(fileName)) return true;
    const { tracks } = current();
    for (const [id, entry] of Object.entries(tracks)) {
      if (entry.fileName === fileName) return true;
      if (activeDownloads.has(id) && songFileName(id) === fileName) return true;
    }
    return false;
  }

  async function releaseFiles(fileNames: Iterable<string>): Promise<void> {
    const names = [...new Set(fileNames)].filter((name) => !isNameInUse(name));
    for (const name of names) pendingRemovals.set(name, (pendingRemovals.get(name) ?? 0) + 1);
    await Promise.all(names.map((name) => files.remove(name).catch(() => undefined)));
    for (const name of names) {
      const left = (pendingRemovals.get(name) ?? 1) - 1;
      if (left > 0) pendingRemovals.set(name, left);
      else pendingRemovals.delete(name);
    }
  }

  // Applies a removal to the current index at once, then cancels and deletes what it let go.
  // Deleting a stored file frees space, so a "storage_full" block is lifted and the scheduler
  // asked again (the free-space check blocks again when the disk is still full). A removal that
  // deletes no file, as most queue changes' backup updates are, leaves the block alone.
  async function remove({ index, deleted }: Unpinned): Promise<void> {
    commit(index);
    for (const [id] of deleted) if (activeDownloads.has(id)) files.cancel(id);
    const stored = deleted.flatMap(([, entry]) => (entry.fileName ? [entry.fileName] : []));
    await releaseFiles(stored);
    if (stored.length > 0 && store.getState().blocked === "storage_full") setBlocked(null);
    scheduleDownloads();
  }

  // Operations

  async function loadAndVerify(account: string): Promise<void> {
    const loaded = normalizeOfflineIndex(readIndex(account));
    const entries = Object.entries(loaded.tracks);
    const present = await Promise.all(
      entries.map(async ([, entry]) => {
        if (entry.state !== "done") return true;
        if (!entry.fileName) return false;
        try {
          return await files.verify(entry.fileName, entry.bytes);
        } catch {
          return false;
        }
      }),
    );
    const tracks = idRecord<OfflineTrackEntry>();
    entries.forEach(([id, entry], i) => {
      if (entry.state === "downloading") tracks[id] = { ...entry, state: "queued" };
      else if (entry.state === "done" && !present[i]) tracks[id] = { ...entry, state: "queued", fileName: null, bytes: 0 };
      else tracks[id] = entry;
    });
    const verified: OfflineIndex = { ...loaded, tracks };
    store.setState({ index: verified, started: true });
    writeIndex(verified, account);
    scheduleDownloads();
    while (held.length > 0) await held.shift()?.();
    accepting = true;
  }

  return {
    store,
    start(account) {
      if (startRun === null) {
        owner = account;
        startRun = loadAndVerify(account);
      }
      return startRun;
    },
    connectionChanged() {
      void whenAccepting(() => {
        if (store.getState().blocked === "storage_full") setBlocked(null);
        scheduleDownloads();
      });
    },
    downloadTracks(tracks) {
      void whenAccepting(() => {
        commit(pinTracks(current(), tracks, trackPin, now()));
        scheduleDownloads();
      });
    },
    downloadCollection(collection, tracks) {
      void whenAccepting(() => {
        const index = current();
        const existing = hasId(index.collections, collection.key) ? index.collections[collection.key] : null;
        const collections = idRecord(index.collections);
        collections[collection.key] = {
          key: collection.key,
          kind: collection.kind,
          title: collection.title,
          artworkUrl: collection.artworkUrl,
          trackIds: tracks.map((track) => track.id),
          addedAt: existing?.addedAt ?? now(),
        };
        commit({ ...pinTracks(index, tracks, collection.key, now()), collections });
        scheduleDownloads();
      });
    },
    refreshCollection(key, tracks) {
      return whenAccepting(async () => {
        const index = current();
        if (!hasId(index.collections, key)) return;
        const wanted = firstOfEach(tracks);
        const ids = wanted.map((track) => track.id);
        const kept = new Set(ids);
        const collections = idRecord(index.collections);
        collections[key] = { ...index.collections[key], trackIds: ids };
        const pinned = { ...pinTracks(index, wanted, key, now()), collections };
        const left = index.collections[key].trackIds.filter((id) => !kept.has(id));
        await remove(unpinTracks(pinned, left, key));
      });
    },
    removeCollection(key) {
      return whenAccepting(async () => {
        const index = current();
        if (!hasId(index.collections, key)) return;
        const collections = idRecord(index.collections);
        delete collections[key];
        await remove(unpinTracks({ ...index, collections }, index.collections[key].trackIds, key));
      });
    },
    removeTracks(trackIds) {
      return whenAccepting(() => remove(unpinTracks(current(), trackIds, null)));
    },
    removeAll() {
      return whenAccepting(async () => {
        const index = current();
        const cleared = { ...index, collections: idRecord<OfflineCollection>() };
        setBlocked(null);
        await remove(unpinTracks(cleared, Object.keys(index.tracks), null));
      });
    },
    retryFailed() {
      void whenAccepting(() => {
        const index = current();
        const tracks = idRecord(index.tracks);
        for (const [id, entry] of Object.entries(tracks)) {
          if (entry.state === "failed") tracks[id] = { ...entry, state: "queued", attempts: 0, error: null };
        }
        setBlocked(null);
        commit({ ...index, tracks });
        scheduleDownloads();
      });
    },
    // Space freed outside the app (files deleted, a disk emptied) reaches no other path.
    recheckSpace() {
      return whenAccepting(async () => {
        if (store.getState().blocked !== "storage_full") return;
        const free = await files.freeBytes().catch(() => null);
        if (store.getState().blocked !== "storage_full" || (free !== null && free < minFreeBytes)) return;
        setBlocked(null);
        scheduleDownloads();
      });
    },
    syncBackup(tracks) {
      return whenAccepting(async () => {
        const index = current();
        const { backupEnabled, backupLimit } = index.settings;
        const wanted = backupEnabled ? tracks.slice(0, Math.max(0, backupLimit)) : [];
        const kept = new Set(wanted.map((track) => track.id));
        const pinned = pinTracks(index, wanted, backupPin, now());
        const leaving = Object.entries(pinned.tracks)
          .filter(([id, entry]) => !kept.has(id) && entry.pins.includes(backupPin))
          .map(([id]) => id);
        await remove(unpinTracks(pinned, leaving, backupPin));
      });
    },
    updateSettings(settings) {
      void whenAccepting(() => {
        const index = current();
        const merged = { ...index.settings };
        for (const key of Object.keys(defaultOfflineSettings) as (keyof OfflineSettings)[]) {
          if (settings[key] !== undefined) Object.assign(merged, { [key]: settings[key] });
        }
        commit({ ...index, settings: merged });
        scheduleDownloads();
      });
    },
    sessionChanged(account) {
      sessionAccount = account;
      scheduleDownloads();
    },
    playableUri(trackId) {
      const { tracks } = current();
      if (!hasId(tracks, trackId)) return null;
      const entry = tracks[trackId];
      return entry.state === "done" && entry.fileName ? files.playableUri(entry.fileName) : null;
    },
  };
}
