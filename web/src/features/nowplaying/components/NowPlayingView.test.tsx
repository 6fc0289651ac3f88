import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { act } from "react";
import { createStore, useStore } from "zustand";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { useUIStore } from "@/features/notify";
import { setConnectClient, usePlayerStore, type ConnectDevice, type ConnectState } from "@/features/player";
import { playingQueue } from "@/testing/player";
import { NowPlayingView } from "./NowPlayingView";
import { artistDetail, renderInShell, serveMusic, type MusicService } from "@/testing/nowPlaying";
import { Modal, useSidePanelStore } from "@/design";
import { resolveArtworkUrl } from "@/api";

const view = () => screen.getByRole("dialog", { name: "Now playing" });
const key = (name: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.activeElement ?? document.body, { key: name, ...init });
const hidden = new Set<string>();

// A dialog of the shell, outside the view (as the shortcuts dialog is), opened by the test.
const overlay = createStore<{ open: boolean }>()(() => ({ open: false }));
const setOverlayOpen = (open: boolean) => overlay.setState({ open });

function Overlay() {
  const open = useStore(overlay, (s) => s.open);
  return (
    <Modal isOpen={open} onClose={() => setOverlayOpen(false)} title="Keyboard shortcuts">
      <button type="button">Inside the dialog</button>
    </Modal>
  );
}

function openView(music: MusicService = {}, { artworkUrl = null }: { artworkUrl?: string | null } = {}) {
  const service = serveMusic(music);
  const [first] = playingQueue(["a", "b"], 0);
  if (artworkUrl) {
    const withArtwork = { ...first!.track, artworkUrl };
    usePlayerStore.setState((state) => ({ nowPlaying: withArtwork, queue: state.queue.map((item, i) => (i === 0 ? { ...item, track: withArtwork } : item)) }));
  }
  setOverlayOpen(false);
  renderInShell(
    <>
      <button type="button">Outside</button>
      <NowPlayingView />
      <Overlay />
    </>,
  );
  screen.getByRole("button", { name: "Outside" }).focus();
  act(() => usePlayerStore.setState({ isFullScreen: true }));
  return service;
}

beforeEach(() => {
  hidden.clear();
  // jsdom lays nothing out: every element has a box unless the test hides it by name.
  vi.spyOn(HTMLElement.prototype, "getClientRects").mockImplementation(function (this: HTMLElement) {
    const rects = hidden.has(this.getAttribute("aria-label") ?? "") ? [] : [new DOMRect(0, 0, 10, 10)];
    return rects as unknown as DOMRectList;
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  setConnectClient(null);
});

describe("opening and closing", () => {
  it("is a modal dialog that holds the body still and takes the focus, then gives it back", async () => {
    openView();
    expect(view()).toHaveAttribute("aria-modal", "true");
    expect(view()).toHaveFocus();
    expect(document.body.style.overflow).toBe("hidden");
    act(() => void usePlayerStore.getState().toggleFullScreen());
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Now playing" })).not.toBeInTheDocument());
    expect(document.body.style.overflow).toBe("");
    expect(screen.getByRole("button", { name: "Outside" })).toHaveFocus();
  });

  it("Escape closes the queue panel first, then the view", async () => {
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "Queue" }));
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(true);
    key("Escape");
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(false);
    expect(usePlayerStore.getState().isFullScreen).toBe(true);
    key("Escape");
    await waitFor(() => expect(usePlayerStore.getState().isFullScreen).toBe(false));
  });

  it("with a song of the queue panel lifted, Escape puts the song back and keeps the panel", () => {
    openView();
    act(() => void playingQueue(["a", "b", "c", "d"], 0));
    act(() => useSidePanelStore.getState().openQueuePanel());
    within(view()).getByRole("row", { name: "Song b" }).focus();
    for (const name of [" ", "ArrowDown", "Escape"]) key(name);
    expect(usePlayerStore.getState().queue.map((item) => item.track.id)).toEqual(["a", "b", "c", "d"]);
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(true);
    key("Escape");
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(false);
  });

  it("closing the view closes the queue panel", async () => {
    openView();
    act(() => useSidePanelStore.getState().openQueuePanel());
    fireEvent.click(within(view()).getByRole("button", { name: "Exit full screen" }));
    await waitFor(() => expect(usePlayerStore.getState().isFullScreen).toBe(false));
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(false);
  });

  it("while More options is open, Escape belongs to the menu", async () => {
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "More options" }));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Add to queue",
      "View artist",
      "Equalizer & sound",
      "Copy song link",
      "Exit full screen",
    ]);
    key("Escape");
    await waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
    expect(usePlayerStore.getState().isFullScreen).toBe(true);
  });

  // Menus and dialogs drawn outside the view, over it: each takes its own Escape, and the view
  // and its queue stay as they were.
  it.each([
    {
      layer: "a queue row's menu",
      open: () => {
        const row = within(screen.getByRole("region", { name: "Next in queue" })).getByText("Song b");
        fireEvent.contextMenu(row, { clientX: 10, clientY: 10 });
        return () => screen.queryByRole("menu");
      },
    },
    {
      layer: "a dialog opened over the view",
      open: () => {
        act(() => setOverlayOpen(true));
        return () => screen.queryByRole("dialog", { name: "Keyboard shortcuts" });
      },
    },
  ])("Escape in $layer closes only that", async ({ open }) => {
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "Queue" }));
    const layer = open();
    await waitFor(() => expect(layer()).toBeInTheDocument());
    key("Escape");
    await waitFor(() => expect(layer()).not.toBeInTheDocument());
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(true);
    expect(usePlayerStore.getState().isFullScreen).toBe(true);
  });
});

describe("Tab", () => {
  it("wraps from the last control to the first and back, skipping hidden ones", () => {
    hidden.add("Close player");
    openView();
    const focusable = [...view().querySelectorAll<HTMLElement>("button:not([disabled]), a[href], input:not([disabled]), [tabindex='0']")].filter(
      (element) => !hidden.has(element.getAttribute("aria-label") ?? ""),
    );
    const first = focusable[0]!;
    const last = focusable.at(-1)!;
    expect(first).toHaveAccessibleName("Lyrics");
    key("Tab", { shiftKey: true });
    expect(last).toHaveFocus();
    key("Tab");
    expect(first).toHaveFocus();
    key("Tab", { shiftKey: true });
    expect(last).toHaveFocus();
  });
});

describe("content", () => {
  it("shows the lyrics card until a track without lyrics answers; the stage then still says so", async () => {
    openView();
    expect(within(view()).getByRole("region", { name: "Lyrics preview" })).toBeInTheDocument();
    await waitFor(() => expect(within(view()).queryByRole("region", { name: "Lyrics preview" })).not.toBeInTheDocument());
    fireEvent.click(within(view()).getByRole("button", { name: "Lyrics" }));
    expect(await within(view()).findByText("Lyrics unavailable")).toBeInTheDocument();
    expect(within(view()).getByRole("button", { name: "Lyrics" })).toHaveAttribute("aria-pressed", "true");
  });

  const cover = "https://img.example/cover-a.png";
  it.each([
    ["keeps the track's artwork when the artist has no picture", null, cover],
    ["keeps the track's artwork when the artist's picture is the service's stand-in", "https://img.example/artist-default-film.png", cover],
    ["shows the artist's own picture", "https://img.example/artist-a.png", "https://img.example/artist-a.png"],
  ])("Show artist image %s", async (_name, artistImage, shown) => {
    // The stage shows a picture once it has decoded, which jsdom never does by itself.
    Object.defineProperty(HTMLImageElement.prototype, "decode", { configurable: true, value: () => Promise.resolve() });
    onTestFinished(() => {
      Reflect.deleteProperty(HTMLImageElement.prototype, "decode");
    });
    const service = openView({ artists: { "artist-a": artistDetail("artist-a", { imageUrl: artistImage }) } }, { artworkUrl: cover });
    const stage = within(view()).getByTestId("stage");
    await waitFor(() => expect(stage.querySelector("img")?.getAttribute("src")).toBe(resolveArtworkUrl(cover, 1000)));
    fireEvent.click(within(view()).getByRole("button", { name: "Show artist image" }));
    await waitFor(() => expect(serviceAsked(service, "/api/v1/artists/artist-a")).toBe(true));
    await waitFor(() => expect(stage.querySelector("img")?.getAttribute("src")).toBe(resolveArtworkUrl(shown, 1000)));
    expect(within(view()).queryByTestId("stage-placeholder")).not.toBeInTheDocument();
    expect(within(view()).getByRole("button", { name: "Show artist image" })).toHaveAttribute("aria-pressed", "true");
  });

  it("Show artist image shows the artist mode's placeholder when neither the artist nor the track has a picture", async () => {
    const service = openView({ artists: { "artist-a": artistDetail("artist-a", { imageUrl: null }) } });
    fireEvent.click(within(view()).getByRole("button", { name: "Show artist image" }));
    await waitFor(() => expect(serviceAsked(service, "/api/v1/artists/artist-a")).toBe(true));
    expect(within(view()).getByTestId("stage-placeholder")).toBeInTheDocument();
    expect(within(view()).getByRole("button", { name: "Show artist image" })).toHaveAttribute("aria-pressed", "true");
  });

  it("while another device plays it reads Listening on and has no Up next", () => {
    const device: ConnectDevice = {
      id: "phone",
      name: "Kitchen Phone",
      type: "mobile",
      platform: null,
      isOnline: true,
      isActive: true,
      supportsVolume: true,
      lastSeenAt: "2026-01-01T00:00:00Z",
      state: {
        track: { id: "r1", title: "Remote Song", artists: [], artworkUrl: null, durationMs: 1000 },
        isPlaying: true,
        positionMs: 0,
        durationMs: 1000,
        volume: 1,
        shuffle: "off",
        repeat: "off",
        queue: [],
        contextLabel: null,
        reportedAtMs: Date.now(),
      },
    };
    const store = createStore<ConnectState>()(() => ({ phase: "open", userId: "u", deviceId: "this", devices: [device], clockOffsetMs: 0 }));
    setConnectClient({ store, command: () => undefined });
    openView();
    expect(within(view()).getByText("Listening on")).toBeInTheDocument();
    expect(within(view()).getByRole("heading", { name: "Kitchen Phone" })).toBeInTheDocument();
    expect(within(view()).getByRole("heading", { name: "Remote Song" })).toBeInTheDocument();
    expect(within(view()).queryByRole("button", { name: /^Up next/ })).not.toBeInTheDocument();
  });

  it("Up next opens the queue", () => {
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "Up next: Song b. Open queue" }));
    expect(useSidePanelStore.getState().queuePanelOpen).toBe(true);
  });

  it("without a share sheet, Share copies the link and says Link copied", async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal("navigator", { ...navigator, share: undefined, clipboard: { writeText } });
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "Share" }));
    await waitFor(() => expect(useUIStore.getState().toast).toMatchObject({ message: "Link copied", variant: "success" }));
    expect(writeText).toHaveBeenCalledWith(expect.stringMatching(/\/track\/a$/));
  });

  it("with a share sheet, Share hands it the title and the link", async () => {
    const share = vi.fn(async () => undefined);
    vi.stubGlobal("navigator", { ...navigator, share });
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "Share" }));
    await waitFor(() => expect(share).toHaveBeenCalledWith({ title: "Song a · Artist a", url: expect.stringMatching(/\/track\/a$/) }));
    expect(useUIStore.getState().toast).toBeNull();
  });

  it("Equalizer & sound opens the sound panel in a dialog, whose Escape closes only it", async () => {
    openView();
    fireEvent.click(within(view()).getByRole("button", { name: "More options" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Equalizer & sound" }));
    const dialog = await screen.findByRole("dialog", { name: "Equalizer & sound" });
    expect(within(dialog).getByRole("switch", { name: "Equalizer and effects" })).toBeInTheDocument();
    key("Escape");
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Equalizer & sound" })).not.toBeInTheDocument());
    expect(usePlayerStore.getState().isFullScreen).toBe(true);
  });
});

function serviceAsked(service: { requests: { path: string }[] }, path: string): boolean {
  return service.requests.some((request) => request.path === path);
}
