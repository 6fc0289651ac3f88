import { beforeAll, describe, expect, it, vi } from "vitest";
import { libraryCacheKey, startupCacheKey } from "@/api";
import { appearanceStorageKey } from "@/design/appearance";
import { applyLocalAccount, localAccountKey } from "@/features/auth";
import { searchHistoryKey, searchHistoryStore } from "@/features/browse/searchHistoryStore";
import { offlineIndexKey, otherAccountsIndexKey } from "@/features/offline/offlineIndex";
import { audioEffectsStorageKey } from "@/features/player/audioEffectsStore";
import { miniWindowKey } from "@/features/player/miniPlayerState";
import { progressKey, queueIndexKey, queueKey } from "@/features/player/playerTransitions";
import { installationIdKey } from "@/features/player/realtime/connection";
import { desktopDeviceKey } from "./deviceId";

// Every record the page keeps in local storage, by the key its owner writes it under, and
// whether it stays on this computer when another account signs in after the listener.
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
];

describe("another account signing in on this computer", () => {
  // The page's storage as Ada finds it; each case empties the real storage after it runs.
  const left = new Map<string, string | null>();
  let recentSearches: string[] = [];

  beforeAll(() => {
    for (const [, key] of records) localStorage.setItem(key, JSON.stringify({ of: "listener" }));
    localStorage.setItem(localAccountKey, "listener");
    searchHistoryStore.getState().addRecent("Harbor secret");
    searchHistoryStore.getState().addRecent("Juniper");
    applyLocalAccount("ada", localStorage, vi.fn());
    for (const key of [...records.map(([, key]) => key), localAccountKey]) left.set(key, localStorage.getItem(key));
    recentSearches = searchHistoryStore.getState().recent;
  });

  it.each(records)("%s (%s): kept %s", (_, key, staysForAda) => {
    expect(left.get(key) !== null).toBe(staysForAda);
  });

  it("records the new account and leaves no recent search of the previous one in memory either", () => {
    expect(left.get(localAccountKey)).toBe("ada");
    expect(recentSearches).toEqual([]);
  });
});
