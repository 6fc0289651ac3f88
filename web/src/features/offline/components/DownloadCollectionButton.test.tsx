import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TrackView } from "@/api";
import { createFakeBridge } from "@/testing/bridge";
import type { OfflineCollection, OfflineTrackEntry } from "../offlineIndex";
// Loaded once here so that the fresh copies each case imports are quick to make.
import "./DownloadCollectionButton";
import "../offlineStore";
import "@/features/notify";
import { offlineEntry, trackView } from "@/testing/tracks";

const view = (id: string) => trackView(id);

const doneEntry = (id: string, pins: string[]) => offlineEntry(id, { state: "done", pins, fileName: `${id}.audio`, bytes: 5 });

async function mount(tracks: TrackView[], stored?: { collection: OfflineCollection; entries: Record<string, OfflineTrackEntry> }) {
  if (stored) {
    localStorage.setItem(
      "tarvello:offline:v1",
      JSON.stringify({ version: 1, tracks: stored.entries, collections: { [stored.collection.key]: stored.collection } }),
    );
  }
  // Offline, so that nothing starts downloading while the button is watched.
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
  createFakeBridge({ offline_verify: () => true, offline_remove: () => null, offline_cancel: () => null });
  vi.resetModules();
  const { getDownloadManager } = await import("../offlineStore");
  const { useUIStore } = await import("@/features/notify");
  const { DownloadCollectionButton } = await import("./DownloadCollectionButton");
  const manager = getDownloadManager();
  await manager.start();
  const props = { collectionKey: "playlist:p1", kind: "playlist" as const, title: "Road Trip", artworkUrl: null };
  const view = render(<DownloadCollectionButton {...props} tracks={tracks} />);
  const rerender = (next: TrackView[]) => view.rerender(<DownloadCollectionButton {...props} tracks={next} />);
  return { manager, rerender, toast: () => useUIStore.getState().toast?.message };
}

afterEach(() => localStorage.clear());

describe("DownloadCollectionButton", () => {
  it("is disabled for an empty collection", async () => {
    await mount([]);
    expect(screen.getByRole("button", { name: "Download Road Trip" })).toBeDisabled();
  });

  it("downloads the collection, then removes it while it is still downloading", async () => {
    const user = userEvent.setup();
    const { manager, toast } = await mount([view("a"), view("b")]);
    await user.click(screen.getByRole("button", { name: "Download Road Trip" }));
    expect(toast()).toBe("Downloading Road Trip");
    expect(manager.store.getState().index.collections["playlist:p1"]).toMatchObject({ kind: "playlist", trackIds: ["a", "b"] });
    const partial = screen.getByRole("button", { name: "Downloading Road Trip. Click to cancel." });
    expect(partial).toHaveAttribute("title", "Downloading");
    await user.click(partial);
    expect(toast()).toBe("Removed Road Trip from downloads");
    expect(await screen.findByRole("button", { name: "Download Road Trip" })).toBeEnabled();
    expect(Object.keys(manager.store.getState().index.tracks)).toEqual([]);
  });

  it("follows its source: songs that joined are queued, those that left let go", async () => {
    const collection: OfflineCollection = { key: "playlist:p1", kind: "playlist", title: "Road Trip", artworkUrl: null, trackIds: ["a", "b"], addedAt: 1 };
    const entries = { a: doneEntry("a", ["playlist:p1"]), b: doneEntry("b", ["playlist:p1", "track"]) };
    const { manager, rerender } = await mount([view("a"), view("b")], { collection, entries });
    const refresh = vi.spyOn(manager, "refreshCollection");
    expect(screen.getByRole("button", { name: "Remove download of Road Trip" })).toHaveAttribute("title", "Remove download");
    expect(refresh).not.toHaveBeenCalled();

    rerender([view("b"), view("c"), view("d")]);
    await screen.findByRole("button", { name: "Downloading Road Trip. Click to cancel." });
    expect(refresh).toHaveBeenCalledTimes(1);
    const { tracks, collections } = manager.store.getState().index;
    expect(collections["playlist:p1"].trackIds).toEqual(["b", "c", "d"]);
    expect(Object.keys(tracks).sort()).toEqual(["b", "c", "d"]);
    expect(tracks.c.state).toBe("queued");
  });
});
