import { describe, expect, it, vi } from "vitest";
import { apiEndpoints } from "@/api";
import type { PlayHistoryItem } from "@/api/contracts";
import { loadRecents } from "./recents";

const item: PlayHistoryItem = {
  eventId: "e1",
  providerTrackId: "trk-01",
  startedAt: "2026-12-01T10:00:00.000Z",
  msPlayed: 60_000,
  contextType: "album",
  title: "Laser Rain",
  artistNames: ["Neon Harbor"],
  artworkUrl: null,
  durationMs: 8_000,
};

describe("loadRecents", () => {
  it("asks for the first 30 by default and turns the start times into dates", async () => {
    const fetch = vi.spyOn(apiEndpoints, "fetchRecents").mockResolvedValue({ ok: true, value: { items: [item], nextOffset: 30 } });
    const page = await loadRecents();
    expect(fetch).toHaveBeenCalledWith(0, 30);
    expect(page.nextOffset).toBe(30);
    expect(page.items[0]?.startedAt).toEqual(new Date("2026-12-01T10:00:00.000Z"));
  });

  it.each([
    ["a refusal", () => Promise.resolve({ ok: false as const, failure: { code: "http_error", message: "x" } })],
    ["a thrown failure", () => Promise.reject(new Error("boom"))],
  ])("answers an empty page marked failed for %s, unlike the history's end", async (_, reply) => {
    const fetch = vi.spyOn(apiEndpoints, "fetchRecents").mockImplementation(reply as never);
    await expect(loadRecents({ offset: 60, limit: 10 })).resolves.toEqual({ items: [], nextOffset: null, failed: true });
    expect(fetch).toHaveBeenCalledWith(60, 10);
  });
});
