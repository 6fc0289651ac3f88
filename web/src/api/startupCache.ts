// A small record in local storage that lets the signed-in application show the user, the
// home screen and the discover screen of the previous run before the network answers. The
// library (the side bar's lists) is kept beside it in a record of its own, so that a start
// without the service, or with a failing library read, still shows the user's library.
import type { QueryClient, QueryKey } from "@tanstack/react-query";
import { z } from "zod";
import { LibraryResponse } from "./contracts";

export const startupCacheKey = "tarvello:startup-cache:v2";
export const legacyStartupCacheKey = "tarvello:startup-cache:v1";
export const startupCacheMaxAgeMs = 604_800_000;
export const startupCacheWriteDelayMs = 1000;

/** The signed-in user's key (the account feature's), which this cache keeps and sign-in seeds. */
export const meQueryKey = ["account", "me"] as const;

// The user, and the home and discover shelves (the browse feature's keys).
const persistedKeys: readonly QueryKey[] = [meQueryKey, ["browse", "home"], ["browse", "discover"]];

export const libraryCacheKey = "tarvello:library-cache:v1";
const libraryKey: QueryKey = ["library"];
const isLibraryKey = (key: QueryKey) => JSON.stringify(key) === JSON.stringify(libraryKey);
const LibraryRecord = z.object({ userId: z.string(), data: LibraryResponse, updatedAt: z.number() });
const persistedKeyTexts = new Set(persistedKeys.map((key) => JSON.stringify(key)));

const StartupEntry = z.object({ key: z.array(z.unknown()), data: z.unknown(), updatedAt: z.number() });
const StartupRecord = z.object({ userId: z.string(), entries: z.array(z.unknown()) });

export interface StartupCacheEntry {
  key: unknown[];
  data: unknown;
  updatedAt: number;
}

export interface StartupCacheRecord {
  userId: string;
  entries: unknown[];
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** Storage may be missing, full or refused: the cache is only a head start, so errors are dropped. */
function quietly<T>(action: (store: Storage) => T): T | null {
  const store = storage();
  if (!store) return null;
  try {
    return action(store);
  } catch {
    return null;
  }
}

export function readStartupCache(): StartupCacheRecord | null {
  const text = quietly((store) => {
    store.removeItem(legacyStartupCacheKey);
    return store.getItem(startupCacheKey);
  });
  if (text === null) return null;
  try {
    const parsed = StartupRecord.safeParse(JSON.parse(text));
    return parsed.success ? parsed.data : null;
  } catch {
    return null;
  }
}

function entriesOf(record: StartupCacheRecord): StartupCacheEntry[] {
  return record.entries.flatMap((entry) => {
    const parsed = StartupEntry.safeParse(entry);
    return parsed.success ? [{ key: parsed.data.key, data: parsed.data.data, updatedAt: parsed.data.updatedAt }] : [];
  });
}

export function cachedMeResponse(): unknown {
  const record = readStartupCache();
  const me = record && entriesOf(record).find((entry) => JSON.stringify(entry.key) === JSON.stringify(meQueryKey));
  return me ? (me.data ?? null) : null;
}

// Counts the clears, so a write scheduled before a sign-out never lands after it.
let clears = 0;

export function clearStartupCache(): void {
  clears += 1;
  quietly((store) => {
    store.removeItem(startupCacheKey);
    store.removeItem(libraryCacheKey);
  });
}

/** The kept library of `userId`, when its record is whole and recent enough; another user's is removed. */
function readLibraryRecord(userId: string): z.infer<typeof LibraryRecord> | null {
  const text = quietly((store) => store.getItem(libraryCacheKey));
  if (text === null) return null;
  let parsed: ReturnType<typeof LibraryRecord.safeParse>;
  try {
    parsed = LibraryRecord.safeParse(JSON.parse(text));
  } catch {
    return null;
  }
  if (!parsed.success) return null;
  if (parsed.data.userId !== userId) {
    quietly((store) => store.removeItem(libraryCacheKey));
    return null;
  }
  return Date.now() - parsed.data.updatedAt > startupCacheMaxAgeMs ? null : parsed.data;
}

function restoreLibrary(queryClient: QueryClient, userId: string): void {
  const record = readLibraryRecord(userId);
  if (!record || queryClient.getQueryData(libraryKey) !== undefined) return;
  // Kept, not fresh: the library screen reads it again as soon as it shows.
  queryClient.setQueryData(libraryKey, record.data, { updatedAt: record.updatedAt });
}

function writeLibraryRecord(queryClient: QueryClient, userId: string): void {
  const state = queryClient.getQueryState(libraryKey);
  if (state?.status !== "success" || state.data === undefined) return;
  quietly((store) => store.setItem(libraryCacheKey, JSON.stringify({ userId, data: state.data, updatedAt: state.dataUpdatedAt })));
}

export function restoreStartupCache(queryClient: QueryClient, userId: string): void {
  restoreLibrary(queryClient, userId);
  const record = readStartupCache();
  if (!record) return;
  if (record.userId !== userId) {
    clearStartupCache();
    return;
  }
  const now = Date.now();
  for (const entry of entriesOf(record)) {
    const keyText = JSON.stringify(entry.key);
    if (!persistedKeyTexts.has(keyText)) continue;
    if (now - entry.updatedAt > startupCacheMaxAgeMs) continue;
    if (queryClient.getQueryData(entry.key) !== undefined) continue;
    // The user counts as fresh; home and discover refetch as soon as a screen uses them.
    const updatedAt = keyText === JSON.stringify(meQueryKey) ? now : entry.updatedAt;
    queryClient.setQueryData(entry.key, entry.data, { updatedAt });
  }
}

function isPersistedKey(key: QueryKey): boolean {
  return persistedKeyTexts.has(JSON.stringify(key));
}

function writeStartupCache(queryClient: QueryClient, userId: string): void {
  const entries: StartupCacheEntry[] = [];
  for (const key of persistedKeys) {
    const state = queryClient.getQueryState(key);
    if (state?.status === "success" && state.data !== undefined) {
      entries.push({ key: [...key], data: state.data, updatedAt: state.dataUpdatedAt });
    }
  }
  quietly((store) => store.setItem(startupCacheKey, JSON.stringify({ userId, entries })));
}

/** Writes the record a second after the first success of a persisted query; answers the stopper. */
export function persistStartupCache(queryClient: QueryClient, currentUserId: () => string | null): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let libraryTimer: ReturnType<typeof setTimeout> | null = null;
  const later = (write: (client: QueryClient, userId: string) => void, done: () => void) => {
    const clearsWhenScheduled = clears;
    return setTimeout(() => {
      done();
      const userId = currentUserId();
      if (userId !== null && clears === clearsWhenScheduled) write(queryClient, userId);
    }, startupCacheWriteDelayMs);
  };
  const unsubscribe = queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success") return;
    const key = event.query.queryKey;
    if (isLibraryKey(key) && libraryTimer === null) libraryTimer = later(writeLibraryRecord, () => (libraryTimer = null));
    if (isPersistedKey(key) && timer === null) timer = later(writeStartupCache, () => (timer = null));
  });
  return () => {
    unsubscribe();
    for (const pending of [timer, libraryTimer]) if (pending !== null) clearTimeout(pending);
    timer = null;
    libraryTimer = null;
  };
}
