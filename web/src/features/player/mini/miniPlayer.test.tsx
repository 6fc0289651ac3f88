import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { MonitorInfo, WindowPosition, WindowSize } from "@/host";
import { createFakeBridge } from "@/testing/bridge";
import { useMiniPlayer } from "../miniPlayerState";
import { usePlayerStore } from "../playerStore";
import { enterMiniPlayer, exitMiniPlayer, miniWindowPosition, restoreWindowAfterReload, toggleMiniPlayer, type MiniWindowApi } from "./miniPlayerWindow";
import { miniWindowKey } from "../miniPlayerState";
import { useUIStore } from "@/features/notify";
import { setTrackLikeState } from "../bar/trackLike";
import { likeFailedMessage, MiniPlayerView } from "./MiniPlayerView";

const monitor = (area: { x: number; y: number; width: number; height: number }, scaleFactor = 1): MonitorInfo => ({
  name: "screen",
  position: { x: 0, y: 0 },
  size: { width: 9999, height: 9999 },
  workArea: { position: { x: area.x, y: area.y }, size: { width: area.width, height: area.height } },
  scaleFactor,
});

/**
 * A window as a window manager keeps it: unmaximising and leaving full screen land a few
 * reads later, as under X11. `log` lists every change the switch asked for.
 */
function fakeWindow(start: { size: WindowSize; position: WindowPosition; maximized?: boolean; fullscreen?: boolean }) {
  const state = { maximized: false, fullscreen: false, ...start, alwaysOnTop: false, resizable: true, minSize: null as WindowSize | null };
  const lagging = { maximized: 0, fullscreen: 0 };
  const log: string[] = [];
  const act = (entry: string, change: () => void) => async () => {
    log.push(entry);
    change();
  };
  const api: MiniWindowApi = {
    outerSize: async () => state.size,
    outerPosition: async () => state.position,
    isMaximized: async () => (lagging.maximized-- > 0 ? true : state.maximized),
    isFullscreen: async () => (lagging.fullscreen-- > 0 ? true : state.fullscreen),
    setFullscreen: async (value) => {
      log.push(`fullscreen ${value}`);
      state.fullscreen = value;
      if (!value) lagging.fullscreen = 2;
    },
    maximize: act("maximize", () => (state.maximized = true)),
    unmaximize: async () => {
      log.push("unmaximize");
      state.maximized = false;
      lagging.maximized = 2;
    },
    setMinSize: async (size) => {
      log.push(`min ${size?.width}x${size?.height}`);
      state.minSize = size;
    },
    setSize: async (size) => {
      // A resize while the window manager still holds the window maximised is lost.
      log.push(lagging.maximized > 0 || lagging.fullscreen > 0 ? "size lost" : `size ${size.width}x${size.height}`);
      state.size = size;
    },
    setResizable: async (value) => void (state.resizable = value),
    setAlwaysOnTop: async (value) => void (state.alwaysOnTop = value),
    currentMonitor: async () => monitor({ x: 0, y: 0, width: 1920, height: 1040 }),
    setPosition: async (position) => {
      log.push(`at ${position.x},${position.y}`);
      state.position = position;
    },
    center: act("center", () => undefined),
    focus: act("focus", () => undefined),
    pause: async () => undefined,
  };
  return { api, state, log };
}

beforeEach(() => {
  useMiniPlayer.setState({ active: false, busy: false });
  localStorage.removeItem(miniWindowKey);
});

describe("a page loaded again while the mini player showed", () => {
  // The host has already made the small window resizable and no longer kept above; the new
  // page starts in the full layout and finds in storage what the page before remembered.
  const smallWindow = () => fakeWindow({ size: { width: 420, height: 168 }, position: { x: 1476, y: 848 } });

  it.each([
    { name: "a maximised window", before: { size: { width: 1500, height: 900 }, position: { x: 10, y: 20 }, maximized: true }, log: ["min 940x600", "size 1500x900", "at 10,20", "maximize"] },
    { name: "a normal window", before: { size: { width: 1100, height: 700 }, position: { x: 40, y: 50 } }, log: ["min 940x600", "size 1100x700", "at 40,50"] },
  ])("gives $name back its size and state", async ({ before, log }) => {
    const old = fakeWindow(before);
    await enterMiniPlayer(old.api);
    // The page ends here: what it held in memory is gone, its storage is not.
    useMiniPlayer.setState({ active: false, busy: false });
    const win = smallWindow();
    await restoreWindowAfterReload(win.api);
    expect(win.log).toEqual(log);
    expect(win.state).toMatchObject({ alwaysOnTop: false, resizable: true });
    expect(localStorage.getItem(miniWindowKey)).toBeNull();
  });

  it.each([
    { name: "nothing was stored (the mini player was left before)", stored: null },
    { name: "what was stored is not a window", stored: JSON.stringify({ size: { width: "wide" } }) },
    { name: "what was stored is not JSON", stored: "{" },
  ])("changes nothing when $name", async ({ stored }) => {
    if (stored !== null) localStorage.setItem(miniWindowKey, stored);
    const win = smallWindow();
    await restoreWindowAfterReload(win.api);
    expect(win.log).toEqual([]);
    expect(localStorage.getItem(miniWindowKey)).toBeNull();
  });

  it("leaving the mini player forgets the stored window", async () => {
    const win = fakeWindow({ size: { width: 1100, height: 700 }, position: { x: 40, y: 50 } });
    await enterMiniPlayer(win.api);
    expect(localStorage.getItem(miniWindowKey)).not.toBeNull();
    await exitMiniPlayer(win.api);
    expect(localStorage.getItem(miniWindowKey)).toBeNull();
  });
});

describe("mini player window", () => {
  it("leaves a maximised window only once it is no longer maximised, and gives it back maximised", async () => {
    const win = fakeWindow({ size: { width: 1500, height: 900 }, position: { x: 10, y: 20 }, maximized: true });
    await enterMiniPlayer(win.api);
    expect(useMiniPlayer.getState()).toEqual({ active: true, busy: false });
    expect(win.log).toEqual(["unmaximize", "min 320x132", "size 420x168", "at 1476,848"]);
    expect(win.state).toMatchObject({ alwaysOnTop: true, resizable: false });

    win.log.length = 0;
    await exitMiniPlayer(win.api);
    expect(useMiniPlayer.getState()).toEqual({ active: false, busy: false });
    expect(win.log).toEqual(["min 940x600", "size 1500x900", "at 10,20", "maximize", "focus"]);
    expect(win.state).toMatchObject({ alwaysOnTop: false, resizable: true, maximized: true });
  });

  it("asks for the maximised window again when the window manager dropped the first request", async () => {
    const win = fakeWindow({ size: { width: 1500, height: 900 }, position: { x: 10, y: 20 }, maximized: true });
    await enterMiniPlayer(win.api);
    let dropped = false;
    const maximize = win.api.maximize;
    win.api.maximize = async () => {
      if (dropped) return maximize();
      dropped = true;
      win.log.push("maximize dropped");
    };
    win.log.length = 0;
    await exitMiniPlayer(win.api);
    expect(win.log).toEqual(["min 940x600", "size 1500x900", "at 10,20", "maximize dropped", "maximize", "focus"]);
    expect(win.state).toMatchObject({ maximized: true });
  });

  it("falls back to 1280 × 820, centred, when nothing was remembered", async () => {
    const win = fakeWindow({ size: { width: 420, height: 168 }, position: { x: 0, y: 0 } });
    useMiniPlayer.setState({ active: true });
    await exitMiniPlayer(win.api);
    expect(win.log).toEqual(["min 940x600", "size 1280x820", "center", "focus"]);
  });

  it("ignores a second switch while the first runs", async () => {
    const win = fakeWindow({ size: { width: 1200, height: 800 }, position: { x: 0, y: 0 } });
    const outerSize = vi.spyOn(win.api, "outerSize");
    await Promise.all([enterMiniPlayer(win.api), enterMiniPlayer(win.api), toggleMiniPlayer(win.api)]);
    expect(outerSize).toHaveBeenCalledTimes(1);
    expect(useMiniPlayer.getState().active).toBe(true);
  });

  it("keeps active after a refused step, so the view can still leave", async () => {
    const win = fakeWindow({ size: { width: 1200, height: 800 }, position: { x: 0, y: 0 } });
    win.api.setSize = async () => {
      throw new Error("refused");
    };
    await enterMiniPlayer(win.api);
    expect(useMiniPlayer.getState()).toEqual({ active: true, busy: false });
  });

  it.each([
    // GTK reports logical pixels: a 2× screen of 2880 × 1800 physical pixels is 1440 × 900.
    [monitor({ x: 0, y: 0, width: 1440, height: 900 }, 2), { x: 996, y: 708 }],
    [monitor({ x: 0, y: 0, width: 1920, height: 1120 }, 1.5), { x: 1476, y: 928 }],
    // A second screen to the right, with a panel along its top.
    [monitor({ x: 1920, y: 32, width: 1280, height: 992 }), { x: 2756, y: 832 }],
    // No work area reported: the whole screen.
    [{ ...monitor({ x: 0, y: 0, width: 0, height: 0 }), size: { width: 1280, height: 720 } }, { x: 836, y: 528 }],
  ])("places the mini window in the work area's corner (%#)", (screenInfo, position) => {
    expect(miniWindowPosition(screenInfo)).toEqual(position);
  });
});

describe("mini player view", () => {
  beforeEach(() => createFakeBridge({}));

  it.each([
    { outcome: "failed", error: likeFailedMessage },
    // The press came while the like was busy: nothing failed.
    { outcome: "ignored", error: null },
    { outcome: "changed", error: null },
  ] as const)("a like that came to $outcome shows $error", async ({ outcome, error }) => {
    const showError = vi.fn();
    useUIStore.setState({ showError } as never);
    setTrackLikeState(({ children }) => children({ isLiked: false, busy: false, toggle: async () => outcome }));
    usePlayerStore.setState({ nowPlaying: { id: "t1", title: "Song", artists: [], albumId: null, albumTitle: null, artworkUrl: null, durationMs: 1000, isExplicit: false } } as never);
    render(<MiniPlayerView />);
    fireEvent.click(screen.getByRole("button", { name: "Add to Liked Songs" }));
    await Promise.resolve();
    await Promise.resolve();
    if (error === null) expect(showError).not.toHaveBeenCalled();
    else expect(showError).toHaveBeenCalledWith(error);
    usePlayerStore.setState({ nowPlaying: null } as never);
    // Back to the stand-in the player has before the app hands over the likes.
    setTrackLikeState(({ children }) => children({ isLiked: false, busy: true, toggle: async () => "ignored" }));
  });

  it("says nothing is playing and disables the seek input", () => {
    render(<MiniPlayerView />);
    expect(screen.getByText("Nothing playing")).toBeInTheDocument();
    expect(screen.getByText("Pick something in the full app")).toBeInTheDocument();
    expect(screen.getByRole("slider", { name: "Seek" })).toBeDisabled();
  });

  it("steps the volume by the wheel, 0.93 → 0.98 → 1.03, which the player keeps as 1", () => {
    usePlayerStore.setState({ volume: 0.93, isMuted: false });
    const setVolume = vi.spyOn(usePlayerStore.getState(), "setVolume");
    render(<MiniPlayerView />);
    fireEvent.wheel(screen.getByTestId("mini-volume"), { deltaY: -100 });
    fireEvent.wheel(screen.getByTestId("mini-volume"), { deltaY: -100 });
    expect(setVolume.mock.calls).toEqual([[0.98], [1.03]]);
    expect(usePlayerStore.getState().volume).toBe(1);
  });
});
