import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ApiResult } from "@/api";
import type { SongsResponse } from "@/api/contracts";
import { offlineEntry, trackView } from "@/testing/tracks";
import { createDownloadUrlResolver } from "./api/resolveDownloadUrl";
import type { DownloadedFile, OfflineFiles, ProgressCallback } from "./files/filesAdapter";
import {
  createDownloadManager,
  minFreeBytes,
  restartDelayMs,
  storageFullMessage,
  type ConnectionState,
  type DownloadManager,
} from "./downloadManager";
import {
  DownloadError,
  emptyOfflineIndex,
  idRecord,
  songFileName,
  type DownloadErrorCode,
  type OfflineIndex,
  type OfflineTrackEntry,
} from "./offlineIndex";

const track = (id: string) => trackView(id);

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets every pending continuation of the manager run.
async function settle() {
  for (let i = 0; i < 30; i++) await Promise.resolve();
}

interface RunningDownload {
  id: string;
  done: ReturnType<typeof deferred<DownloadedFile>>;
  onProgress: ProgressCallback;
}

function fakeFiles() {
  const running: RunningDownload[] = [];
  const files = {
    download: vi.fn((id: string, _url: string, onProgress: ProgressCallback) => {
      const done = deferred<DownloadedFile>();
      running.push({ id, done, onProgress });
      return done.promise;
    }),
    cancel: vi.fn(),
    remove: vi.fn(async (_name: string) => undefined),
    verify: vi.fn(async (_name: string, _bytes: number) => true),
    playableUri: (name: string) => `asset://localhost/${name}`,
    freeBytes: vi.fn(async (): Promise<number | null> => null),
  } satisfies OfflineFiles;
  const take = (id: string) => {
    const at = running.findIndex((run) => run.id === id);
    if (at < 0) throw new Error(`${id} is not downloading`);
    return running.splice(at, 1)[0];
  };
  return {
    files,
    running,
    started: () => files.download.mock.calls.map(([id]) => id),
    async finish(id: string, bytes = 4000) {
      take(id).done.resolve({ fileName: songFileName(id), bytes });
      await settle();
    },
    async fail(id: string, code: DownloadErrorCode, message = `${code} happened`) {
      take(id).done.reject(new DownloadError(code, message));
      await settle();
    },
  };
}

const entry = offlineEntry;

function storedIndex(entries: Record<string, OfflineTrackEntry>, extra: Partial<OfflineIndex> = {}): OfflineIndex {
  return { ...emptyOfflineIndex, settings: { ...emptyOfflineIndex.settings }, tracks: idRecord(entries), ...extra };
}

function setup(stored: unknown = null, link: ConnectionState = "ok", resolveUrl = async (id: string) => `https://media.example/${id}`) {
  const fake = fakeFiles();
  let connection = link;
  let clock = 1000;
  const written: OfflineIndex[] = [];
  const resolve = vi.fn(resolveUrl);
  const manager: DownloadManager = createDownloadManager({
    files: fake.files,
    resolveUrl: resolve,
    connection: () => connection,
    readIndex: () => stored,
    writeIndex: (index) => written.push(index),
    now: () => clock,
  });
  return {
    ...fake,
    manager,
    written,
    resolveUrl: resolve,
    state: () => manager.store.getState(),
    entry: (id: string) => manager.store.getState().index.tracks[id],
    setConnection: (value: ConnectionState) => {
      connection = value;
    },
    tick: (ms = 1) => {
      clock += ms;
    },
  };
}

async function started(stored: unknown = null, link: ConnectionState = "ok") {
  const env = setup(stored, link);
  await env.manager.start("listener");
  return env;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("scheduling", () => {
  it("starts two at a time, oldest first, the next one as each ends", async () => {
    const ages: [string, number][] = [
      ["j", 10], ["c", 3], ["a", 1], ["h", 8], ["e", 5], ["b", 2], ["g", 7], ["d", 4], ["i", 9], ["f", 6],
    ];
    const env = await started(storedIndex(Object.fromEntries(ages.map(([id, addedAt]) => [id, entry(id, { addedAt })]))));
    await settle();
    expect(env.started()).toEqual(["a", "b"]);
    expect(env.entry("a").state).toBe("downloading");
    await env.finish("b");
    expect(env.started()).toEqual(["a", "b", "c"]);
    for (const id of ["a", "c", "d", "e", "f", "g", "h", "i"]) await env.finish(id);
    expect(env.started()).toEqual(["a", "b", "c", "d", "e", "f", "g", "h", "i", "j"]);
    await env.finish("j");
    expect(Object.values(env.state().index.tracks).every((e) => e.state === "done")).toBe(true);
    expect(env.entry("j")).toMatchObject({ fileName: "j.audio", bytes: 4000, error: null });
  });

  it("keeps the bytes received while a download runs, and never saves them", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    await settle();
    const writes = env.written.length;
    env.running[0].onProgress(262_144, 1_000_000);
    expect(env.state().progress.get("a")).toBe(262_144);
    expect(env.written.length).toBe(writes);
    await env.finish("a");
    expect(env.state().progress.has("a")).toBe(false);
  });

  it("treats a song with the id __proto__ like any other", async () => {
    const env = await started();
    env.manager.downloadTracks([track("__proto__"), track("constructor")]);
    await settle();
    await env.finish("__proto__");
    expect(env.manager.playableUri("__proto__")).toBe("asset://localhost/__proto__.audio");
    expect(env.manager.playableUri("constructor")).toBeNull();
    expect(env.manager.playableUri("toString")).toBeNull();
    expect(JSON.parse(JSON.stringify(env.written.at(-1))).tracks.__proto__.state).toBe("done");
  });
});

describe("failures", () => {
  it.each([
    // code, state after one failure, attempts, error kept, tried again after the restart delay
    ["unavailable", "queued", 1, "unavailable happened", true],
    ["corrupt", "queued", 1, "corrupt happened", true],
    ["forbidden", "failed", 1, "forbidden happened", false],
    ["network", "queued", 0, null, true],
  ] as const)("%s: %s with %i attempts", async (code, state, attempts, error, again) => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    await settle();
    await env.fail("a", code);
    expect(env.entry("a")).toMatchObject({ state, attempts, error });
    await vi.advanceTimersByTimeAsync(restartDelayMs - 1);
    expect(env.started()).toEqual(["a"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(env.started()).toEqual(again ? ["a", "a"] : ["a"]);
  });

  it("fails a song for good on its third counted failure, waiting the restart delay in between", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    await settle();
    for (let attempt = 1; attempt <= 3; attempt++) {
      await env.fail("a", "unavailable", `try ${attempt}`);
      await vi.advanceTimersByTimeAsync(restartDelayMs);
    }
    expect(env.started()).toEqual(["a", "a", "a"]);
    expect(env.entry("a")).toMatchObject({ state: "failed", attempts: 3, error: "try 3" });
  });

  it("counts anything that is not a download error as unavailable", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    await settle();
    env.running.splice(0, 1)[0].done.reject(new TypeError("boom"));
    await settle();
    expect(env.entry("a")).toMatchObject({ state: "queued", attempts: 1, error: "This song could not be downloaded." });
  });

  it("lets others go on while a song cools down", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    env.tick();
    env.manager.downloadTracks([track("b"), track("c")]);
    await settle();
    await env.fail("a", "network");
    expect(env.started()).toEqual(["a", "b", "c"]);
  });

  it("retryFailed queues every failed song with no attempts, within the concurrency", async () => {
    const failed = (id: string) => entry(id, { state: "failed", attempts: 3, error: "no" });
    const env = await started(storedIndex({ a: failed("a"), b: failed("b"), c: failed("c") }));
    expect(env.started()).toEqual([]);
    env.manager.retryFailed();
    await settle();
    expect(env.started()).toEqual(["a", "b"]);
    expect(env.entry("c")).toMatchObject({ state: "queued", attempts: 0, error: null });
  });
});

describe("blocks", () => {
  it("waits for a connection and carries on when it returns", async () => {
    const env = await started(null, "offline");
    env.manager.downloadTracks([track("a")]);
    await settle();
    expect(env.state().blocked).toBe("offline");
    expect(env.started()).toEqual([]);
    env.setConnection("ok");
    env.manager.connectionChanged();
    await settle();
    expect(env.state().blocked).toBeNull();
    expect(env.started()).toEqual(["a"]);
  });

  it("stops everything when the disk is nearly full, until the connection changes", async () => {
    const env = await started();
    env.files.freeBytes.mockResolvedValue(100 * 1_048_576);
    env.manager.downloadTracks([track("a")]);
    env.tick();
    env.manager.downloadTracks([track("b")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    expect(env.entry("a")).toMatchObject({ state: "queued", error: storageFullMessage, attempts: 0 });
    expect(env.started()).toEqual([]);
    env.files.freeBytes.mockResolvedValue(minFreeBytes);
    env.manager.connectionChanged();
    await settle();
    expect(env.started()).toEqual(["a", "b"]);
  });

  it("downloads on a metered connection only when Wi-Fi only is off", async () => {
    const env = await started(null, "metered");
    env.manager.downloadTracks([track("a")]);
    await settle();
    expect(env.state().blocked).toBe("wifi");
    env.manager.updateSettings({ wifiOnly: false });
    await settle();
    expect(env.started()).toEqual(["a"]);
  });
});

describe("sign-out", () => {
  it("stops the queued songs from asking the service, leaves them as they were, and goes on at the next sign-in", async () => {
    // The service as it answers a song's sources: with the session, or 401 once it has ended.
    let signedIn = true;
    const fetchSource = vi.fn(async (): Promise<ApiResult<SongsResponse>> =>
      signedIn
        ? { ok: true, value: { success: true, data: [{ id: "s", downloadUrl: [{ quality: "320kbps", url: "https://media.example/s" }] }] } }
        : { ok: false, failure: { code: "unauthenticated", message: "Your session expired. Sign in again.", httpStatus: 401, retryAfterSeconds: null } },
    );
    const env = setup(null, "ok", createDownloadUrlResolver(fetchSource));
    await env.manager.start("listener");
    env.manager.downloadTracks(["a", "b", "c", "d", "e", "f", "g", "h"].map(track));
    await settle();
    expect(env.started()).toEqual(["a", "b"]);

    signedIn = false;
    env.manager.sessionChanged(null);
    // The transfers under way end as they do; nothing else starts, however long it is left.
    await env.finish("a");
    await env.finish("b");
    await vi.advanceTimersByTimeAsync(15_000);
    expect(fetchSource).toHaveBeenCalledTimes(2);
    const waiting = ["c", "d", "e", "f", "g", "h"].map(env.entry);
    expect(waiting.every((e) => e.state === "queued" && e.attempts === 0 && e.error === null)).toBe(true);

    signedIn = true;
    env.manager.sessionChanged("listener");
    await settle();
    expect(env.started()).toEqual(["a", "b", "c", "d"]);
  });

  it("keeps one account's queue from another account's session: it waits for its own account's next sign-in", async () => {
    const env = setup();
    await env.manager.start("listener");
    env.manager.downloadTracks(["a", "b", "c", "d"].map(track));
    await settle();
    expect(env.started()).toEqual(["a", "b"]);

    // The listener signs out and Ada signs in on this page; a later start for her changes nothing.
    env.manager.sessionChanged(null);
    env.manager.sessionChanged("ada");
    await env.manager.start("ada");
    await env.finish("a");
    await env.finish("b");
    await vi.advanceTimersByTimeAsync(15_000);
    expect(env.started()).toEqual(["a", "b"]);
    expect(env.resolveUrl).toHaveBeenCalledTimes(2);
    expect(["c", "d"].map(env.entry).every((e) => e.state === "queued" && e.attempts === 0)).toBe(true);

    env.manager.sessionChanged("listener");
    await settle();
    expect(env.started()).toEqual(["a", "b", "c", "d"]);
  });

  it.each([
    ["the free space", "freeBytes"],
    ["the song's source", "resolveUrl"],
  ] as const)("asks nothing more for a song whose wait for %s outlasts its account's session", async (_, wait) => {
    const env = setup();
    const held = deferred<void>();
    if (wait === "freeBytes") env.files.freeBytes.mockImplementationOnce(() => held.promise.then(() => null));
    else env.resolveUrl.mockImplementationOnce((id: string) => held.promise.then(() => `https://media.example/${id}`));
    await env.manager.start("listener");
    env.manager.downloadTracks([track("a")]);
    await settle();

    env.manager.sessionChanged("ada");
    held.resolve();
    await settle();
    expect(env.resolveUrl).toHaveBeenCalledTimes(wait === "freeBytes" ? 0 : 1);
    expect(env.files.download).not.toHaveBeenCalled();
    expect(env.entry("a")).toMatchObject({ state: "queued", attempts: 0, error: null });

    env.manager.sessionChanged("listener");
    await settle();
    expect(env.started()).toEqual(["a"]);
  });

  it("lets a song whose source was refused as the session ended wait, uncounted and without a message", async () => {
    const fetchSource = async (): Promise<ApiResult<SongsResponse>> => ({
      ok: false,
      failure: { code: "unauthenticated", message: "Your session expired. Sign in again.", httpStatus: 401, retryAfterSeconds: null },
    });
    const env = setup(null, "ok", createDownloadUrlResolver(fetchSource));
    await env.manager.start("listener");
    env.manager.downloadTracks([track("a")]);
    await settle();
    env.manager.sessionChanged(null);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(env.entry("a")).toMatchObject({ state: "queued", attempts: 0, error: null });
  });
});

describe("pins and removals", () => {
  it("keeps a song while a collection or its own download still holds it", async () => {
    const env = await started();
    env.manager.downloadCollection({ key: "album:1", kind: "album", title: "One", artworkUrl: null }, [track("a"), track("b")]);
    env.manager.downloadCollection({ key: "playlist:2", kind: "playlist", title: "Two", artworkUrl: null }, [track("a")]);
    env.manager.downloadTracks([track("b")]);
    await settle();
    await env.finish("a");
    await env.finish("b");

    await env.manager.removeCollection("album:1");
    expect(env.entry("a").pins).toEqual(["playlist:2"]);
    expect(env.entry("b").pins).toEqual(["track"]);
    expect(env.files.remove).not.toHaveBeenCalled();

    await env.manager.removeCollection("playlist:2");
    expect(env.entry("a")).toBeUndefined();
    expect(env.files.remove.mock.calls).toEqual([["a.audio"]]);
    expect(Object.keys(env.written.at(-1)!.collections)).toEqual([]);
  });

  it("cancels the host download of a removed song, and deletes the file if the host finished first", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    await settle();
    await env.manager.removeTracks(["a"]);
    expect(env.files.cancel).toHaveBeenCalledWith("a");
    expect(env.entry("a")).toBeUndefined();
    await env.finish("a");
    expect(env.files.remove.mock.calls).toEqual([["a.audio"]]);
    expect(env.entry("a")).toBeUndefined();
  });

  it("refreshes a collection from its source: newcomers are queued, leavers let go", async () => {
    const env = await started();
    await env.manager.refreshCollection("playlist:none", [track("x")]);
    expect(env.state().index.tracks).toEqual(idRecord());

    env.manager.downloadCollection({ key: "playlist:1", kind: "playlist", title: "P", artworkUrl: null }, [track("a"), track("b"), track("a")]);
    env.manager.downloadTracks([track("b")]);
    await settle();
    expect(env.state().index.collections["playlist:1"].trackIds).toEqual(["a", "b", "a"]);
    await env.finish("a");
    await env.finish("b");

    await env.manager.refreshCollection("playlist:1", [track("c"), track("b"), track("c")]);
    expect(env.state().index.collections["playlist:1"].trackIds).toEqual(["c", "b"]);
    expect(env.entry("a")).toBeUndefined();
    expect(env.entry("b").pins).toEqual(["playlist:1", "track"]);
    expect(env.entry("c").state).toBe("downloading");
    expect(env.files.remove.mock.calls).toEqual([["a.audio"]]);
  });

  it("removeAll deletes every song and collection and clears the block", async () => {
    const env = await started();
    env.files.freeBytes.mockResolvedValue(0);
    env.manager.downloadCollection({ key: "liked", kind: "liked", title: "Liked Songs", artworkUrl: null }, [track("a")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    await env.manager.removeAll();
    expect(env.state().index.tracks).toEqual(idRecord());
    expect(env.state().index.collections).toEqual(idRecord());
    expect(env.state().blocked).toBeNull();
  });
});

describe("start", () => {
  it("verifies every stored song at once and queues again what is missing or was interrupted", async () => {
    const stored = storedIndex({
      good: entry("good", { state: "done", fileName: "good.audio", bytes: 10, addedAt: 1 }),
      resized: entry("resized", { state: "done", fileName: "resized.audio", bytes: 10, addedAt: 2 }),
      unnamed: entry("unnamed", { state: "done", fileName: null, bytes: 10, addedAt: 3 }),
      cut: entry("cut", { state: "downloading", attempts: 1, addedAt: 4 }),
    });
    const env = setup(stored);
    const answers = new Map<string, ReturnType<typeof deferred<boolean>>>();
    env.files.verify.mockImplementation((name: string) => {
      const answer = deferred<boolean>();
      answers.set(name, answer);
      return answer.promise;
    });
    const start = env.manager.start("listener");
    await settle();
    expect([...answers.keys()]).toEqual(["good.audio", "resized.audio"]);
    answers.get("resized.audio")!.resolve(false);
    answers.get("good.audio")!.resolve(true);
    await start;
    await settle();
    expect(env.entry("good")).toMatchObject({ state: "done", fileName: "good.audio" });
    expect(env.entry("resized")).toMatchObject({ state: "downloading", fileName: null, bytes: 0 });
    expect(env.entry("unnamed")).toMatchObject({ state: "downloading", fileName: null, bytes: 0 });
    expect(env.entry("cut")).toMatchObject({ state: "queued", attempts: 1 });
    expect(env.written[0].tracks.resized).toMatchObject({ state: "queued", fileName: null });
    expect(env.started()).toEqual(["resized", "unnamed"]);
  });

  it("counts a failed verification as a missing file", async () => {
    const env = setup(storedIndex({ a: entry("a", { state: "done", fileName: "a.audio", bytes: 3 }) }), "offline");
    env.files.verify.mockRejectedValue("Not a downloaded song.");
    await env.manager.start("listener");
    expect(env.entry("a")).toMatchObject({ state: "queued", fileName: null });
  });

  it("answers nothing as playable before it has started", async () => {
    const env = setup(storedIndex({ a: entry("a", { state: "done", fileName: "a.audio", bytes: 3 }) }));
    expect(env.manager.playableUri("a")).toBeNull();
    await env.manager.start("listener");
    expect(env.manager.playableUri("a")).toBe("asset://localhost/a.audio");
  });
});

describe("backup", () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => track(`s${i}`));

  it("pins only the first backupLimit songs of the list", async () => {
    const env = await started(null, "offline");
    env.manager.updateSettings({ backupEnabled: true });
    await env.manager.syncBackup(many(80));
    const pinned = Object.keys(env.state().index.tracks);
    expect(pinned).toEqual(many(50).map((t) => t.id));
  });

  it("lets go of every backup pin when the backup is off, keeping songs held otherwise", async () => {
    const env = await started(null, "offline");
    env.manager.updateSettings({ backupEnabled: true });
    env.manager.downloadTracks([track("s1")]);
    await env.manager.syncBackup(many(3));
    env.manager.updateSettings({ backupEnabled: false });
    await env.manager.syncBackup(many(3));
    expect(Object.keys(env.state().index.tracks)).toEqual(["s1"]);
    expect(env.entry("s1").pins).toEqual(["track"]);
  });
});

// Faults of the straightforward design, each shown by the case that used to lose data.
describe("mended faults", () => {
  it("keeps a download that finishes while a removal waits for the host", async () => {
    const env = await started(storedIndex({ old: entry("old", { state: "done", fileName: "old.audio", bytes: 5 }) }));
    env.manager.downloadTracks([track("new")]);
    await settle();
    const deletion = deferred<undefined>();
    env.files.remove.mockReturnValueOnce(deletion.promise);
    const removal = env.manager.removeTracks(["old"]);
    await env.finish("new");
    deletion.resolve(undefined);
    await removal;
    expect(env.entry("new")).toMatchObject({ state: "done", fileName: "new.audio" });
    expect(env.written.at(-1)!.tracks.new).toMatchObject({ state: "done" });
    expect(env.written.at(-1)!.tracks.old).toBeUndefined();
  });

  it("holds calls made before start until the stored index is loaded, and loses neither", async () => {
    const env = setup(storedIndex({ kept: entry("kept", { state: "done", fileName: "kept.audio", bytes: 5 }) }), "offline");
    const verified = deferred<boolean>();
    env.files.verify.mockReturnValue(verified.promise);
    env.manager.downloadTracks([track("early")]);
    env.manager.updateSettings({ backupEnabled: true });
    const removal = env.manager.removeTracks(["kept"]);
    expect(env.written).toEqual([]);
    const start = env.manager.start("listener");
    await settle();
    expect(env.written).toEqual([]);
    verified.resolve(true);
    await start;
    await removal;
    expect(Object.keys(env.state().index.tracks)).toEqual(["early"]);
    expect(env.state().index.settings.backupEnabled).toBe(true);
    expect(env.files.remove.mock.calls).toEqual([["kept.audio"]]);
    expect(env.written.every((index) => index.tracks.kept !== undefined || index.tracks.early !== undefined)).toBe(true);
  });

  it("queues a cancelled song that is still wanted again, with no attempt counted", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a")]);
    await settle();
    await env.fail("a", "cancelled", "Cancelled.");
    expect(env.entry("a")).toMatchObject({ state: "downloading", attempts: 0, error: null });
    expect(env.started()).toEqual(["a", "a"]);
  });

  it("never deletes a file that another song still names", async () => {
    const env = await started(
      storedIndex({
        "a.b": entry("a.b", { state: "done", fileName: "a_b.audio", bytes: 5 }),
        a_b: entry("a_b", { state: "done", fileName: "a_b.audio", bytes: 5 }),
      }),
    );
    await env.manager.removeTracks(["a.b"]);
    expect(env.files.remove).not.toHaveBeenCalled();
    await env.manager.removeTracks(["a_b"]);
    expect(env.files.remove.mock.calls).toEqual([["a_b.audio"]]);
  });

  it("starts no download of a song whose file is still being deleted", async () => {
    const env = await started(storedIndex({ "a.b": entry("a.b", { state: "done", fileName: "a_b.audio", bytes: 5 }) }));
    const deletion = deferred<undefined>();
    env.files.remove.mockReturnValueOnce(deletion.promise);
    const removal = env.manager.removeTracks(["a.b"]);
    env.manager.downloadTracks([track("a_b")]);
    await settle();
    expect(env.started()).toEqual([]);
    deletion.resolve(undefined);
    await removal;
    await settle();
    expect(env.started()).toEqual(["a_b"]);
  });

  it("lifts a full-disk block when songs are removed, and blocks again if still full", async () => {
    const env = await started(storedIndex({ big: entry("big", { state: "done", fileName: "big.audio", bytes: 5, pins: ["track"] }) }));
    env.files.freeBytes.mockResolvedValue(0);
    env.manager.downloadTracks([track("a")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    await env.manager.removeTracks(["big"]);
    await settle();
    expect(env.files.freeBytes).toHaveBeenCalledTimes(2);
    expect(env.state().blocked).toBe("storage_full");
    env.files.freeBytes.mockResolvedValue(minFreeBytes * 2);
    env.manager.downloadTracks([track("b")]);
    expect(env.started()).toEqual([]);
    await env.manager.removeTracks(["b"]);
    await settle();
    // Removing a song that had no file frees nothing.
    expect(env.started()).toEqual([]);
    env.manager.downloadTracks([track("small")]);
    await env.manager.removeTracks(["small"]);
    env.manager.downloadTracks([track("c")]);
    await settle();
    expect(env.started()).toEqual([]);
    expect(env.state().blocked).toBe("storage_full");
  });

  // Space freed outside the app: the user asks again, or comes back to the window.
  it.each([
    { name: "still below the minimum", free: minFreeBytes - 1, blocked: "storage_full", started: [] },
    { name: "enough again", free: minFreeBytes, blocked: null, started: ["a"] },
    { name: "not told", free: null, blocked: null, started: ["a"] },
  ])("checks the free space again on request: $name", async ({ free, blocked, started: expected }) => {
    const env = await started();
    env.files.freeBytes.mockResolvedValue(0);
    env.manager.downloadTracks([track("a")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    env.files.freeBytes.mockResolvedValue(free);
    await env.manager.recheckSpace();
    await settle();
    expect(env.state().blocked).toBe(blocked);
    expect(env.started()).toEqual(expected);
  });

  it("asks nothing again when no full-disk block stands", async () => {
    const env = await started(null, "offline");
    env.manager.downloadTracks([track("a")]);
    await settle();
    await env.manager.recheckSpace();
    expect(env.files.freeBytes).not.toHaveBeenCalled();
    expect(env.state().blocked).toBe("offline");
  });

  it("lifts a full-disk block when a removal deletes a stored file", async () => {
    const env = await started(storedIndex({ big: entry("big", { state: "done", fileName: "big.audio", bytes: 5, pins: ["track"] }) }));
    env.files.freeBytes.mockResolvedValue(0);
    env.manager.downloadTracks([track("a")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    env.files.freeBytes.mockResolvedValue(minFreeBytes * 2);
    await env.manager.removeTracks(["big"]);
    await settle();
    expect(env.state().blocked).toBeNull();
    expect(env.started()).toEqual(["a"]);
  });

  it("keeps a full-disk block through queue changes: nothing starts and an unchanged backup is not saved again", async () => {
    const env = await started();
    env.manager.updateSettings({ backupEnabled: true, backupLimit: 2 });
    env.files.freeBytes.mockResolvedValue(0);
    await env.manager.syncBackup([track("a"), track("b"), track("c")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    const checks = env.files.freeBytes.mock.calls.length;
    const writes = env.written.length;
    await env.manager.syncBackup([track("a"), track("b"), track("c")]);
    expect(env.written).toHaveLength(writes);
    await env.manager.syncBackup([track("b"), track("c"), track("a")]);
    await settle();
    expect(env.state().blocked).toBe("storage_full");
    expect(env.files.freeBytes).toHaveBeenCalledTimes(checks);
    expect(Object.keys(env.state().index.tracks).sort()).toEqual(["b", "c"]);
  });

  it("starts a song waiting for the file a removed song's late download stored, once that file is gone", async () => {
    const env = await started();
    env.manager.downloadTracks([track("a.b")]);
    await settle();
    await env.manager.removeTracks(["a.b"]);
    const deletion = deferred<undefined>();
    env.files.remove.mockReturnValueOnce(deletion.promise);
    await env.finish("a.b");
    env.manager.downloadTracks([track("a_b")]);
    await settle();
    expect(env.started()).toEqual(["a.b"]);
    deletion.resolve(undefined);
    await settle();
    expect(env.started()).toEqual(["a.b", "a_b"]);
  });
});
