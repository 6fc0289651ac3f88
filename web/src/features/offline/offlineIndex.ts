// The offline index: the page's one record of what the user downloaded, kept as JSON in web
// storage. Track ids and collection keys come from the service, so the index's maps are
// null-prototype records: an id such as "__proto__" or "constructor" is an ordinary key.
import type { TrackView } from "@/api";

export const offlineIndexKey = "tarvello:offline:v1";

export type DownloadState = "queued" | "downloading" | "done" | "failed";

export interface OfflineTrackEntry {
  track: TrackView;
  state: DownloadState;
  pins: string[];
  fileName: string | null;
  bytes: number;
  attempts: number;
  error: string | null;
  addedAt: number;
}

export type CollectionKind = "playlist" | "album" | "liked";

export interface OfflineCollection {
  key: string;
  kind: CollectionKind;
  title: string;
  artworkUrl: string | null;
  trackIds: string[];
  addedAt: number;
}

export interface OfflineSettings {
  wifiOnly: boolean;
  offlineMode: boolean;
  backupEnabled: boolean;
  backupLimit: number;
}

/** A map keyed by ids from outside; always made by `idRecord`, never as a literal. */
export type IdRecord<T> = Record<string, T>;

export interface OfflineIndex {
  version: 1;
  tracks: IdRecord<OfflineTrackEntry>;
  collections: IdRecord<OfflineCollection>;
  settings: OfflineSettings;
}

export const trackPin = "track";
export const backupPin = "backup";
export const likedCollectionKey = "liked";

export const defaultOfflineSettings: Readonly<OfflineSettings> = Object.freeze({
  wifiOnly: true,
  offlineMode: false,
  backupEnabled: false,
  backupLimit: 50,
});

/** A null-prototype copy of the given record (or an empty one). */
export function idRecord<T>(from?: IdRecord<T>): IdRecord<T> {
  const record = Object.create(null) as IdRecord<T>;
  if (from) for (const key of Object.keys(from)) record[key] = from[key];
  return record;
}

export function hasId(record: IdRecord<unknown>, id: string): boolean {
  return Object.hasOwn(record, id);
}

export const emptyOfflineIndex: Readonly<OfflineIndex> = Object.freeze({
  version: 1,
  tracks: Object.freeze(idRecord<OfflineTrackEntry>()),
  collections: Object.freeze(idRecord<OfflineCollection>()),
  settings: defaultOfflineSettings,
});

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isEntry(value: unknown): value is OfflineTrackEntry {
  return isObject(value) && isObject(value.track) && typeof value.track.id === "string" && Array.isArray(value.pins);
}

/** What the manager starts from: a stored document checked field by field, or the empty index. */
export function normalizeOfflineIndex(stored: unknown): OfflineIndex {
  if (!isObject(stored) || stored.version !== 1 || !isObject(stored.tracks)) {
    return { ...emptyOfflineIndex, settings: { ...defaultOfflineSettings } };
  }
  const settings: OfflineSettings = { ...defaultOfflineSettings };
  if (isObject(stored.settings)) {
    for (const key of Object.keys(defaultOfflineSettings) as (keyof OfflineSettings)[]) {
      if (Object.hasOwn(stored.settings, key)) Object.assign(settings, { [key]: stored.settings[key] });
    }
  }
  const tracks = idRecord<OfflineTrackEntry>();
  for (const id of Object.keys(stored.tracks)) {
    const entry = stored.tracks[id];
    if (isEntry(entry)) tracks[id] = entry;
  }
  const collections = idRecord<OfflineCollection>(
    isObject(stored.collections) ? (stored.collections as IdRecord<OfflineCollection>) : undefined,
  );
  return { version: 1, tracks, collections, settings };
}

// Each account on this computer has an index of its own. The signed-in account's is kept under
// the index's key with the account's id beside it; the others wait, whole, under a second key
// (a map from account id to index) for their account's next sign-in. An index stored without an
// account id was written before indexes had owners: it is `unownedBy`'s when that is known for
// certain (the account whose records stood beside it), and nobody's while it is not: then it
// waits under a third key, its songs kept, and no account reads it.

/** The indexes of the accounts not signed in, each kept for its account's next sign-in. */
export const otherAccountsIndexKey = "tarvello:offline:v1:accounts";

/** An index stored without its account, while nobody is known to own it. */
export const unownedIndexKey = "tarvello:offline:v1:unowned";

function readJson(key: string): unknown {
  const text = window.localStorage.getItem(key);
  return text === null ? null : (JSON.parse(text) as unknown);
}

function ownerOf(stored: Record<string, unknown>, unownedBy: string | null): string | null {
  return typeof stored.account === "string" ? stored.account : unownedBy;
}

function otherAccountsIndexes(): IdRecord<unknown> {
  try {
    const stored = readJson(otherAccountsIndexKey);
    return idRecord(isObject(stored) ? stored : undefined);
  } catch {
    return idRecord();
  }
}

/** The stored index of `account`, or null when it has none or storage cannot be read. */
export function readOfflineIndex(account: string, unownedBy: string | null = account): unknown {
  try {
    const stored = readJson(offlineIndexKey);
    if (isObject(stored) && ownerOf(stored, unownedBy) === account) return stored;
  } catch {
    // An unreadable index is nobody's; the other accounts' indexes are still read.
  }
  const others = otherAccountsIndexes();
  return hasId(others, account) ? others[account] : null;
}

/**
 * The stored files the other accounts' indexes hold: their songs and artwork share the one
 * offline folder, and stay there while they wait for their account.
 */
export function filesOfOtherAccounts(account: string): Set<string> {
  const files = new Set<string>();
  const others = otherAccountsIndexes();
  let waiting: unknown = null;
  try {
    waiting = readJson(unownedIndexKey);
  } catch {
    // Not JSON: no songs to keep for it.
  }
  const indexes = [...Object.keys(others).filter((owner) => owner !== account).map((owner) => others[owner]), waiting];
  for (const index of indexes) {
    if (index === null) continue;
    for (const [trackId, entry] of Object.entries(normalizeOfflineIndex(index).tracks)) {
      if (entry.state !== "done") continue;
      if (typeof entry.fileName === "string") files.add(entry.fileName);
      if (entry.track.artworkUrl) files.add(artworkFileName(trackId));
    }
  }
  return files;
}

/**
 * Saves the index of `account`. The index that stood under the key for another account is set
 * aside for that account first, so that switching accounts loses neither.
 */
export function writeOfflineIndex(index: OfflineIndex, account: string, unownedBy: string | null = account): void {
  try {
    const others = otherAccountsIndexes();
    let previous: unknown = null;
    try {
      previous = readJson(offlineIndexKey);
    } catch {
      // Not JSON: nothing to set aside.
    }
    if (isObject(previous)) {
      const previousOwner = ownerOf(previous, unownedBy);
      if (previousOwner === null) window.localStorage.setItem(unownedIndexKey, JSON.stringify(previous));
      else if (previousOwner !== account) others[previousOwner] = { ...previous, account: previousOwner };
    }
    delete others[account];
    if (Object.keys(others).length > 0) window.localStorage.setItem(otherAccountsIndexKey, JSON.stringify(others));
    else window.localStorage.removeItem(otherAccountsIndexKey);
    window.localStorage.setItem(offlineIndexKey, JSON.stringify({ ...index, account }));
  } catch {
    // A full or unavailable storage loses only the saved copy; the index in memory stays.
  }
}

// Errors

export const downloadErrorCodes = ["network", "forbidden", "unavailable", "storage_full", "corrupt", "cancelled"] as const;
export type DownloadErrorCode = (typeof downloadErrorCodes)[number];

export const defaultDownloadMessage = "This song could not be downloaded.";

export class DownloadError extends Error {
  readonly code: DownloadErrorCode;

  constructor(code: DownloadErrorCode, message: string) {
    super(message);
    this.name = "DownloadError";
    this.code = code;
  }
}

function isDownloadErrorCode(code: unknown): code is DownloadErrorCode {
  return typeof code === "string" && (downloadErrorCodes as readonly string[]).includes(code);
}

/** A host command's rejection as a download error; unknown codes and plain texts are "unavailable". */
export function toDownloadError(rejection: unknown): DownloadError {
  if (rejection instanceof DownloadError) return rejection;
  const code = isObject(rejection) && isDownloadErrorCode(rejection.code) ? rejection.code : "unavailable";
  const message =
    isObject(rejection) && typeof rejection.message === "string" && rejection.message !== ""
      ? rejection.message
      : defaultDownloadMessage;
  return new DownloadError(code, message);
}

// Stored-file names, by the host's rules

const nameLimit = 160;

/** The host's sanitised id: the first 160 characters, each outside A-Z a-z 0-9 "_" "-" made "_". */
function sanitizedId(trackId: string): string {
  return Array.from(trackId)
    .slice(0, nameLimit)
    .map((char) => (/^[A-Za-z0-9_-]$/.test(char) ? char : "_"))
    .join("");
}

/** The name under which the host stores a track's artwork. */
export function artworkFileName(trackId: string): string {
  return `${sanitizedId(trackId)}.art`;
}

/** The name under which the host stores a track's song; two ids may share it. */
export function songFileName(trackId: string): string {
  return `${sanitizedId(trackId)}.audio`;
}

/** The host's rule for names handed back to it: a bare entry of the offline folder. */
export function isStoredFileName(name: unknown): name is string {
  return typeof name === "string" && name.length <= 200 && /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(name);
}

// Read-only helpers

export function isDownloaded(index: OfflineIndex, trackId: string): boolean {
  return hasId(index.tracks, trackId) && index.tracks[trackId].state === "done";
}

export function totalDownloadedBytes(index: OfflineIndex): number {
  let total = 0;
  for (const entry of Object.values(index.tracks)) if (entry.state === "done") total += entry.bytes;
  return total;
}

export type DownloadCounts = Record<DownloadState, number>;

export function downloadCounts(index: OfflineIndex): DownloadCounts {
  const counts: DownloadCounts = { queued: 0, downloading: 0, done: 0, failed: 0 };
  for (const entry of Object.values(index.tracks)) counts[entry.state] += 1;
  return counts;
}

export type CollectionStatus = "none" | "partial" | "done";

export function collectionDownloadStatus(index: OfflineIndex, key: string): CollectionStatus {
  if (!hasId(index.collections, key)) return "none";
  const { trackIds } = index.collections[key];
  return trackIds.length > 0 && trackIds.every((id) => isDownloaded(index, id)) ? "done" : "partial";
}

/** The share of a stored collection's songs that are done; 0 when it has none. */
export function collectionDoneFraction(index: OfflineIndex, key: string): number {
  if (!hasId(index.collections, key)) return 0;
  const { trackIds } = index.collections[key];
  if (trackIds.length === 0) return 0;
  return trackIds.filter((id) => isDownloaded(index, id)).length / trackIds.length;
}

export function formatBytes(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.max(0, Math.round(bytes / 1024))} KB`;
  if (bytes < 1_073_741_824) return `${Math.round(bytes / 1_048_576)} MB`;
  return `${(bytes / 1_073_741_824).toFixed(1)} GB`;
}
