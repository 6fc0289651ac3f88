import { QueryClientProvider, type QueryKey } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { createQueryClient } from "@/api";
import { jsonResponse } from "@/testing/fetch";
import { failure, fakeApi, type Route } from "@/testing/fakeApi";
import { libraryKeys } from "./keys";
import { useFixPlaylistHealth } from "./playlistHealth";

// The clean-up removes songs: the playlist's page and health and the lists' counts turn stale,
// another playlist's reads do not; a refused clean-up marks nothing.
const reads: Record<string, QueryKey> = {
  lists: libraryKeys.all,
  playlist: libraryKeys.playlist("p1"),
  health: libraryKeys.playlistHealth("p1"),
  otherHealth: libraryKeys.playlistHealth("p2"),
  liked: libraryKeys.liked(),
};

describe("the playlist clean-up", () => {
  it.each<{ name: string; answer: Route; removed: number | null; marks: string[] }>([
    { name: "a clean-up the service took", answer: () => jsonResponse({ removed: 2, trackCount: 8, version: 4 }), removed: 2, marks: ["lists", "playlist", "health"] },
    { name: "a refused clean-up", answer: () => failure("forbidden", 403), removed: null, marks: [] },
  ])("$name", async ({ answer, removed, marks }) => {
    fakeApi({ "POST /api/v1/playlists/p1/health": answer });
    const client = createQueryClient();
    for (const key of Object.values(reads)) client.setQueryData(key, { cached: true });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { result } = renderHook(() => useFixPlaylistHealth("p1"), { wrapper });
    let answered: { removed: number } | null = null;
    await act(async () => {
      answered = await result.current.mutateAsync({ removeDuplicates: true, removeUnavailable: true });
    });
    expect(answered === null ? null : (answered as { removed: number }).removed).toBe(removed);
    const marked = Object.entries(reads)
      .filter(([, key]) => client.getQueryState(key)?.isInvalidated)
      .map(([name]) => name);
    expect(marked).toEqual(marks);
  });
});
