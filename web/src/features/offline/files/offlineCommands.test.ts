import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ApiResult } from "@/api";
import type { SongsResponse } from "@/api/contracts";
import { createFakeBridge } from "@/testing/bridge";
import { createDownloadUrlResolver } from "../api/resolveDownloadUrl";
// Loaded once here so that the fresh copies each case imports are quick to make.
import "./filesAdapter";

// The adapter keeps page-wide state (the progress listener, the folder), so each case loads it afresh.
async function loadAdapter() {
  vi.resetModules();
  return import("./filesAdapter");
}

beforeEach(() => {
  vi.resetModules();
});

describe("offlineFilesAdapter", () => {
  it("routes progress to the callback of its own download only, with one listener for the page", async () => {
    let finish!: (value: unknown) => void;
    const bridge = createFakeBridge({
      offline_download: (args) =>
        args?.trackId === "a" ? new Promise((resolve) => (finish = resolve)) : { fileName: "b.audio", bytes: 1 },
    });
    const { offlineFilesAdapter } = await loadAdapter();
    const seenA = vi.fn();
    const running = offlineFilesAdapter.download("a", "https://x/a", seenA);
    await offlineFilesAdapter.download("b", "https://x/b", vi.fn());
    await vi.waitFor(() => expect(finish).toBeTypeOf("function"));
    bridge.emit("offline://progress", { trackId: "a", received: 262_144, total: 900_000 });
    bridge.emit("offline://progress", { trackId: "other", received: 5, total: 9 });
    expect(seenA.mock.calls).toEqual([[262_144, 900_000]]);
    finish({ fileName: "a.audio", bytes: 900_000 });
    await expect(running).resolves.toEqual({ fileName: "a.audio", bytes: 900_000 });
    bridge.emit("offline://progress", { trackId: "a", received: 1, total: 1 });
    expect(seenA).toHaveBeenCalledTimes(1);
    expect(bridge.listenerCount("offline://progress")).toBe(1);
    expect(bridge.calls.filter((call) => call.cmd === "offline_download").map((call) => call.args)).toEqual([
      { trackId: "a", url: "https://x/a" },
      { trackId: "b", url: "https://x/b" },
    ]);
  });

  it.each([
    [{ code: "storage_full", message: "Not enough free space on this computer." }, "storage_full", "Not enough free space on this computer."],
    [{ code: "nope", message: "Odd." }, "unavailable", "Odd."],
    ["offline_download: missing key url", "unavailable", "This song could not be downloaded."],
    [{ fileName: "../x.audio", bytes: 3 }, "unavailable", "The download could not be saved."],
  ])("turns %j into a %s download error", async (outcome, code, message) => {
    createFakeBridge({
      offline_download: () => {
        if (typeof outcome === "object" && "fileName" in outcome) return outcome;
        throw outcome;
      },
    });
    const { offlineFilesAdapter } = await loadAdapter();
    await expect(offlineFilesAdapter.download("a", "https://x", vi.fn())).rejects.toMatchObject({ name: "DownloadError", code, message });
  });

  it("builds playable URLs on the folder with forward slashes, and refuses names outside it", async () => {
    createFakeBridge({ offline_directory: () => "C:\\Users\\u\\AppData\\Local\\app\\offline" });
    const { offlineFilesAdapter, lookUpOfflineFolder, setOfflineFolder } = await loadAdapter();
    expect(offlineFilesAdapter.playableUri("a.audio")).toBeNull();
    setOfflineFolder(await lookUpOfflineFolder());
    expect(offlineFilesAdapter.playableUri("a.audio")).toBe(
      `asset://localhost/${encodeURIComponent("C:/Users/u/AppData/Local/app/offline/a.audio")}`,
    );
    expect(offlineFilesAdapter.playableUri("../x.audio")).toBeNull();
  });

  it("verifies only names the host accepts, and counts free space it cannot tell as unknown", async () => {
    const bridge = createFakeBridge({ offline_verify: () => true, offline_free_bytes: () => { throw "no"; } });
    const { offlineFilesAdapter } = await loadAdapter();
    await expect(offlineFilesAdapter.verify("../x.audio", 3)).resolves.toBe(false);
    await expect(offlineFilesAdapter.verify("x.audio", 3)).resolves.toBe(true);
    await expect(offlineFilesAdapter.freeBytes()).resolves.toBeNull();
    expect(bridge.calls.filter((call) => call.cmd === "offline_verify").map((call) => call.args)).toEqual([{ fileName: "x.audio", bytes: 3 }]);
  });
});

describe("resolveDownloadUrl", () => {
  const failure = (httpStatus: number | null, message = "It broke.") =>
    ({ ok: false, failure: { code: "x", message, httpStatus, retryAfterSeconds: null } }) as const;
  const songs = (data: SongsResponse["data"]): ApiResult<SongsResponse> => ({ ok: true, value: { success: true, data } });

  it.each([
    ["a 403", failure(403), "forbidden", "This song can't be downloaded."],
    // The session ended: the song waits, uncounted, for the next sign-in.
    ["a 401", failure(401, "Your session expired. Sign in again."), "network", "Your session expired. Sign in again."],
    ["no answer", failure(null, "No connection."), "network", "No connection."],
    ["a 500", failure(500, "Server trouble."), "unavailable", "Server trouble."],
    ["no songs", songs([]), "unavailable", "No source to download this song from."],
    ["no sources", songs([{ id: "a", downloadUrl: [] }]), "unavailable", "No source to download this song from."],
    ["an empty url", songs([{ id: "a", downloadUrl: [{ quality: "320kbps", url: "" }] }]), "unavailable", "No source to download this song from."],
  ] as const)("%s gives %s", async (_, answer, code, message) => {
    const resolve = createDownloadUrlResolver(async () => answer);
    await expect(resolve("a")).rejects.toMatchObject({ code, message });
  });

  it("asks for the bare id and picks the best quality", async () => {
    const fetchSource = vi.fn(async () =>
      songs([{ id: "abc", downloadUrl: [{ quality: "128kbps", url: "https://m/128" }, { quality: "320kbps", url: "https://m/320" }] }]),
    );
    await expect(createDownloadUrlResolver(fetchSource)("  tarvello:track:abc ")).resolves.toBe("https://m/320");
    expect(fetchSource).toHaveBeenCalledWith("abc");
  });
});
