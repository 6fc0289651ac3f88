import { act, fireEvent, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { useSidePanelStore } from "@/design";
import { usePlayerStore } from "@/features/player";
import { renderInShell, serveMusic } from "@/testing/nowPlaying";
import { playingQueue, queueIds } from "@/testing/player";
import { QueueScreen } from "../screens/QueueScreen";
import { QueuePanel } from "./QueuePanel";

// The Queue screen and the queue panel (beside the page and in the full-screen view) draw their
// upcoming songs alike.
const views: [string, () => ReactNode][] = [
  ["the Queue screen", () => <QueueScreen />],
  [
    "the queue panel",
    () => {
      act(() => useSidePanelStore.getState().openQueuePanel());
      return <QueuePanel />;
    },
  ],
];

describe.each(views)("%s", (_, view) => {
  const show = (ids: string[]) => {
    serveMusic();
    playingQueue(ids, 0);
    renderInShell(view());
  };
  const rows = () => within(screen.getByRole("region", { name: "Next in queue" })).getAllByRole("row");

  // Drawn whole, 500 rows held the page for seconds at every song change.
  it("draws only the rows near the view of a 500-song queue, after a song change too", () => {
    show(Array.from({ length: 501 }, (_, i) => `s${i}`));
    expect(rows().length).toBeLessThan(60);
    expect(rows()[0]).toHaveTextContent(/Song s1/);
    act(() => usePlayerStore.getState().jumpToQueueIndex(1));
    expect(rows().length).toBeLessThan(60);
    expect(rows()[0]).toHaveTextContent(/Song s2/);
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
      show(ids);
      const lifted = row("b");
      lifted.focus();
      keys(lifted, ...names);
      expect(queueIds()).toEqual(order);
    });

    it("says what it did, keeps the focus on the moved song and lets go of it after the drop", () => {
      show(ids);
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
