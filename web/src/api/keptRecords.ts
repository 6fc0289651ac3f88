// Whose the page's records in web storage are. Everything the page keeps belongs to the account
// that was signed in when it was written, and goes when another account signs in on this
// computer; only the records named here outlive that. A new record therefore needs no entry
// to be safe: it leaves with its account unless it is added below on purpose.

/** Records of this computer, not of an account: kept whoever signs in. */
export const computerRecordKeys: ReadonlySet<string> = new Set([
  // Which account was signed in here last: the very record the switch is judged by.
  "tarvello:local-account",
  // This installation's identity towards the service and the realtime connection.
  "tarvello:desktop-device",
  "tarvello:now-playing-device",
  "tarvello.connect.installationId",
  // The main window's size, held across the reload into and out of the mini player.
  "tarvello:mini-player-window",
]);

/**
 * Records that keep each account's part apart themselves, so that a part waits for its own
 * account's next sign-in (the offline index and the other accounts' indexes beside it).
 */
export const perAccountRecordKeys: ReadonlySet<string> = new Set(["tarvello:offline:v1", "tarvello:offline:v1:accounts"]);

/** Whether the record under `key` leaves with the account that wrote it. */
export function isAccountRecord(key: string): boolean {
  return !computerRecordKeys.has(key) && !perAccountRecordKeys.has(key);
}

/** The keys in `storage` that belong to the account that wrote them. */
export function accountRecordKeys(storage: Storage): string[] {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null && isAccountRecord(key)) keys.push(key);
  }
  return keys;
}

// Stores that read their record once, as their module loads, hold it in memory as well; after
// the records are removed they drop their copy here.
const removalListeners = new Set<() => void>();

/** Calls `listener` whenever a previous account's records have been removed; answers the remover. */
export function onAccountRecordsRemoved(listener: () => void): () => void {
  removalListeners.add(listener);
  return () => removalListeners.delete(listener);
}

/**
 * Removes the previous account's records from `storage`, after the stores holding copies have
 * dropped them (so that what they write back as they do goes as well).
 */
export function removeAccountRecords(storage: Storage): void {
  for (const listener of [...removalListeners]) listener();
  for (const key of accountRecordKeys(storage)) storage.removeItem(key);
}
