import { fireEvent, screen, within } from "@testing-library/react";
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { playingQueue, queueIds } from "@/testing/player";
import { QueuePanel } from "./QueuePanel";
import { reorderUpcoming } from "./SortableQueue";
import { renderInShell, serveMusic } from "@/testing/nowPlaying";

const upcomingTitles = () =>
  within(screen.getByRole("list", { name: "Next in queue" }))
    .getAllByRole("listitem")
    .map((row) => row.querySelector(".truncate")?.textContent);

beforeEach(() => {
  serveMusic();
  act(() => useUIStore.getState().openQueuePanel());
});

describe("QueuePanel", () => {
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
    expect(useUIStore.getState().queuePanelOpen).toBe(false);
  });
});
