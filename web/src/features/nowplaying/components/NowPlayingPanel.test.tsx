import { fireEvent, screen, within } from "@testing-library/react";
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { usePlayerStore } from "@/features/player";
import { playingQueue, track } from "@/testing/player";
import { NowPlayingPanel } from "./NowPlayingPanel";
import { artistDetail, renderInShell, serveMusic } from "@/testing/nowPlaying";
import { useSidePanelStore } from "@/design";

const panel = () => screen.getByRole("complementary", { name: "Now Playing View" });

beforeEach(() => {
  act(() => useSidePanelStore.getState().toggleNowPlayingPanel());
});

describe("NowPlayingPanel", () => {
  it("without a track says so, and More options opens nothing", () => {
    serveMusic();
    renderInShell(<NowPlayingPanel />);
    expect(within(panel()).getByText("Nothing is playing")).toBeInTheDocument();
    expect(within(panel()).getByRole("heading", { name: "Now Playing View" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "More options" }));
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it.each([
    ["the context's label", { type: "playlist", id: "p1", label: "Road Trip" }, "Album One", ["Playing from playlist", "Road Trip"]],
    ["the album title", { type: "unknown", id: null, label: null }, "Album One", ["Now playing", "Album One"]],
    ["the panel's name", { type: "unknown", id: null, label: null }, null, ["Now playing", "Now Playing View"]],
  ] as const)("the title falls back to %s", (_, context, albumTitle, [eyebrow, title]) => {
    serveMusic({ artists: {} });
    playingQueue([{ uid: "u1", track: { ...track("a"), albumTitle }, addedByUserId: null, source: "context" }], 0, { context: { ...context } });
    renderInShell(<NowPlayingPanel />);
    expect(within(panel()).getByText(eyebrow)).toBeInTheDocument();
    expect(within(panel()).getByRole("heading", { level: 2 })).toHaveTextContent(title);
  });

  it("links the title and artists by bare id and shows the artist's card", async () => {
    serveMusic({ artists: { "tarvello:artist:ar1": artistDetail("ar1", { name: "Aurora Vale", monthlyListeners: 1234567 }) } });
    playingQueue(
      [{ uid: "u1", track: { ...track("x"), id: "tarvello:track:x", artists: [{ id: "tarvello:artist:ar1", name: "Aurora Vale" }, { id: "ar2", name: "Second" }] }, addedByUserId: null, source: "context" }],
      0,
    );
    renderInShell(<NowPlayingPanel />);
    expect(screen.getByRole("link", { name: "Song x" })).toHaveAttribute("href", "/track/x");
    expect(screen.getByRole("link", { name: "Second" })).toHaveAttribute("href", "/artist/ar2");
    const card = await screen.findByRole("region", { name: "About the artist" });
    expect(card).toHaveTextContent("1,234,567 monthly listeners");
    expect(within(card).getByRole("link", { name: "Aurora Vale" })).toHaveAttribute("href", "/artist/ar1");
    expect(card.querySelector("img")?.getAttribute("src")).toContain("ar1-500x500.jpg");
  });

  it("shows the application's icon for the service's placeholder picture, and 'Artist' without listeners", async () => {
    serveMusic({ artists: { "artist-a": artistDetail("artist-a", { imageUrl: "https://img.example/artist-default-film.png" }) } });
    playingQueue(["a"], 0);
    renderInShell(<NowPlayingPanel />);
    const card = await screen.findByRole("region", { name: "About the artist" });
    expect(card.querySelector("img")?.getAttribute("src")).toContain("tarvello-icon.png");
    expect(within(card).getByText("Artist")).toBeInTheDocument();
  });

  it("shows the next item, and Open Queue swaps this panel for the queue", () => {
    serveMusic();
    playingQueue(["a", "b"], 0);
    renderInShell(<NowPlayingPanel />);
    const next = screen.getByRole("region", { name: "Next in queue" });
    expect(next).toHaveTextContent("Song b");
    fireEvent.click(within(next).getByRole("button", { name: "Open Queue" }));
    expect(useSidePanelStore.getState()).toMatchObject({ nowPlayingPanelOpen: false, queuePanelOpen: true });
  });

  it("has no next card at the end of the queue", () => {
    serveMusic();
    playingQueue(["a", "b"], 1);
    renderInShell(<NowPlayingPanel />);
    expect(screen.queryByRole("region", { name: "Next in queue" })).not.toBeInTheDocument();
    expect(usePlayerStore.getState().nowPlaying?.id).toBe("b");
  });

  it("More options opens the track menu, and the action bar sits under the title", () => {
    serveMusic();
    playingQueue(["a", "b"], 0);
    renderInShell(<NowPlayingPanel />);
    expect(within(panel()).getByRole("button", { name: "Save to Liked Songs" })).toBeInTheDocument();
    fireEvent.click(within(panel()).getByRole("button", { name: "More options" }));
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Play now",
      "Add to playlist",
      "Add to queue",
      "Go to artist",
      "Go to album",
      "Copy link to song",
    ]);
  });
});
