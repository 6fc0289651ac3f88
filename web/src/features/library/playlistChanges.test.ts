import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { describeOthersChanges, playlistChangeWindowMs, publishPlaylistChange, resetPlaylistChanges, usePlaylistChanged, type PlaylistChange } from "./playlistChanges";
import { renderHook } from "@testing-library/react";

const change = (playlistId: string, n: number, actorId: string | null = "u2", actorName: string | null = "Bo"): PlaylistChange => ({
  playlistId,
  actorId,
  actorName,
  operation: "tracks_added",
  trackTitle: `Song ${n}`,
});

describe("gathering a playlist's live notices", () => {
  let seen: { playlistId: string; titles: (string | null)[] }[];
  beforeEach(() => {
    vi.useFakeTimers();
    resetPlaylistChanges();
    seen = [];
    renderHook(() => usePlaylistChanged((latest, _me, batch) => seen.push({ playlistId: latest.playlistId, titles: batch.map((c) => c.trackTitle) })));
  });
  afterEach(() => {
    resetPlaylistChanges();
    vi.useRealTimers();
  });

  it("hands on the first at once and the rest of a burst together, per playlist, losing none", () => {
    for (let n = 1; n <= 20; n++) {
      publishPlaylistChange(change("a", n), "me");
      if (n === 3) publishPlaylistChange(change("b", 1), "me");
      vi.advanceTimersByTime(40);
    }
    expect(seen).toEqual([
      { playlistId: "a", titles: ["Song 1"] },
      { playlistId: "b", titles: ["Song 1"] },
    ]);
    vi.advanceTimersByTime(playlistChangeWindowMs);
    expect(seen.slice(2)).toEqual([{ playlistId: "a", titles: Array.from({ length: 19 }, (_, i) => `Song ${i + 2}`) }]);
    // Quiet for a window: the next notice goes out at once again.
    vi.advanceTimersByTime(playlistChangeWindowMs);
    publishPlaylistChange(change("a", 21), "me");
    expect(seen.at(-1)).toEqual({ playlistId: "a", titles: ["Song 21"] });
    expect(seen).toHaveLength(4);
  });

  it("keeps handing on a steady stream once per window", () => {
    for (let n = 1; n <= 200; n++) {
      publishPlaylistChange(change("a", n), "me");
      vi.advanceTimersByTime(25);
    }
    vi.advanceTimersByTime(playlistChangeWindowMs);
    expect(seen.length).toBeLessThanOrEqual(1 + Math.ceil((200 * 25) / playlistChangeWindowMs) + 1);
    expect(seen.flatMap((batch) => batch.titles)).toHaveLength(200);
  });
});

describe("describeOthersChanges", () => {
  const describe1 = (c: PlaylistChange) => `${c.actorName} added \u201c${c.trackTitle}\u201d`;
  it.each([
    { name: "only the user's own and nobody's", batch: [change("a", 1, "me"), change("a", 2, null)], text: null },
    { name: "one from another", batch: [change("a", 1, "me"), change("a", 2)], text: "Bo added \u201cSong 2\u201d" },
    { name: "several from one other", batch: [change("a", 1), change("a", 2), change("a", 3, "me")], text: "Bo made 2 changes to the playlist" },
    { name: "from two others", batch: [change("a", 1), change("a", 2, "u3", "Cleo")], text: "Bo and 1 other made 2 changes to the playlist" },
    { name: "from three others, one unnamed", batch: [change("a", 1), change("a", 2, "u3", "Cleo"), change("a", 3, "u4", null)], text: "Bo and 2 others made 3 changes to the playlist" },
  ])("$name", ({ batch, text }) => expect(describeOthersChanges(batch, "me", describe1)).toBe(text));
});
