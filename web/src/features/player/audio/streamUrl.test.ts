import { describe, expect, it, vi } from "vitest";
import { settle } from "@/testing/player";
import { fakeOffline } from "./audioTestKit";
import { prefetchStreamUrl, resolveStreamUrl } from "./streamUrl";
import { setOfflinePlayback } from "./offlinePlayback";
import { installSessionFixture, advanceClock, answerSongsByUrl, clock, deferredLookups, fetchSong, jsonResponse, songAnswer, streamOf } from "@/testing/audioSession";

vi.mock("@/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/api")>()),
  desktopApiFetch: vi.fn(),
  logPlay: vi.fn(),
}));

installSessionFixture();

function q(quality: string, url: string) {
  return { quality, url };
}

describe("stream URLs", () => {
  it("shares one request between lookups of the same song", async () => {
    const lookups = deferredLookups();
    const first = resolveStreamUrl("t1");
    const second = resolveStreamUrl("t1");
    lookups.answer("t1");
    expect(await first).toBe(streamOf("t1"));
    expect(await second).toBe(streamOf("t1"));
    expect(fetchSong).toHaveBeenCalledTimes(1);
    expect(String(fetchSong.mock.calls[0][0])).toBe("/api/songs?ids=t1");
  });

  it.each([
    { name: "a fresh prefetch is used once", ageMs: 59_999, lookupsAfter: [1, 2] },
    { name: "a prefetch 60 s old is not used", ageMs: 60_000, lookupsAfter: [2, 3] },
  ])("$name", async ({ ageMs, lookupsAfter }) => {
    answerSongsByUrl();
    prefetchStreamUrl("tarvello:track:t1", () => clock);
    await settle();
    expect(fetchSong).toHaveBeenCalledTimes(1);
    advanceClock(ageMs);
    expect(await resolveStreamUrl("t1", () => clock)).toBe(streamOf("t1"));
    expect(fetchSong).toHaveBeenCalledTimes(lookupsAfter[0]);
    await resolveStreamUrl("t1", () => clock);
    expect(fetchSong).toHaveBeenCalledTimes(lookupsAfter[1]);
  });

  it("prefetches nothing for a stored song or in Offline Mode", async () => {
    answerSongsByUrl();
    setOfflinePlayback(fakeOffline(["t1"]));
    prefetchStreamUrl("t1");
    setOfflinePlayback(fakeOffline([], true));
    prefetchStreamUrl("t2");
    await settle();
    expect(fetchSong).not.toHaveBeenCalled();
  });

  it.each([
    { name: "the largest quality number wins", body: { data: [{ downloadUrl: [q("96kbps", "a"), q("320kbps", "b"), q("160kbps", "c")] }] }, url: "b" },
    { name: "equal numbers keep the first", body: { data: [{ downloadUrl: [q("320", "a"), q("320kbps", "b")] }] }, url: "a" },
    { name: "a bare array of songs", body: [{ downloadUrl: [q("12", "a"), q("48", "b")] }], url: "b" },
    { name: "a bare song", body: { downloadUrl: [q("high", "a")] }, url: "a" },
    { name: "no sources", body: { data: [{ downloadUrl: [] }] }, url: "" },
  ])("$name", async ({ body, url }) => {
    fetchSong.mockResolvedValue(jsonResponse(body));
    expect(await resolveStreamUrl("t1")).toBe(url);
  });

  it("rejects a refused lookup with its status, and the next lookup asks again", async () => {
    fetchSong.mockResolvedValueOnce(jsonResponse({}, 404)).mockResolvedValueOnce(songAnswer("t1"));
    await expect(resolveStreamUrl("t1")).rejects.toMatchObject({ message: "Song lookup failed: 404", status: 404 });
    expect(await resolveStreamUrl("t1")).toBe(streamOf("t1"));
  });
});
