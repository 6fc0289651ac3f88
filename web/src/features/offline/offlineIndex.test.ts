import { afterEach, describe, expect, it } from "vitest";
import { offlineEntry } from "@/testing/tracks";
import {
  artworkFileName,
  collectionDownloadStatus,
  downloadCounts,
  DownloadError,
  formatBytes,
  idRecord,
  isStoredFileName,
  normalizeOfflineIndex,
  otherAccountsIndexKey,
  readOfflineIndex,
  unownedIndexKey,
  toDownloadError,
  totalDownloadedBytes,
  writeOfflineIndex,
  type OfflineIndex,
  type OfflineTrackEntry,
} from "./offlineIndex";

const entry = (id: string, state: OfflineTrackEntry["state"], bytes = 0) =>
  offlineEntry(id, { state, bytes, fileName: state === "done" ? `${id}.audio` : null });

const defaults = { wifiOnly: true, offlineMode: false, backupEnabled: false, backupLimit: 50 };

describe("normalizeOfflineIndex", () => {
  it.each([
    ["nothing", null],
    ["a number", 3],
    ["version 2", { version: 2, tracks: {}, collections: {}, settings: {} }],
    ["tracks null", { version: 1, tracks: null }],
    ["tracks a list", { version: 1, tracks: [] }],
  ])("starts empty from %s", (_, stored) => {
    const index = normalizeOfflineIndex(stored);
    expect(index).toMatchObject({ version: 1, settings: defaults });
    expect(Object.keys(index.tracks)).toEqual([]);
    expect(Object.keys(index.collections)).toEqual([]);
  });

  it("fills missing settings with their defaults", () => {
    expect(normalizeOfflineIndex({ version: 1, tracks: {}, settings: { offlineMode: true } }).settings).toEqual({
      ...defaults,
      offlineMode: true,
    });
  });

  it("drops entries without pins or without a string track id, and keeps the others whole", () => {
    const good = entry("good", "done", 7);
    const index = normalizeOfflineIndex({
      version: 1,
      tracks: { good, nopins: { ...entry("nopins", "queued"), pins: undefined }, badid: { ...entry("x", "queued"), track: { id: 5 } } },
    });
    expect(Object.keys(index.tracks)).toEqual(["good"]);
    expect(index.tracks.good).toEqual(good);
  });

  it("reads an id __proto__ from storage as an ordinary key", () => {
    localStorage.setItem("tarvello:offline:v1", `{"version":1,"tracks":{"__proto__":${JSON.stringify(entry("__proto__", "done", 9))}}}`);
    const index = normalizeOfflineIndex(readOfflineIndex("listener"));
    expect(Object.keys(index.tracks)).toEqual(["__proto__"]);
    expect(index.tracks.__proto__.bytes).toBe(9);
    expect(Object.getPrototypeOf(index.tracks)).toBeNull();
    localStorage.clear();
  });

  it("reads unreadable storage as nothing", () => {
    localStorage.setItem("tarvello:offline:v1", "{not json");
    expect(readOfflineIndex("listener")).toBeNull();
    localStorage.clear();
  });
});

describe("each account's own index", () => {
  afterEach(() => localStorage.clear());

  const indexOf = (...ids: string[]): OfflineIndex => ({
    version: 1,
    tracks: idRecord(Object.fromEntries(ids.map((id) => [id, entry(id, "queued")]))),
    collections: idRecord(),
    settings: { ...defaults },
  });
  const songsOf = (stored: unknown) => Object.keys(normalizeOfflineIndex(stored).tracks);

  it("keeps one account's index from the next and hands it back at its own next sign-in", () => {
    writeOfflineIndex(indexOf("harbor", "juniper"), "listener");
    expect(readOfflineIndex("ada")).toBeNull();

    writeOfflineIndex(indexOf("ada-song"), "ada");
    // Each account, signed in again in any order, reads exactly its own songs.
    const readings = ["listener", "ada", "listener", "guest"].map((account) => [account, songsOf(readOfflineIndex(account))]);
    expect(readings).toEqual([
      ["listener", ["harbor", "juniper"]],
      ["ada", ["ada-song"]],
      ["listener", ["harbor", "juniper"]],
      ["guest", []],
    ]);

    writeOfflineIndex(indexOf("juniper"), "listener");
    expect(songsOf(readOfflineIndex("listener"))).toEqual(["juniper"]);
    expect(songsOf(readOfflineIndex("ada"))).toEqual(["ada-song"]);
    expect(Object.keys(JSON.parse(localStorage.getItem(otherAccountsIndexKey) ?? "{}"))).toEqual(["ada"]);
  });

  it.each([
    ["the account whose records stood beside it", "listener", ["harbor"]],
    // Not known for certain: it waits, read by nobody, and is not written over either.
    ["nobody, with no account recorded", null, []],
  ])("gives an index saved without an owner to %s", (_, before, listenerSeesAfter) => {
    localStorage.setItem("tarvello:offline:v1", JSON.stringify({ ...indexOf("harbor"), account: undefined }));
    // Ada signs in first and saves, which sets an index that is not hers aside.
    const adas = readOfflineIndex("ada", before);
    expect(songsOf(adas)).toEqual([]);
    writeOfflineIndex(normalizeOfflineIndex(adas), "ada", before);
    expect(songsOf(readOfflineIndex("listener", before))).toEqual(listenerSeesAfter);
    expect(songsOf(readOfflineIndex("ada", before))).toEqual([]);
    expect(localStorage.getItem(unownedIndexKey) !== null).toBe(before === null);
  });

  it("an account id from the service is an ordinary key", () => {
    writeOfflineIndex(indexOf("a"), "__proto__");
    writeOfflineIndex(indexOf("b"), "constructor");
    expect(songsOf(readOfflineIndex("__proto__"))).toEqual(["a"]);
    expect(songsOf(readOfflineIndex("constructor"))).toEqual(["b"]);
  });
});

describe("toDownloadError", () => {
  it.each([
    [{ code: "storage_full", message: "Not enough free space on this computer." }, "storage_full", "Not enough free space on this computer."],
    [{ code: "weird", message: "Odd." }, "unavailable", "Odd."],
    [{ code: "weird" }, "unavailable", "This song could not be downloaded."],
    ["Command offline_download is missing the key url.", "unavailable", "This song could not be downloaded."],
    [{ code: "cancelled", message: "Cancelled." }, "cancelled", "Cancelled."],
  ])("%j → %s", (rejection, code, message) => {
    const error = toDownloadError(rejection);
    expect(error).toBeInstanceOf(DownloadError);
    expect(error).toMatchObject({ name: "DownloadError", code, message });
  });
});

describe("stored-file names", () => {
  it.each([
    ["A/b c.mp3", "A_b_c_mp3.art"],
    ["abc-_Z9", "abc-_Z9.art"],
    ["song🎵x", "song_x.art"],
    ["x".repeat(200), `${"x".repeat(160)}.art`],
  ])("artwork of %#", (id, name) => {
    expect(artworkFileName(id)).toBe(name);
  });

  it.each([
    ["../x.audio", false],
    [".audio", false],
    ["a/b.audio", false],
    ["a\\b.audio", false],
    ["C:x.audio", false],
    ["", false],
    ["a".repeat(201), false],
    ["abc-_.audio", true],
    ["a..b", true],
  ])("stored-file name %# (%s)", (name, ok) => {
    expect(isStoredFileName(name)).toBe(ok);
  });
});

describe("read-only helpers", () => {
  const index: OfflineIndex = {
    ...normalizeOfflineIndex(null),
    tracks: idRecord({ a: entry("a", "done", 100), b: entry("b", "done", 50), c: entry("c", "failed"), d: entry("d", "queued") }),
    collections: idRecord({
      "album:1": { key: "album:1", kind: "album", title: "A", artworkUrl: null, trackIds: ["a", "b"], addedAt: 1 },
      "album:2": { key: "album:2", kind: "album", title: "B", artworkUrl: null, trackIds: ["a", "d"], addedAt: 1 },
      "album:3": { key: "album:3", kind: "album", title: "C", artworkUrl: null, trackIds: [], addedAt: 1 },
    }),
  };

  it("counts and sums", () => {
    expect(totalDownloadedBytes(index)).toBe(150);
    expect(downloadCounts(index)).toEqual({ queued: 1, downloading: 0, done: 2, failed: 1 });
  });

  it.each([
    ["album:1", "done"],
    ["album:2", "partial"],
    ["album:3", "partial"],
    ["album:9", "none"],
    ["__proto__", "none"],
  ])("collection %s is %s", (key, status) => {
    expect(collectionDownloadStatus(index, key)).toBe(status);
  });

  it.each([
    [0, "0 KB"],
    [-5, "0 KB"],
    [1_048_575, "1024 KB"],
    [3_500_000, "3 MB"],
    [1_610_612_736, "1.5 GB"],
    [10 * 1_073_741_824, "10.0 GB"],
  ])("formatBytes(%i) = %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});
