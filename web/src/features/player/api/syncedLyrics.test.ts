import { beforeEach, describe, expect, it, vi } from "vitest";
import { clearDedupedReads } from "@/api";
import { createFakeBridge } from "@/testing/bridge";
import { jsonResponse, recordingFetch } from "@/testing/fetch";
import { clearAccessTokenCache } from "@/testing/session";
import { loadSyncedLyrics } from "./syncedLyrics";

beforeEach(() => {
  vi.unstubAllGlobals();
  clearAccessTokenCache();
  clearDedupedReads();
});

describe("synced lyrics", () => {
  it.each(["..", ".", ""])("refuses the track id %j without sending anything", async (id) => {
    createFakeBridge({ auth_access_token: () => "tok" });
    const recorder = recordingFetch(() => jsonResponse({ synced: true, lines: [] }));
    vi.stubGlobal("fetch", recorder.fetchImpl);
    await expect(loadSyncedLyrics(id)).rejects.toThrow("That request is not valid.");
    expect(recorder.requests).toHaveLength(0);
  });
});
