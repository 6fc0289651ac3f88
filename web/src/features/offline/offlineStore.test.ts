import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore } from "zustand/vanilla";
import type { TrackView } from "@/api";
import { createFakeBridge } from "@/testing/bridge";
import { playingQueue, resetPlayer } from "@/testing/player";
import { backupDebounceMs, installBackupFeed, type QueueSnapshot } from "./backupFeed";
import type { DownloadManager, DownloadManagerState } from "./downloadManager";
import { playerQueueSource } from "./playerQueue";
import { emptyOfflineIndex, type OfflineTrackEntry } from "./offlineIndex";
// Loaded once here so that the fresh copies each case imports are quick to make.
import "./offlineStore";
import { offlineEntry, trackView } from "@/testing/tracks";

const view = (id: string, artworkUrl: string | null = null) => trackView(id, { artworkUrl });

describe("backup feed", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup() {
    const queue = createStore<QueueSnapshot>()(() => ({ queue: [], queueIndex: 0 }));
    const store = createStore<DownloadManagerState>()(() => ({
      index: emptyOfflineIndex,
      progress: new Map(),
      blocked: null,
      started: true,
    }));
    const syncBackup = vi.fn(async (_tracks: readonly TrackView[]) => undefined);
    const manager = { store, syncBackup } as unknown as DownloadManager;
    installBackupFeed(manager, queue);
    return { queue, store, syncBackup };
  }

  it("sends the list once, 5 s after the last of several queue changes", async () => {
    const { queue, syncBackup } = setup();
    for (let i = 1; i <= 5; i++) {
      queue.setState({ queue: ["A", "B", "C", "D"].slice(0, i).map((id) => ({ track: view(id) })), queueIndex: i - 1 });
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(syncBackup).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(backupDebounceMs - 1000);
    expect(syncBackup).toHaveBeenCalledTimes(1);
    expect(syncBackup.mock.calls[0][0].map((track) => track.id)).toEqual(["D", "C", "B", "A"]);
  });

  it("reads the player's queue: the current song and those after it, then the ones before", async () => {
    const { store, syncBackup } = setup();
    installBackupFeed({ store, syncBackup } as unknown as DownloadManager, playerQueueSource);
    playingQueue(["A", "B", "C", "D"], 2);
    await vi.advanceTimersByTimeAsync(backupDebounceMs);
    expect(syncBackup.mock.calls.at(-1)?.[0].map((track) => track.id)).toEqual(["C", "D", "B", "A"]);
    resetPlayer();
  });

  it("follows the backup switch, not other changes of the manager", async () => {
    const { store, syncBackup } = setup();
    store.setState({ blocked: "offline" });
    await vi.advanceTimersByTimeAsync(backupDebounceMs);
    expect(syncBackup).not.toHaveBeenCalled();
    store.setState({ index: { ...emptyOfflineIndex, settings: { ...emptyOfflineIndex.settings, backupEnabled: true } } });
    await vi.advanceTimersByTimeAsync(backupDebounceMs);
    expect(syncBackup).toHaveBeenCalledTimes(1);
  });
});

describe("startOfflineStore", () => {
  const folder = "C:\\Users\\u\\AppData\\Local\\app\\offline";
  const asset = (name: string) => `asset://localhost/${encodeURIComponent(`C:/Users/u/AppData/Local/app/offline/${name}`)}`;
  const stored = (id: string, change: Partial<OfflineTrackEntry>) =>
    offlineEntry(id, { track: view(id, "https://i.scdn.co/image/150x150/a.jpg"), state: "done", fileName: `${id}.audio`, bytes: 10, ...change });

  afterEach(() => localStorage.clear());

  it("loads the stored index, answers playable URLs and stores the artwork of done songs", async () => {
    localStorage.setItem(
      "tarvello:offline:v1",
      JSON.stringify({ version: 1, tracks: { a: stored("a", {}), evil: stored("evil", { fileName: "../x.audio" }) } }),
    );
    // Stored before indexes had owners, beside the listener's records.
    localStorage.setItem("tarvello:local-account", "listener");
    const bridge = createFakeBridge({
      offline_directory: () => folder,
      offline_verify: () => true,
      offline_files: () => ["a.audio"],
      offline_save_artwork: (args) => `${String(args?.trackId)}.art`,
      offline_free_bytes: () => 0,
    });
    vi.resetModules();
    const { startOfflineStore, getDownloadManager, offlineManager } = await import("./offlineStore");
    const emptyQueue = { getState: () => ({ queue: [], queueIndex: 0 }), subscribe: () => () => undefined };
    await startOfflineStore("listener", emptyQueue);
    await startOfflineStore("listener", emptyQueue);
    expect(offlineManager()).toBe(getDownloadManager());
    const manager = getDownloadManager();
    expect(manager.playableUri("a")).toBe(`asset://localhost/${encodeURIComponent("C:/Users/u/AppData/Local/app/offline/a.audio")}`);
    expect(manager.store.getState().index.tracks.evil).toMatchObject({ state: "queued", fileName: null });
    expect(bridge.calls.filter((call) => call.cmd === "offline_verify").map((call) => call.args)).toEqual([{ fileName: "a.audio", bytes: 10 }]);
    await vi.waitFor(() =>
      expect(bridge.calls.filter((call) => call.cmd === "offline_save_artwork").map((call) => call.args?.trackId)).toEqual(["a"]),
    );
    expect(JSON.parse(localStorage.getItem("tarvello:offline:v1") ?? "{}").tracks.evil.fileName).toBeNull();
    // Playback and artwork look the folder up once each.
    await vi.waitFor(() => expect(bridge.calls.filter((call) => call.cmd === "offline_directory")).toHaveLength(2));
  });
  it("leaves the stored song and artwork that another account's waiting index holds", async () => {
    localStorage.setItem("tarvello:offline:v1", JSON.stringify({ version: 1, account: "listener", tracks: { a: stored("a", {}) } }));
    const bridge = createFakeBridge({
      offline_directory: () => folder,
      offline_free_bytes: () => 10 * 1_073_741_824,
      offline_verify: () => true,
      offline_download: () => ({ fileName: "a.audio", bytes: 10 }),
      offline_save_artwork: () => "a.art",
      offline_files: () => ["a.audio", "a.art"],
      offline_remove: () => null,
    });
    vi.resetModules();
    vi.doMock("./api/resolveDownloadUrl", () => ({ resolveDownloadUrl: async (id: string) => `https://media.example/${id}` }));
    const { startOfflineStore, getDownloadManager } = await import("./offlineStore");
    const { resolveArtworkUrl } = await import("@/api");
    const artwork = "https://i.scdn.co/image/150x150/a.jpg";
    await startOfflineStore("ada", { getState: () => ({ queue: [], queueIndex: 0 }), subscribe: () => () => undefined });
    const manager = getDownloadManager();
    expect(Object.keys(manager.store.getState().index.tracks)).toEqual([]);

    // Ada downloads the same song, then lets it go: the listener's copy stays for the listener.
    manager.downloadTracks([view("a", artwork)]);
    await vi.waitFor(() => expect(resolveArtworkUrl(artwork)).toBe(asset("a.art")));
    await manager.removeTracks(["a"]);
    // The artwork synchronisation of Ada's emptied index has run: it removes what it removes at once.
    await vi.waitFor(() => expect(resolveArtworkUrl(artwork)).not.toBe(asset("a.art")));
    expect(bridge.calls.filter((call) => call.cmd === "offline_remove")).toEqual([]);
    vi.doUnmock("./api/resolveDownloadUrl");
  });

  it("checks a full disk again when the window regains the focus", async () => {
    let free = 0;
    const bridge = createFakeBridge({
      offline_directory: () => folder,
      offline_free_bytes: () => free,
      offline_download: () => ({ fileName: "a.audio", bytes: 10 }),
      offline_save_artwork: () => null,
      offline_files: () => [],
    });
    vi.resetModules();
    vi.doMock("./api/resolveDownloadUrl", () => ({ resolveDownloadUrl: async (id: string) => `https://media.example/${id}` }));
    const { startOfflineStore, getDownloadManager } = await import("./offlineStore");
    await startOfflineStore("listener", { getState: () => ({ queue: [], queueIndex: 0 }), subscribe: () => () => undefined });
    const manager = getDownloadManager();
    manager.downloadTracks([view("a")]);
    await vi.waitFor(() => expect(manager.store.getState().blocked).toBe("storage_full"));
    free = 10 * 1_073_741_824;
    window.dispatchEvent(new Event("focus"));
    await vi.waitFor(() => expect(manager.store.getState().index.tracks.a?.state).toBe("done"));
    expect(manager.store.getState().blocked).toBeNull();
    expect(bridge.calls.filter((call) => call.cmd === "offline_download")).toHaveLength(1);
    vi.doUnmock("./api/resolveDownloadUrl");
  });
});
