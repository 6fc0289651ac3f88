// Whose the page's records in web storage are. Everything the page keeps belongs to the account
// that was signed in when it was written: while that account is signed in its records stand under
// their own keys; when it leaves (its Log out, or another account's sign-in) they are set aside,
// whole, for its next sign-in, and the next account finds none of them. Only the records named
// here are not moved. A new record therefore needs no entry to be safe: it goes and comes back
// with its account unless it is added below on purpose.

/** Which account's records stand under their own keys now (absent: nobody's). */
export const localAccountKey = "tarvello:local-account";

/** The records of the accounts not signed in: a map from account id to that account's records. */
export const keptAccountsKey = "tarvello:accounts:v1";

/**
 * The account the next page load is for, once it differs from the recorded one ("" after a Log
 * out: nobody). The switch itself happens as that load starts, before any store reads a record,
 * so that no copy a store holds in memory of one account is written back as the next's.
 */
export const nextAccountKey = "tarvello:next-account";

/** Records of this computer, not of an account: kept whoever signs in. */
export const computerRecordKeys: ReadonlySet<string> = new Set([
  // Whose the records are, the other accounts' records and the switch under way.
  localAccountKey,
  keptAccountsKey,
  nextAccountKey,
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
export const perAccountRecordKeys: ReadonlySet<string> = new Set(["tarvello:offline:v1", "tarvello:offline:v1:accounts", "tarvello:offline:v1:unowned"]);

// The offline index keeps each account's index apart by the id stored in it; one stored before
// indexes had owners is the account's whose records stand beside it, and is marked as its own
// before another account's records take their place.
function markUnownedIndex(owner: string, storage: Storage): void {
  try {
    const stored: unknown = JSON.parse(storage.getItem("tarvello:offline:v1") ?? "null");
    if (typeof stored !== "object" || stored === null || Array.isArray(stored) || "account" in stored) return;
    storage.setItem("tarvello:offline:v1", JSON.stringify({ ...stored, account: owner }));
  } catch {
    // Not JSON: nobody's index.
  }
}

/** Whether the record under `key` belongs to the account that wrote it. */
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

type KeptRecords = Record<string, Record<string, string>>;

function isTextRecord(value: unknown): value is Record<string, string> {
  return typeof value === "object" && value !== null && !Array.isArray(value) && Object.values(value).every((text) => typeof text === "string");
}

// Account ids come from the service: the map is null-prototype, so any id is an ordinary key.
function keptAccounts(storage: Storage): KeptRecords {
  const kept = Object.create(null) as KeptRecords;
  try {
    const stored: unknown = JSON.parse(storage.getItem(keptAccountsKey) ?? "null");
    if (typeof stored === "object" && stored !== null && !Array.isArray(stored)) {
      for (const [account, records] of Object.entries(stored)) if (isTextRecord(records)) kept[account] = records;
    }
  } catch {
    // An unreadable map keeps nothing for anyone.
  }
  return kept;
}

/** Whether records of `account` wait for its sign-in on this computer. */
export function hasKeptRecords(account: string, storage: Storage): boolean {
  return Object.hasOwn(keptAccounts(storage), account);
}

/**
 * Sets the records under their own keys aside for the account they belong to, and puts those
 * of `account` (null: nobody) in their place. Records nobody owns (written while signed out) go.
 */
export function switchAccountRecords(account: string | null, storage: Storage): void {
  const kept = keptAccounts(storage);
  const owner = storage.getItem(localAccountKey);
  if (owner !== null && owner !== account) markUnownedIndex(owner, storage);
  const leaving = Object.create(null) as Record<string, string>;
  for (const key of accountRecordKeys(storage)) {
    const value = storage.getItem(key);
    if (value !== null) leaving[key] = value;
    storage.removeItem(key);
  }
  if (owner !== null && owner !== account && Object.keys(leaving).length > 0) kept[owner] = leaving;
  const coming = account !== null && Object.hasOwn(kept, account) ? kept[account] : account === owner ? leaving : {};
  if (account !== null) delete kept[account];
  for (const [key, value] of Object.entries(coming)) if (isAccountRecord(key)) storage.setItem(key, value);
  if (Object.keys(kept).length > 0) storage.setItem(keptAccountsKey, JSON.stringify(kept));
  else storage.removeItem(keptAccountsKey);
  if (account === null) storage.removeItem(localAccountKey);
  else storage.setItem(localAccountKey, account);
}

/**
 * Run once as the page starts, before any store reads its record: makes the switch a sign-in
 * or a Log out asked for in the page load before.
 */
export function openAccountRecords(storage: Storage): void {
  try {
    const next = storage.getItem(nextAccountKey);
    if (next === null) return;
    switchAccountRecords(next === "" ? null : next, storage);
    storage.removeItem(nextAccountKey);
  } catch {
    // Storage disabled or full: there is nothing to switch, or the switch is tried next start.
  }
}

/** Asks the next page load to start as `account` (null: nobody signed in). */
export function requestAccountRecords(account: string | null, storage: Storage): void {
  storage.setItem(nextAccountKey, account ?? "");
}
