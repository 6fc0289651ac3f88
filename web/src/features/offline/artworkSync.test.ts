import { beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeBridge } from "@/testing/bridge";
import { backupList } from "./backupFeed";
import { idRecord, normalizeOfflineIndex, type OfflineIndex, type OfflineTrackEntry } from "./offlineIndex";
// Loaded once here so that the fresh copies each case imports are quick to make.
import "./artworkSync";
import { offlineEntry, trackView } from "@/testing/tracks";

const folder = "/home/u/.local/share/app/offline";
const asset = (name: string) => `asset://localhost/${encodeURIComponent(`${folder}/${name}`)}`;
const cover = (size: string) => `https://i.scdn.co/image/${size}/cover.jpg`;

const view = (id: string, artworkUrl: string | null = null) => trackView(id, { artworkUrl });

function indexOf(entries: [string, OfflineTrackEntry["state"], string | null][]): OfflineIndex {
  const tracks = idRecord<OfflineTrackEntry>();
  for (const [id, state, artworkUrl] of entries) {
    tracks[id] = offlineEntry(id, { track: view(id, artworkUrl), state });
  }
  return { ...normalizeOfflineIndex(null), tracks };
}

// The sync and the artwork map keep page-wide state, so each case loads them afresh.
async function load() {
  vi.resetModules();
  const sync = await import("./artworkSync");
  const api = await import("@/api");
  return { ...sync, api };
}

beforeEach(() => {
  vi.resetModules();
});

describe("syncOfflineArtwork", () => {
  it("keeps stored covers, prunes orphan artwork only, and stores what is missing at 500x500", async () => {
    const bridge = createFakeBridge({
      offline_directory: () => folder,
      offline_files: () => ["kept.art", "orphan.art", "orphan.audio", "x.art.part"],
      offline_remove: () => null,
      offline_save_artwork: (args) => `${String(args?.trackId)}.art`,
    });
    const { syncOfflineArtwork, api } = await load();
    api.setLocalArtwork(cover("stale"), "asset://localhost/stale");
    await syncOfflineArtwork(
      indexOf([
        ["kept", "done", cover("150x150")],
        ["new", "done", cover("150x150") + "?n"],
        ["waiting", "queued", cover("50x50")],
        ["bare", "done", null],
      ]),
    );
    const removed = bridge.calls.filter((call) => call.cmd === "offline_remove").map((call) => call.args?.fileName);
    expect(removed).toEqual(["orphan.art"]);
    const saved = bridge.calls.filter((call) => call.cmd === "offline_save_artwork").map((call) => call.args);
    expect(saved).toEqual([{ trackId: "new", url: api.imageProxyUrl(cover("500x500") + "?n", 512) }]);
    expect(saved[0]?.url).toMatch(/\.webp\?w=512$/);
    expect(api.resolveArtworkUrl(cover("500x500"))).toBe(asset("kept.art"));
    expect(api.resolveArtworkUrl(cover("50x50") + "?n")).toBe(asset("new.art"));
    expect(api.localArtworkUrl(cover("stale"))).toBeUndefined();
    expect(bridge.calls.filter((call) => call.cmd === "offline_directory")).toHaveLength(1);
  });

  it("finds the stored artwork of an id with an emoji under the host's name", async () => {
    const bridge = createFakeBridge({
      offline_directory: () => folder,
      offline_files: () => ["song_x.art"],
      offline_remove: () => null,
    });
    const { syncOfflineArtwork, api } = await load();
    await syncOfflineArtwork(indexOf([["song🎵x", "done", cover("150x150")]]));
    expect(bridge.calls.map((call) => call.cmd)).not.toContain("offline_remove");
    expect(api.resolveArtworkUrl(cover("150x150"))).toBe(asset("song_x.art"));
  });

  it("shows no stored artwork when the folder is unknown, and never fails", async () => {
    createFakeBridge({
      offline_directory: () => {
        throw { code: "unavailable", message: "The app's data folder is unavailable." };
      },
      offline_files: () => ["kept.art"],
      offline_save_artwork: () => {
        throw { code: "network", message: "Connection lost." };
      },
    });
    const { syncOfflineArtwork, api } = await load();
    await syncOfflineArtwork(indexOf([["kept", "done", cover("a")], ["new", "done", cover("b")]]));
    expect(api.localArtworkUrl(cover("a"))).toBeUndefined();
  });
});

describe("createArtworkSyncQueue", () => {
  it("runs one at a time and then only the latest request", async () => {
    const { createArtworkSyncQueue } = await load();
    const finishers: (() => void)[] = [];
    const seen: OfflineIndex[] = [];
    const request = createArtworkSyncQueue((index) => {
      seen.push(index);
      return new Promise<void>((resolve, reject) => finishers.push(seen.length === 1 ? () => reject(new Error("x")) : resolve));
    });
    const [a, b, c] = [indexOf([]), indexOf([]), indexOf([])];
    request(a);
    request(b);
    request(c);
    expect(seen).toEqual([a]);
    finishers[0]();
    await vi.waitFor(() => expect(seen).toHaveLength(2));
    expect(seen[1]).toBe(c);
  });
});

describe("backupList", () => {
  const queue = (...ids: string[]) => ids.map((id) => ({ track: view(id) }));
  it.each([
    [["A", "B", "C", "D"], 2, ["C", "D", "B", "A"]],
    [["A", "B", "A"], 0, ["A", "B"]],
    [["A", "B"], -1, ["A", "B"]],
    [["A", "B"], 5, ["B", "A"]],
    [[], 0, []],
  ])("%j at %i → %j", (ids, queueIndex, expected) => {
    expect(backupList({ queue: queue(...ids), queueIndex }).map((track) => track.id)).toEqual(expected);
  });
});
