import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useUIStore } from "@/features/notify";
import { useLibraryStore } from "@/features/library";
import { usePlayerStore } from "@/features/player";
import { jsonResponse } from "@/testing/fetch";
import { playingQueue, queueIds, track } from "@/testing/player";
import { QueuePanel } from "./QueuePanel";
import { reorderUpcoming } from "./keyboardReorder";
import { renderInShell, serveMusic } from "@/testing/nowPlaying";
import { useSidePanelStore } from "@/design";

const upcomingTitles = () =>
  within(screen.getByRole("grid", { name: "Next in queue" }))
    .getAllByRole("row")
    .map((row) => row.getAttribute("aria-label"));

beforeEach(() => {
  act(() => useSidePanelStore.getState().openQueuePanel());
});

describe("QueuePanel", () => {
  beforeEach(() => {
    serveMusic();
  });

  it("with one item playing shows it and Clear, with no next section and no empty state", () => {
    playingQueue(["a"], 0);
    renderInShell(<QueuePanel />);
    const panel = screen.getByRole("complementary", { name: "Queue" });
    expect(within(panel).getByRole("region", { name: "Now playing" })).toHaveTextContent("Song a");
    expect(within(panel).getByRole("button", { name: "Clear queue" })).toBeInTheDocument();
    expect(within(panel).queryByRole("region", { name: "Next in queue" })).not.toBeInTheDocument();
    expect(within(panel).queryByText("Your queue is empty")).not.toBeInTheDocument();
  });

  it("with nothing loaded shows the empty state and no Clear", () => {
    renderInShell(<QueuePanel />);
    expect(screen.getByText("Your queue is empty")).toBeInTheDocument();
    expect(screen.getByText("Play a song to get started")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Clear queue" })).not.toBeInTheDocument();
  });

  it("lists the upcoming items; Clear keeps only the current one", () => {
    playingQueue(["a", "b", "c"], 0);
    renderInShell(<QueuePanel />);
    expect(upcomingTitles()).toEqual(["Song b", "Song c"]);
    fireEvent.click(screen.getByRole("button", { name: "Clear queue" }));
    expect(queueIds()).toEqual(["a"]);
    expect(screen.queryByRole("region", { name: "Next in queue" })).not.toBeInTheDocument();
  });

  it("holds nothing but rows in its grid: the reorder's instructions and announcements stand beside it", () => {
    playingQueue(["a", "b", "c"], 0);
    renderInShell(<QueuePanel />);
    const grid = screen.getByRole("grid", { name: "Next in queue" });
    expect(grid.querySelector("p, [aria-live], [role='status']")).toBeNull();
    expect(within(screen.getByRole("region", { name: "Next in queue" })).getByText(/Space/).closest("[role='grid']")).toBeNull();
  });

  it("removing an upcoming item keeps the current track", () => {
    playingQueue(["a", "b", "c"], 1);
    renderInShell(<QueuePanel />);
    fireEvent.click(screen.getByRole("button", { name: "Remove Song c from queue" }));
    expect(queueIds()).toEqual(["a", "b"]);
    expect(usePlayerStore.getState()).toMatchObject({ queueIndex: 1, nowPlaying: expect.objectContaining({ id: "b" }) });
  });

  it("Play <title> jumps straight to that item and keeps the rest of the queue", () => {
    playingQueue(["a", "b", "c", "d"], 0);
    renderInShell(<QueuePanel />);
    fireEvent.click(screen.getByRole("button", { name: "Play Song c" }));
    expect(queueIds()).toEqual(["a", "b", "c", "d"]);
    expect(usePlayerStore.getState()).toMatchObject({ queueIndex: 2, nowPlaying: expect.objectContaining({ id: "c" }) });
  });

  it("dragging the third upcoming item to the top makes it next", () => {
    const queue = playingQueue(["a", "b", "c", "d", "e"], 1);
    renderInShell(<QueuePanel />);
    act(() => reorderUpcoming(queue[4]!.uid, queue[2]!.uid));
    expect(queueIds()).toEqual(["a", "b", "e", "c", "d"]);
    expect(usePlayerStore.getState().queueIndex).toBe(1);
    expect(upcomingTitles()).toEqual(["Song e", "Song c", "Song d"]);
  });

  it("the close button closes the panel", () => {
    renderInShell(<QueuePanel />);
    fireEvent.click(screen.getByRole("button", { name: "Close queue" }));
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(false);
  });
});

describe("the row's menu", () => {
  const names = (items: { label: string; separator?: boolean }[]) => items.map((item) => item.label);

  it("opens on a right click of an upcoming row", () => {
    serveMusic();
    playingQueue(["a", "b"], 0);
    renderInShell(<QueuePanel />);
    fireEvent.contextMenu(screen.getByText("Song b"));
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Play now",
      "Add to playlist",
      "Go to artist",
      "Go to album",
      "Copy link to song",
    ]);
  });

  it("offers play now, playlists, the artists, the album and the link, in that order", async () => {
    const { queueMenuItems } = await import("./trackActions");
    const song = { ...track("x"), albumId: null, artists: [{ id: "a1", name: "One" }, { id: "a2", name: "Two" }] };
    const items = queueMenuItems(song, () => undefined);
    expect(names(items)).toEqual(["Play now", "Add to playlist", "Go to artist", "Go to album", "Copy link to song"]);
    expect(names(items[2]!.subItems ?? [])).toEqual(["One", "Two"]);
    expect(items[2]!.subItems!.map((item) => item.id)).toEqual(["artist-0", "artist-1"]);
    expect(items[3]).toMatchObject({ disabled: true });
  });

  it("+ New playlist takes the next free name and adds the song to it", async () => {
    const requests: { path: string; body: unknown }[] = [];
    serveMusic({
      extra: {
        "POST /api/v1/playlists": (request) => {
          requests.push({ path: request.path, body: JSON.parse(request.body ?? "{}") });
          return { id: "new-pl" };
        },
        "POST /api/v1/playlists/new-pl/tracks": (request) => {
          requests.push({ path: request.path, body: JSON.parse(request.body ?? "{}") });
          return { version: 1, trackCount: 1 };
        },
        "GET /api/v1/library": () => jsonResponse({ error: { code: "unavailable", message: "Later." } }, 503),
      },
    });
    const playlist = (n: number) => ({ id: `p${n}`, name: `My Playlist #${n}` });
    useLibraryStore.setState({ playlists: [playlist(1), playlist(2), playlist(3), playlist(5)] as never });
    const { queueMenuItems } = await import("./trackActions");
    const [newPlaylist] = queueMenuItems(track("b"), () => undefined)[1]!.subItems!;
    expect(newPlaylist!.label).toBe("+ New playlist");
    newPlaylist!.onSelect!();
    await waitFor(() => expect(requests).toHaveLength(2));
    expect(requests[0]).toEqual({ path: "/api/v1/playlists", body: { name: "My Playlist #6" } });
    expect(requests[1]!.body).toMatchObject({ track: { providerTrackId: "b", title: "Song b" } });
  });

  it("a failed playlist creation says so", async () => {
    serveMusic({ extra: { "POST /api/v1/playlists": () => jsonResponse({ error: { code: "internal", message: "Oops." } }, 500) } });
    const { queueMenuItems } = await import("./trackActions");
    queueMenuItems(track("b"), () => undefined)[1]!.subItems![0]!.onSelect!();
    await waitFor(() => expect(useUIStore.getState().toast).toMatchObject({ variant: "error" }));
  });
});
