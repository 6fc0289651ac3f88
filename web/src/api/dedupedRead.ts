// A small time-limited cache for reads made outside the query cache. Concurrent readers of
// one key share one load; only the newest load of a key may store its value, so a load
// that a forced read replaced cannot overwrite the fresher answer when it finishes later.

interface Entry {
  value: unknown;
  expiresAt: number;
}

interface Load {
  promise: Promise<unknown>;
  tag: number;
}

export const defaultReadTtlMs = 60_000;
export const maxReadEntries = 200;

const entries = new Map<string, Entry>();
const inFlight = new Map<string, Load>();
let nextTag = 0;

function prune(now: number): void {
  if (entries.size <= maxReadEntries) return;
  for (const [key, entry] of entries) if (entry.expiresAt <= now) entries.delete(key);
  for (const key of entries.keys()) {
    if (entries.size <= maxReadEntries) break;
    entries.delete(key);
  }
}

export interface DedupedReadOptions {
  ttlMs?: number;
  force?: boolean;
}

export function dedupedRead<T>(key: string, loader: () => Promise<T>, options: DedupedReadOptions = {}): Promise<T> {
  const ttlMs = options.ttlMs ?? defaultReadTtlMs;
  if (options.force) {
    entries.delete(key);
    inFlight.delete(key);
  } else {
    const entry = entries.get(key);
    // The value stored under a key is always what that key's loader answered.
    if (entry && entry.expiresAt > Date.now()) return Promise.resolve(entry.value as T);
    const load = inFlight.get(key);
    if (load) return load.promise as Promise<T>;
  }

  const tag = ++nextTag;
  const isNewest = () => inFlight.get(key)?.tag === tag;
  const promise = Promise.resolve()
    .then(loader)
    .then((value) => {
      // Storing again under a key keeps its place in the insertion order.
      if (isNewest()) {
        entries.set(key, { value, expiresAt: Date.now() + ttlMs });
        prune(Date.now());
      }
      return value;
    })
    .finally(() => {
      if (isNewest()) inFlight.delete(key);
    });
  inFlight.set(key, { promise, tag });
  return promise;
}

/**
 * Forgets every stored value and every load in flight, for when the session that read
 * them ends; a load still running then stores nothing.
 */
export function clearDedupedReads(): void {
  entries.clear();
  inFlight.clear();
}
