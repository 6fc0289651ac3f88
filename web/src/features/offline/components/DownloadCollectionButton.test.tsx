import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { TrackView } from "@/api";
import { useUIStore } from "@/features/notify";
import { createFakeBridge } from "@/testing/bridge";
import { trackView } from "@/testing/tracks";
import { getDownloadManager } from "../offlineStore";
import { DownloadCollectionButton } from "./DownloadCollectionButton";

vi.mock("../api/resolveDownloadUrl", () => ({ resolveDownloadUrl: async (id: string) => `https://media.example/${id}` }));

const manager = getDownloadManager();
const props = { collectionKey: "playlist:p1", kind: "playlist" as const, title: "Road Trip", artworkUrl: null };
let online = false;

function mount(tracks: TrackView[]) {
  const view = render(<DownloadCollectionButton {...props} tracks={tracks} />);
  return (next: TrackView[]) => view.rerender(<DownloadCollectionButton {...props} tracks={next} />);
}

const toast = () => useUIStore.getState().toast?.message;

beforeAll(() => manager.start("listener"));

beforeEach(() => {
  online = false;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  createFakeBridge({
    offline_free_bytes: () => null,
    offline_download: (args) => ({ fileName: `${String(args?.trackId)}.audio`, bytes: 5 }),
    offline_remove: () => null,
    offline_cancel: () => null,
  });
});

afterEach(async () => {
  online = false;
  await manager.removeAll();
});

describe("DownloadCollectionButton", () => {
  it("is disabled for an empty collection", () => {
    mount([]);
    expect(screen.getByRole("button", { name: "Download Road Trip" })).toBeDisabled();
  });

  it("downloads the collection, then removes it while it is still downloading", async () => {
    const user = userEvent.setup();
    mount([trackView("a"), trackView("b")]);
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
    online = true;
    manager.downloadCollection({ ...props, key: props.collectionKey }, [trackView("a"), trackView("b")]);
    manager.downloadTracks([trackView("b")]);
    await waitFor(() => expect(Object.values(manager.store.getState().index.tracks).every((entry) => entry.state === "done")).toBe(true));
    online = false;
    const refresh = vi.spyOn(manager, "refreshCollection");
    const rerender = mount([trackView("a"), trackView("b")]);
    const done = screen.getByRole("button", { name: "Remove download of Road Trip" });
    expect(done).toHaveAttribute("title", "Remove download");
    expect(refresh).not.toHaveBeenCalled();

    rerender([trackView("b"), trackView("c"), trackView("d")]);
    await screen.findByRole("button", { name: "Downloading Road Trip. Click to cancel." });
    expect(refresh).toHaveBeenCalledTimes(1);
    const { tracks, collections } = manager.store.getState().index;
    expect(collections["playlist:p1"].trackIds).toEqual(["b", "c", "d"]);
    expect(Object.keys(tracks).sort()).toEqual(["b", "c", "d"]);
    expect(tracks.b.pins).toEqual(["playlist:p1", "track"]);
    expect(tracks.c.state).toBe("queued");
  });
});
