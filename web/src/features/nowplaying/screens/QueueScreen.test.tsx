import { fireEvent, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { usePlayerStore } from "@/features/player";
import { renderInShell, serveMusic } from "@/testing/nowPlaying";
import { playingQueue, queueIds } from "@/testing/player";
import { QueueScreen } from "./QueueScreen";

describe("QueueScreen", () => {
  it("with nothing loaded shows the empty state", () => {
    serveMusic();
    renderInShell(<QueueScreen />);
    expect(screen.getByRole("heading", { level: 1, name: "Queue" })).toBeInTheDocument();
    expect(screen.getByText("Your queue is empty")).toBeInTheDocument();
    expect(screen.getByText("Play a song to get started")).toBeInTheDocument();
  });

  it("with one item playing shows it and no Clear queue", () => {
    serveMusic();
    playingQueue(["a"], 0);
    renderInShell(<QueueScreen />);
    expect(screen.getByRole("heading", { level: 1, name: "Queue" })).toBeInTheDocument();
    expect(within(screen.getByRole("region", { name: "Now playing" })).getByText("Song a")).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "Next in queue" })).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Clear queue" })).not.toBeInTheDocument();
    // A queued song has no date it was added: no column of dashes for it.
    expect(screen.getAllByRole("columnheader").map((header) => header.textContent)).toEqual(["#", "Title", "Album", ""]);
    expect(within(screen.getByRole("region", { name: "Now playing" })).getAllByRole("gridcell")).toHaveLength(4);
  });

  it("numbers the upcoming rows from 2; playing one jumps to its queue index; Clear queue keeps the current", () => {
    serveMusic();
    playingQueue(["a", "b", "c", "d"], 1);
    renderInShell(<QueueScreen />);
    const next = screen.getByRole("region", { name: "Next in queue" });
    const rows = within(next).getAllByRole("row");
    expect(rows.map((row) => row.textContent)).toEqual([expect.stringMatching(/^2.*Song c/), expect.stringMatching(/^3.*Song d/)]);
    fireEvent.doubleClick(rows[0]!);
    expect(usePlayerStore.getState()).toMatchObject({ queueIndex: 2, nowPlaying: expect.objectContaining({ id: "c" }) });
    expect(queueIds()).toEqual(["a", "b", "c", "d"]);
    fireEvent.click(screen.getByRole("button", { name: "Clear queue" }));
    expect(queueIds()).toEqual(["c"]);
  });

});
