import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads, dedupedRead } from "./dedupedRead";
import { createQueryClient } from "./queryClient";
import {
  cachedMeResponse,
  clearStartupCache,
  libraryCacheKey,
  meQueryKey,
  persistStartupCache,
  readStartupCache,
  restoreStartupCache,
  startupCacheKey,
} from "./startupCache";

const day = 86_400_000;

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("the query cache", () => {
  it("keeps data fresh for a minute, for ten minutes unused, and retries a query once", () => {
    const { queries, mutations } = createQueryClient().getDefaultOptions();
    expect(queries).toMatchObject({ staleTime: 60_000, gcTime: 600_000, retry: 1, refetchOnWindowFocus: false });
    expect(mutations).toMatchObject({ retry: 0 });
  });
});

describe("the start-up cache", () => {
  let client: QueryClient;

  beforeEach(() => {
    localStorage.clear();
    client = new QueryClient();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  });
  afterEach(() => {
    client.clear();
    vi.useRealTimers();
  });

  function store(record: unknown) {
    localStorage.setItem(startupCacheKey, JSON.stringify(record));
  }

  it("writes once, a second after the first of three successes within that second", async () => {
    const writes = vi.spyOn(Storage.prototype, "setItem");
    const stop = persistStartupCache(client, () => "u1");
    client.setQueryData(meQueryKey, { user: 1 });
    await vi.advanceTimersByTimeAsync(400);
    client.setQueryData(["browse", "home"], { shelves: [] });
    await vi.advanceTimersByTimeAsync(400);
    client.setQueryData(["browse", "discover"], { x: 1 });
    client.setQueryData(["other"], { y: 1 });
    await vi.advanceTimersByTimeAsync(199);
    expect(writes).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toHaveBeenCalledOnce();
    expect(readStartupCache()).toEqual({
      userId: "u1",
      entries: [
        { key: meQueryKey, data: { user: 1 }, updatedAt: expect.any(Number) },
        { key: ["browse", "home"], data: { shelves: [] }, updatedAt: expect.any(Number) },
        { key: ["browse", "discover"], data: { x: 1 }, updatedAt: expect.any(Number) },
      ],
    });
    stop();
  });

  it("writes nothing without a signed-in user, and nothing after it was stopped", async () => {
    const writes = vi.spyOn(Storage.prototype, "setItem");
    const stop = persistStartupCache(client, () => null);
    client.setQueryData(meQueryKey, { user: 1 });
    await vi.advanceTimersByTimeAsync(2000);
    stop();
    const stopped = persistStartupCache(client, () => "u1");
    client.setQueryData(["browse", "home"], {});
    stopped();
    await vi.advanceTimersByTimeAsync(2000);
    expect(writes).not.toHaveBeenCalled();
  });

  it("drops a write scheduled before the cache was cleared by a sign-out", async () => {
    const stop = persistStartupCache(client, () => "u1");
    client.setQueryData(["browse", "home"], { shelves: ["private"] });
    await vi.advanceTimersByTimeAsync(500);
    clearStartupCache();
    await vi.advanceTimersByTimeAsync(1000);
    expect(localStorage.getItem(startupCacheKey)).toBeNull();
    // A success after the clear is written again as usual.
    client.setQueryData(meQueryKey, { user: 2 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(readStartupCache()?.userId).toBe("u1");
    stop();
  });

  it("seeds fresh entries of the same user, keeps what the cache holds and skips old or unknown keys", () => {
    const now = Date.now();
    client.setQueryData(["browse", "discover"], { mine: true });
    store({
      userId: "u1",
      entries: [
        { key: meQueryKey, data: { user: 1 }, updatedAt: now - 6 * day },
        { key: ["browse", "home"], data: { shelves: [] }, updatedAt: now - 8 * day },
        { key: ["browse", "discover"], data: { stored: true }, updatedAt: now },
        { key: ["library"], data: {}, updatedAt: now },
      ],
    });
    localStorage.setItem("tarvello:startup-cache:v1", "{}");
    restoreStartupCache(client, "u1");
    expect(client.getQueryData(meQueryKey)).toEqual({ user: 1 });
    expect(client.getQueryState(meQueryKey)?.dataUpdatedAt).toBe(now);
    expect(client.getQueryData(["browse", "home"])).toBeUndefined();
    expect(client.getQueryData(["browse", "discover"])).toEqual({ mine: true });
    expect(client.getQueryData(["library"])).toBeUndefined();
    expect(localStorage.getItem("tarvello:startup-cache:v1")).toBeNull();
  });

  describe("the kept library", () => {
    const library = {
      playlists: [],
      folders: [{ id: "f1", name: "Trips", isPinned: false, playlistIds: [] }],
      albums: [],
      artists: [],
      likedTracksCount: 9,
      sidebarOrder: null,
    };

    async function keepFor(userId: string) {
      const stop = persistStartupCache(client, () => userId);
      client.setQueryData(["library"], library);
      await vi.advanceTimersByTimeAsync(1000);
      stop();
    }

    it("is kept after a read and seeds the next run's library for the same user", async () => {
      await keepFor("u1");
      const next = new QueryClient();
      restoreStartupCache(next, "u1");
      expect(next.getQueryData(["library"])).toEqual(library);
      next.clear();
    });

    it.each([
      { case: "another user", change: (record: Record<string, unknown>) => ({ ...record, userId: "u2" }), removed: true },
      { case: "a library that breaks its contract", change: (record: Record<string, unknown>) => ({ ...record, data: { playlists: "all" } }), removed: false },
      { case: "a record older than the cache keeps anything", change: (record: Record<string, unknown>) => ({ ...record, updatedAt: Date.now() - 8 * day }), removed: false },
    ])("seeds nothing from $case", async ({ change, removed }) => {
      await keepFor("u1");
      const record = JSON.parse(localStorage.getItem(libraryCacheKey)!) as Record<string, unknown>;
      localStorage.setItem(libraryCacheKey, JSON.stringify(change(record)));
      const next = new QueryClient();
      restoreStartupCache(next, "u1");
      expect(next.getQueryData(["library"])).toBeUndefined();
      expect(localStorage.getItem(libraryCacheKey) === null).toBe(removed);
      next.clear();
    });

    it("is forgotten with the start-up cache at sign-out", async () => {
      await keepFor("u1");
      clearStartupCache();
      expect(localStorage.getItem(libraryCacheKey)).toBeNull();
    });
  });

  it("removes another user's record and seeds nothing", () => {
    store({ userId: "u2", entries: [{ key: meQueryKey, data: {}, updatedAt: Date.now() }] });
    restoreStartupCache(client, "u1");
    expect(client.getQueryData(meQueryKey)).toBeUndefined();
    expect(localStorage.getItem(startupCacheKey)).toBeNull();
  });

  it.each([
    ["no record", undefined],
    ["text that is not JSON", "{"],
    ["a user id that is not text", JSON.stringify({ userId: 1, entries: [] })],
    ["entries that are not a list", JSON.stringify({ userId: "u1", entries: {} })],
  ])("reads %s as no record", (_, text) => {
    if (text !== undefined) localStorage.setItem(startupCacheKey, text);
    expect(readStartupCache()).toBeNull();
    expect(cachedMeResponse()).toBeNull();
  });
});

describe("dedupedRead", () => {
  beforeEach(() => clearDedupedReads());

  it("shares one load among concurrent readers and serves the value until it expires", async () => {
    const loader = vi.fn(async () => "v");
    expect(await Promise.all([dedupedRead("k", loader), dedupedRead("k", loader)])).toEqual(["v", "v"]);
    expect(await dedupedRead("k", loader, { ttlMs: 10 })).toBe("v");
    expect(loader).toHaveBeenCalledOnce();
  });

  it("stores nothing for a failed load and lets the next reader try again", async () => {
    const loader = vi.fn().mockRejectedValueOnce(new Error("server")).mockResolvedValueOnce("v");
    await expect(dedupedRead("k", loader)).rejects.toThrow("server");
    expect(await dedupedRead("k", loader)).toBe("v");
  });

  it("keeps a forced read's value when the load it replaced finishes later", async () => {
    const older = deferred<string>();
    const newer = deferred<string>();
    const first = dedupedRead("k", () => older.promise);
    const forced = dedupedRead("k", () => newer.promise, { force: true });
    newer.resolve("new");
    expect(await forced).toBe("new");
    older.resolve("old");
    expect(await first).toBe("old");
    expect(await dedupedRead("k", async () => "loaded again")).toBe("new");
  });

  it("does not let a replaced load forget the newer load in flight", async () => {
    const older = deferred<string>();
    const newer = deferred<string>();
    void dedupedRead("k", () => older.promise);
    const forced = dedupedRead("k", () => newer.promise, { force: true });
    older.resolve("old");
    await Promise.resolve();
    const joined = dedupedRead("k", async () => "third load");
    newer.resolve("new");
    expect(await joined).toBe("new");
    expect(await forced).toBe("new");
  });

  it("forgets values and loads in flight when the session ends", async () => {
    const pending = deferred<string>();
    await dedupedRead("a", async () => "previous user's");
    const inFlight = dedupedRead("b", () => pending.promise);
    clearDedupedReads();
    pending.resolve("late");
    await inFlight;
    expect(await dedupedRead("a", async () => "next user's")).toBe("next user's");
    expect(await dedupedRead("b", async () => "next user's")).toBe("next user's");
  });

  it("drops expired entries first, then the oldest, to keep 200", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    try {
      await dedupedRead("short", async () => 0, { ttlMs: 5 });
      for (let i = 1; i < 200; i++) await dedupedRead(`k${i}`, async () => i);
      vi.advanceTimersByTime(10);
      await dedupedRead("new", async () => "n");
      expect(await dedupedRead("k1", async () => -1)).toBe(1);
      // With every entry live, the next one pushes out the oldest inserted one.
      await dedupedRead("newer", async () => "n");
      expect(await dedupedRead("k2", async () => -2)).toBe(2);
      expect(await dedupedRead("k1", async () => -1)).toBe(-1);
    } finally {
      vi.useRealTimers();
    }
  });
});
