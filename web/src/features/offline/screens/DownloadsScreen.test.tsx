import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { browseRoutes } from "@/features/browse";
import { libraryRoutes } from "@/features/library";
import { createFakeBridge } from "@/testing/bridge";
import type { OfflineCollection, OfflineTrackEntry } from "../offlineIndex";
// Loaded once here so that the fresh copies each case imports are quick to make.
import "./DownloadsScreen";
import "../offlineStore";
import { offlineEntry } from "@/testing/tracks";


const entry = offlineEntry;

const done = (id: string, bytes: number) => entry(id, { state: "done", fileName: `${id}.audio`, bytes });

interface Stored {
  tracks?: Record<string, OfflineTrackEntry>;
  collections?: Record<string, OfflineCollection>;
  free?: number | null;
  online?: boolean;
}

// Each case gets its own page: a fresh manager started from the given stored index.
async function show({ tracks = {}, collections = {}, free = null, online = true }: Stored = {}) {
  localStorage.setItem("tarvello:offline:v1", JSON.stringify({ version: 1, tracks, collections }));
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(online);
  const bridge = createFakeBridge({
    offline_verify: () => true,
    offline_free_bytes: () => free,
    offline_download: () => new Promise(() => undefined),
    offline_remove: () => null,
    offline_cancel: () => null,
  });
  vi.resetModules();
  const offline = await import("../offlineStore");
  const { DownloadsScreen } = await import("./DownloadsScreen");
  // The links know the page's routes through the (freshly loaded) shared components.
  const { RouteTableProvider, routeTableOf } = await import("@/design");
  const routeTable = routeTableOf([...browseRoutes, ...libraryRoutes]);
  await offline.getDownloadManager().start();
  render(
    <MemoryRouter>
      <RouteTableProvider value={routeTable}>
        <DownloadsScreen />
      </RouteTableProvider>
    </MemoryRouter>,
  );
  if (free !== null) await screen.findByText(/free$/);
  return { bridge, manager: offline.getDownloadManager() };
}

afterEach(() => {
  localStorage.clear();
  vi.doUnmock("../api/resolveDownloadUrl");
});

describe("DownloadsScreen", () => {
  it("sums the stored songs against the free space, with a bar at least 2 % wide", async () => {
    await show({ tracks: { a: done("a", 3_500_000) }, free: 10 * 1_073_741_824 });
    expect(screen.getByText("On this computer")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1, name: "Downloads" })).toBeInTheDocument();
    expect(screen.getByTestId("downloads-total")).toHaveTextContent("3 MB");
    expect(screen.getByTestId("downloads-count")).toHaveTextContent("1 song • 10.0 GB free");
    const bar = screen.getByRole("progressbar", { name: "Space used by downloads" });
    expect(bar.firstElementChild).toHaveStyle({ width: "2%" });
    expect(screen.getByRole("heading", { name: "Downloaded songs • 1" })).toBeInTheDocument();
  });

  it("lists at most 100 waiting songs, counting all of them, newest first", async () => {
    const tracks = Object.fromEntries(Array.from({ length: 150 }, (_, i) => [`t${i}`, entry(`t${i}`, { addedAt: i })]));
    await show({ tracks, online: false });
    const section = screen.getByRole("heading", { name: "Downloading • 150" }).closest("section")!;
    const rows = within(section).getAllByRole("listitem");
    expect(rows).toHaveLength(100);
    expect(rows[0]).toHaveTextContent("Song t149");
    expect(rows[0]).toHaveTextContent("Waiting");
    expect(screen.getByText("Waiting for a connection to carry on downloading.")).toBeInTheDocument();
  });

  it("asks before removing everything, and a cancelled question changes nothing", async () => {
    const user = userEvent.setup();
    const { manager } = await show({ tracks: { a: done("a", 10) } });
    const removeAll = vi.spyOn(manager, "removeAll");
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await user.click(screen.getByRole("button", { name: "Remove all downloads" }));
    expect(confirm).toHaveBeenCalledWith("Remove every downloaded song from this computer?");
    expect(removeAll).not.toHaveBeenCalled();
    expect(Object.keys(manager.store.getState().index.tracks)).toEqual(["a"]);

    confirm.mockReturnValue(true);
    await user.click(screen.getByRole("button", { name: "Remove all downloads" }));
    expect(
      await screen.findByText(
        "Nothing downloaded yet. Use the download button on an album, a playlist or Liked Songs, or choose Download in a song's menu.",
      ),
    ).toBeInTheDocument();
  });

  it("shows why a song failed and retries every failed one", async () => {
    const user = userEvent.setup();
    await show({
      tracks: {
        a: entry("a", { state: "failed", attempts: 3, error: null }),
        b: entry("b", { state: "failed", attempts: 1, error: "This song can't be downloaded.", addedAt: 2 }),
      },
      online: false,
    });
    expect(screen.getByText("Could not be downloaded.")).toBeInTheDocument();
    expect(screen.getByText("This song can't be downloaded.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Retry all" }));
    expect(screen.queryByRole("heading", { name: /^Failed/ })).not.toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Downloading • 2" })).toBeInTheDocument();
  });

  it("shows a running download's progress from the bytes received", async () => {
    vi.doMock("../api/resolveDownloadUrl", () => ({ resolveDownloadUrl: async () => "https://media.example/a" }));
    const { bridge } = await show({ tracks: { a: entry("a") } });
    await screen.findByText("Starting…");
    await vi.waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toContain("offline_download"));
    await act(async () => bridge.emit("offline://progress", { trackId: "a", received: 2_097_152, total: 0 }));
    expect(screen.getByText("2 MB downloaded")).toBeInTheDocument();
  });

  it("switches the offline settings by keyboard", async () => {
    const user = userEvent.setup();
    const { manager } = await show();
    const backup = screen.getByRole("switch", { name: "Offline Backup" });
    expect(backup).toHaveAttribute("aria-checked", "false");
    expect(backup).toHaveAccessibleDescription(
      "Also keep the 50 songs you played last and queued next, so a dropped connection never stops the music.",
    );
    backup.focus();
    await user.keyboard(" ");
    expect(backup).toHaveAttribute("aria-checked", "true");
    expect(manager.store.getState().index.settings.backupEnabled).toBe(true);
    expect(screen.getByRole("switch", { name: "Offline Mode" })).toHaveAttribute("aria-checked", "false");
  });

  it("opens and removes downloaded collections", async () => {
    const user = userEvent.setup();
    const album: OfflineCollection = { key: "album:al:1", kind: "album", title: "Blue", artworkUrl: null, trackIds: ["a", "b"], addedAt: 1 };
    const liked: OfflineCollection = { key: "liked", kind: "liked", title: "Liked Songs", artworkUrl: null, trackIds: ["a"], addedAt: 2 };
    const { manager } = await show({
      tracks: { a: { ...done("a", 5), pins: ["album:al:1", "liked"] }, b: { ...entry("b"), pins: ["album:al:1"] } },
      collections: { "album:al:1": album, liked },
      online: false,
    });
    const links = screen.getAllByRole("link");
    expect(links.map((link) => [link.getAttribute("aria-label"), link.getAttribute("href")])).toEqual([
      ["Open Liked Songs", "/liked"],
      ["Open Blue", "/album/al:1"],
    ]);
    expect(links[1]).toHaveTextContent("1 of 2 downloaded");
    await user.click(screen.getByRole("button", { name: "Remove Blue" }));
    expect(Object.keys(manager.store.getState().index.collections)).toEqual(["liked"]);
  });

  it("shows a loading state until the stored index is read", async () => {
    createFakeBridge({ offline_free_bytes: () => null });
    vi.resetModules();
    const { DownloadsScreen } = await import("./DownloadsScreen");
    render(
      <MemoryRouter>
        <DownloadsScreen />
      </MemoryRouter>,
    );
    expect(screen.getByRole("status")).toHaveTextContent("Loading your downloads…");
  });
});
