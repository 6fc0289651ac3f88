// A small record in local storage that lets the signed-in application show the user, the
// home screen and the discover screen of the previous run before the network answers.
import type { QueryClient, QueryKey } from "@tanstack/react-query";
import { z } from "zod";

export const startupCacheKey = "tarvello:startup-cache:v2";
export const legacyStartupCacheKey = "tarvello:startup-cache:v1";
export const startupCacheMaxAgeMs = 604_800_000;
export const startupCacheWriteDelayMs = 1000;

const persistedKeys: readonly QueryKey[] = [["me"], ["home"], ["discover"]];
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
  const me = record && entriesOf(record).find((entry) => JSON.stringify(entry.key) === JSON.stringify(["me"]));
  return me ? (me.data ?? null) : null;
}

// Counts the clears, so a write scheduled before a sign-out never lands after it.
let clears = 0;

export function clearStartupCache(): void {
  clears += 1;
  quietly((store) => store.removeItem(startupCacheKey));
}

export function restoreStartupCache(queryClient: QueryClient, userId: string): void {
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
    const updatedAt = keyText === JSON.stringify(["me"]) ? now : entry.updatedAt;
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
  const unsubscribe = queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success") return;
    if (!isPersistedKey(event.query.queryKey) || timer !== null) return;
    const clearsWhenScheduled = clears;
    timer = setTimeout(() => {
      timer = null;
      const userId = currentUserId();
      if (userId !== null && clears === clearsWhenScheduled) writeStartupCache(queryClient, userId);
    }, startupCacheWriteDelayMs);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}
