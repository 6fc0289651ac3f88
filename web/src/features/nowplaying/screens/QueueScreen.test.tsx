import { act, fireEvent, screen, within } from "@testing-library/react";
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

  // Drawn whole, 500 rows held the page for seconds at every song change.
  it("draws only the rows near the view of a 500-song queue, numbered on after a song change", () => {
    serveMusic();
    playingQueue(Array.from({ length: 501 }, (_, i) => `s${i}`), 0);
    renderInShell(<QueueScreen />);
    const rows = () => within(screen.getByRole("region", { name: "Next in queue" })).getAllByRole("row");
    expect(rows().length).toBeLessThan(60);
    expect(rows()[0]).toHaveTextContent(/^2.*Song s1/);
    act(() => usePlayerStore.getState().jumpToQueueIndex(1));
    expect(rows().length).toBeLessThan(60);
    expect(rows()[0]).toHaveTextContent(/^2.*Song s2/);
  });

  describe("keyboard reorder", () => {
    const ids = ["now", "a", "b", "c", "d", "e", "f"];
    const row = (title: string) => within(screen.getByRole("region", { name: "Next in queue" })).getByRole("row", { name: `Song ${title}` });
    const keys = (target: HTMLElement, ...names: string[]) => {
      // One after another with no drawing between them: the keys of a fast typist on a busy page.
      for (const key of names) fireEvent.keyDown(document.activeElement ?? target, { key });
    };

    it.each([
      ["three down", [" ", "ArrowDown", "ArrowDown", "ArrowDown", " "], ["now", "a", "c", "d", "e", "b", "f"]],
      ["up past the top stays first", [" ", "ArrowUp", "ArrowUp", "ArrowUp", "Enter"], ["now", "b", "a", "c", "d", "e", "f"]],
      ["down past the end stays last", [" ", ...Array(8).fill("ArrowDown"), " "], ["now", "a", "c", "d", "e", "f", "b"]],
      ["moved and put back with Escape", [" ", "ArrowDown", "ArrowDown", "Escape"], ids],
      ["arrows with nothing lifted move no song", ["ArrowDown", "ArrowDown"], ids],
    ])("%s", (_, names, order) => {
      serveMusic();
      playingQueue(ids, 0);
      renderInShell(<QueueScreen />);
      const lifted = row("b");
      lifted.focus();
      keys(lifted, ...names);
      expect(queueIds()).toEqual(order);
    });

    it("says what it did, keeps the focus on the moved song and lets go of it after the drop", () => {
      serveMusic();
      playingQueue(ids, 0);
      renderInShell(<QueueScreen />);
      row("b").focus();
      keys(row("b"), " ", "ArrowDown");
      expect(screen.getByText("Song b moved to position 4 of 7.")).toBeInTheDocument();
      expect(document.activeElement).toBe(row("b"));
      keys(row("b"), " ");
      expect(screen.getByText("Dropped Song b at position 4 of 7.")).toBeInTheDocument();
      keys(row("b"), "ArrowDown");
      expect(queueIds()).toEqual(["now", "a", "c", "b", "d", "e", "f"]);
    });
  });
});
