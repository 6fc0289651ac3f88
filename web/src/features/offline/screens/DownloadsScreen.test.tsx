import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RouteTableProvider, routeTableOf } from "@/design";
import { browseRoutes } from "@/features/browse";
import { libraryRoutes } from "@/features/library";
import { createFakeBridge } from "@/testing/bridge";
import { installFakeService } from "@/testing/service";
import { trackView } from "@/testing/tracks";
import { getDownloadManager } from "../offlineStore";
import { DownloadsScreen } from "./DownloadsScreen";

vi.mock("../api/resolveDownloadUrl", () => ({ resolveDownloadUrl: async (id: string) => `https://media.example/${id}` }));

const routeTable = routeTableOf([...browseRoutes, ...libraryRoutes]);
const manager = getDownloadManager();

// What the fake host answers: stored sizes by track id (a song without one is refused as
// forbidden, or left running when `hold` is set) and the free space.
let host: { sizes: Record<string, number>; free: number | null; hold?: boolean };
let online = true;
const cancels = new Map<string, () => void>();

function showScreen() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter>
        <RouteTableProvider value={routeTable}>
          <DownloadsScreen />
        </RouteTableProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  host = { sizes: {}, free: null };
  online = true;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  // The song rows ask whether their songs are liked.
  installFakeService({ "POST /api/v1/library/likes/batch": () => ({ liked: {} }) });
  createFakeBridge({
    auth_access_token: () => "tok",
    offline_free_bytes: () => host.free,
    offline_download: (args) => {
      const id = String(args?.trackId);
      if (Object.hasOwn(host.sizes, id)) return { fileName: `${id}.audio`, bytes: host.sizes[id] };
      // A held download runs until it is cancelled, as the host's does.
      if (host.hold) return new Promise((_, reject) => cancels.set(id, () => reject({ code: "cancelled", message: "Cancelled." })));
      throw { code: "forbidden", message: "This song can't be downloaded." };
    },
    offline_remove: () => null,
    offline_cancel: (args) => {
      cancels.get(String(args?.trackId))?.();
      return null;
    },
  });
});

// One page for the whole file: each case leaves the manager empty for the next.
afterEach(async () => {
  online = false;
  await manager.removeAll();
  manager.updateSettings({ offlineMode: false, backupEnabled: false });
});

async function downloaded(ids: string[]) {
  manager.downloadTracks(ids.map((id) => trackView(id)));
  await waitFor(() => expect(ids.every((id) => manager.store.getState().index.tracks[id]?.state !== "queued")).toBe(true));
}

describe("DownloadsScreen", () => {
  it("shows a loading state until the stored index is read, then the empty state", async () => {
    showScreen();
    expect(screen.getByRole("status")).toHaveTextContent("Loading your downloads…");
    await act(() => manager.start("listener"));
    expect(
      screen.getByText(
        "Nothing downloaded yet. Use the download button on an album, a playlist or Liked Songs, or choose Download in a song's menu.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Remove all downloads" })).not.toBeInTheDocument();
  });

  // The page listens to progress from its first download on, so this case comes first.
  it("shows a running download's progress from the bytes received", async () => {
    host.hold = true;
    manager.downloadTracks([trackView("a")]);
    showScreen();
    await screen.findByText("Starting…");
    const bridge = window.__TARVELLO_TEST_BRIDGE__!;
    await waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toContain("offline_download"));
    await act(async () => bridge.emit("offline://progress", { trackId: "a", received: 2_097_152, total: 0 }));
    expect(screen.getByText("2 MB downloaded")).toBeInTheDocument();
  });

  it("sums the stored songs against the free space, with a bar at least 2 % wide", async () => {
    host = { sizes: { a: 3_500_000 }, free: 10 * 1_073_741_824 };
    await downloaded(["a"]);
    showScreen();
    expect(screen.getByText("On this computer")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1, name: "Downloads" })).toBeInTheDocument();
    expect(screen.getByTestId("downloads-total")).toHaveTextContent("3 MB");
    expect(await screen.findByText("1 song • 10.0 GB free")).toBeInTheDocument();
    const bar = screen.getByRole("progressbar", { name: "Space used by downloads" });
    expect(bar.firstElementChild).toHaveStyle({ width: "2%" });
    expect(screen.getByRole("heading", { name: "Downloaded songs • 1" })).toBeInTheDocument();
  });

  it("lists at most 100 waiting songs and counts all of them", async () => {
    online = false;
    manager.downloadTracks(Array.from({ length: 150 }, (_, i) => trackView(`t${i}`)));
    showScreen();
    const section = screen.getByRole("heading", { name: "Downloading • 150" }).closest("section")!;
    const rows = within(section).getAllByRole("listitem");
    expect(rows).toHaveLength(100);
    expect(rows[0]).toHaveTextContent("Waiting");
    expect(screen.getByText("Waiting for a connection to carry on downloading.")).toBeInTheDocument();
  });

  it("asks before removing everything, and a cancelled question changes nothing", async () => {
    const user = userEvent.setup();
    host.sizes = { a: 10 };
    await downloaded(["a"]);
    showScreen();
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await user.click(screen.getByRole("button", { name: "Remove all downloads" }));
    expect(confirm).toHaveBeenCalledWith("Remove every downloaded song from this computer?");
    expect(Object.keys(manager.store.getState().index.tracks)).toEqual(["a"]);
    expect(screen.getByRole("heading", { name: "Downloaded songs • 1" })).toBeInTheDocument();

    confirm.mockReturnValue(true);
    await user.click(screen.getByRole("button", { name: "Remove all downloads" }));
    expect(await screen.findByText(/^Nothing downloaded yet/)).toBeInTheDocument();
  });

  it("shows why songs failed and retries every failed one", async () => {
    const user = userEvent.setup();
    await downloaded(["a"]);
    showScreen();
    expect(screen.getByRole("heading", { name: "Failed • 1" })).toBeInTheDocument();
    expect(screen.getByText("This song can't be downloaded.")).toBeInTheDocument();
    online = false;
    await user.click(screen.getByRole("button", { name: "Retry all" }));
    expect(screen.queryByRole("heading", { name: /^Failed/ })).not.toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Downloading • 1" })).toBeInTheDocument();
  });

  it("offers to try again when the disk was full, and carries on once space was freed elsewhere", async () => {
    const user = userEvent.setup();
    host = { sizes: { a: 10 }, free: 0 };
    manager.downloadTracks([trackView("a")]);
    await waitFor(() => expect(manager.store.getState().blocked).toBe("storage_full"));
    showScreen();
    expect(screen.getByText("This computer is nearly full. Free up space or remove downloads.")).toBeInTheDocument();
    // Still full: the warning stays.
    await user.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByText("This computer is nearly full. Free up space or remove downloads.")).toBeInTheDocument();
    host.free = 10 * 1_073_741_824;
    await user.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("heading", { name: "Downloaded songs • 1" })).toBeInTheDocument();
    expect(screen.queryByText(/nearly full/)).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Try again" })).not.toBeInTheDocument();
    expect(await screen.findByText("1 song • 10.0 GB free")).toBeInTheDocument();
  });

  it("shows a failure without a message as could not be downloaded", async () => {
    await downloaded(["a"]);
    const { index } = manager.store.getState();
    manager.store.setState({ index: { ...index, tracks: { ...index.tracks, a: { ...index.tracks.a, error: null } } } });
    showScreen();
    expect(screen.getByText("Could not be downloaded.")).toBeInTheDocument();
  });

  it("switches the offline settings by keyboard", async () => {
    const user = userEvent.setup();
    showScreen();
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
    host.sizes = { a: 5 };
    manager.downloadCollection({ key: "album:al:1", kind: "album", title: "Blue", artworkUrl: null }, [trackView("a"), trackView("b")]);
    manager.downloadCollection({ key: "liked", kind: "liked", title: "Liked Songs", artworkUrl: null }, [trackView("a")]);
    await waitFor(() => expect(manager.store.getState().index.tracks.b?.state).toBe("failed"));
    showScreen();
    expect(screen.getAllByRole("link").map((link) => link.getAttribute("aria-label"))).toContain("Open Liked Songs");
    const blue = screen.getByRole("link", { name: "Open Blue" });
    expect(blue).toHaveAttribute("href", "/album/al:1");
    expect(blue).toHaveTextContent("1 of 2 downloaded");
    expect(screen.getByRole("link", { name: "Open Liked Songs" })).toHaveAttribute("href", "/liked");
    await user.click(screen.getByRole("button", { name: "Remove Blue" }));
    expect(Object.keys(manager.store.getState().index.collections)).toEqual(["liked"]);
  });
});
