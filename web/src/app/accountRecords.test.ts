import { beforeAll, describe, expect, it, vi } from "vitest";
import { hasKeptRecords, libraryCacheKey, openAccountRecords, requestAccountRecords, startupCacheKey } from "@/api";
import { appearanceStorageKey } from "@/design/appearance";
import { applyLocalAccount, localAccountKey } from "@/features/auth";
import { searchHistoryKey } from "@/features/browse/searchHistoryStore";
import { normalizeOfflineIndex, offlineIndexKey, otherAccountsIndexKey, readOfflineIndex, unownedIndexKey } from "@/features/offline/offlineIndex";
import { audioEffectsStorageKey } from "@/features/player/audioEffectsStore";
import { miniWindowKey } from "@/features/player/miniPlayerState";
import { progressKey, queueIndexKey, queueKey } from "@/features/player/playerTransitions";
import { installationIdKey } from "@/features/player/realtime/connection";
import { desktopDeviceKey } from "./deviceId";

// Every record the page keeps in local storage, by the key its owner writes it under, and
// whether the next account sees it when another account signs in after the listener.
const records: [record: string, key: string, staysForAda: boolean][] = [
  ["appearance", appearanceStorageKey, false],
  ["audio effects", audioEffectsStorageKey, false],
  ["remembered queue", queueKey, false],
  ["remembered queue place", queueIndexKey, false],
  ["remembered position", progressKey, false],
  ["recent searches", searchHistoryKey, false],
  ["Liked Songs sort", "liked-sort", false],
  ["a playlist's sort", "playlist-sort:p1", false],
  ["start-up cache", startupCacheKey, false],
  ["library cache", libraryCacheKey, false],
  ["a record added later without thought of accounts", "tarvello:something-new", false],
  ["this installation's id", desktopDeviceKey, true],
  ["the realtime installation id", installationIdKey, true],
  ["the window size across the mini player", miniWindowKey, true],
  // Kept whole: the index keeps each account's downloads apart and hands the listener's back
  // at the listener's next sign-in.
  ["offline index", offlineIndexKey, true],
  ["other accounts' offline indexes", otherAccountsIndexKey, true],
  ["an offline index waiting for an owner", unownedIndexKey, true],
];

// The switch as the page makes it: the sign-in of another account asks for it and reloads, and
// the page load after makes it before any store reads a record.
function signInAfterReload(account: string) {
  const reload = vi.fn();
  applyLocalAccount(account, localStorage, reload);
  expect(reload).toHaveBeenCalledTimes(1);
  openAccountRecords(localStorage);
}

const snapshot = () => new Map(records.map(([, key]) => [key, localStorage.getItem(key)]));

describe("another account signing in on this computer", () => {
  // The page's storage as Ada finds it, then as the listener finds it again after Ada.
  let forAda = new Map<string, string | null>();
  let backForTheListener = new Map<string, string | null>();
  let owners = {};

  beforeAll(async () => {
    localStorage.clear();
    for (const [, key] of records) localStorage.setItem(key, JSON.stringify({ of: "listener" }));
    localStorage.setItem(localAccountKey, "listener");
    signInAfterReload("ada");
    forAda = snapshot();
    localStorage.setItem(queueKey, JSON.stringify({ of: "ada" }));
    // Ada's Log out, and the listener's sign-in on the sign-in screen it leaves.
    requestAccountRecords(null, localStorage);
    openAccountRecords(localStorage);
    vi.resetModules();
    const fresh = await import("@/features/auth");
    const reload = vi.fn();
    fresh.applyLocalAccount("listener", localStorage, reload);
    expect(reload).toHaveBeenCalledTimes(1);
    openAccountRecords(localStorage);
    backForTheListener = snapshot();
    owners = { recorded: localStorage.getItem(localAccountKey), ada: hasKeptRecords("ada", localStorage), listener: hasKeptRecords("listener", localStorage) };
  });

  it.each(records)("%s (%s): seen by Ada %s", (_, key, staysForAda) => {
    expect(forAda.get(key) !== null).toBe(staysForAda);
  });

  it.each(records.filter(([, , staysForAda]) => !staysForAda))("%s (%s): the listener's again at its next sign-in", (_, key) => {
    expect(backForTheListener.get(key)).toBe(JSON.stringify({ of: "listener" }));
  });

  it("records whose the records are, and keeps Ada's own for her next sign-in", () => {
    expect(owners).toEqual({ recorded: "listener", ada: true, listener: false });
  });
});

describe("an offline index stored without its account, at another account's sign-in", () => {
  it("stays the account's whose records stood beside it, not the one recorded as the next page loads", async () => {
    localStorage.clear();
    const track = { id: "harbor", title: "Harbor", durationMs: 1000, artists: [], isExplicit: false };
    localStorage.setItem(offlineIndexKey, JSON.stringify({ version: 1, tracks: { harbor: { track, state: "done", pins: ["track"] } }, collections: {} }));
    localStorage.setItem(localAccountKey, "listener");
    vi.resetModules();
    const fresh = await import("@/features/auth");
    fresh.applyLocalAccount("ada", localStorage, vi.fn());
    openAccountRecords(localStorage);
    // The account recorded as Ada's page loads is hers; the index still is not.
    const recorded = localStorage.getItem(localAccountKey);
    const songs = (account: string) => Object.keys(normalizeOfflineIndex(readOfflineIndex(account, recorded)).tracks);
    expect({ ada: songs("ada"), listener: songs("listener") }).toEqual({ ada: [], listener: ["harbor"] });
  });
});
