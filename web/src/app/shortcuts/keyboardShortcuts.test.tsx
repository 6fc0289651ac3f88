import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLibraryStore, useLikesStore } from "@/features/library";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { createFakeBridge, type FakeBridge, type FakeCommandHandler } from "@/testing/bridge";
import { jsonResponse } from "@/testing/fetch";
import { playingQueue, player, resetPlayer } from "@/testing/player";
import {
  installKeyboardShortcuts,
  installMenuKeyTarget,
  isLeftToPage,
  knownWindowFullscreen,
  runShortcut,
  seekTarget,
  shortcutForKeyEvent,
  toggleLikeNowPlaying,
  useShortcutsDialogStore,
  volumeTarget,
  type ShortcutKeyEvent,
} from "./keyboardShortcuts";
import { ShortcutsDialog } from "./ShortcutsDialog";

const key = (k: string, mods: Partial<ShortcutKeyEvent> = {}): ShortcutKeyEvent => ({
  key: k,
  code: "",
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe("key events to actions", () => {
  it.each([
    [key(" "), "toggle"],
    [key("F11"), "fullscreen"],
    [key("Escape"), "escape"],
    [key("M"), "mute"],
    [key("/", { ctrlKey: true }), "help"],
    [key("?", { shiftKey: true }), "help"],
    [key("?", { ctrlKey: true, shiftKey: true }), "help"],
    [key("+", { ctrlKey: true, shiftKey: true }), "windowBigger"],
    [key("=", { ctrlKey: true }), "windowBigger"],
    [key("-", { ctrlKey: true }), "windowSmaller"],
    [key("-", { ctrlKey: true, shiftKey: true }), null],
    [key("ArrowRight", { ctrlKey: true }), "next"],
    [key("ArrowLeft", { ctrlKey: true }), "previous"],
    [key("ArrowUp", { ctrlKey: true }), "volumeUp"],
    [key("ArrowDown", { ctrlKey: true }), "volumeDown"],
    [key("S", { ctrlKey: true }), "shuffle"],
    [key("r", { ctrlKey: true }), "repeat"],
    [key("k", { ctrlKey: true }), "search"],
    [key("l", { ctrlKey: true }), "search"],
    [key("f", { ctrlKey: true }), "filter"],
    [key(",", { ctrlKey: true }), "preferences"],
    [key("ArrowDown", { ctrlKey: true, shiftKey: true }), "mute"],
    [key("M", { ctrlKey: true, shiftKey: true }), "miniPlayer"],
    [key("ArrowRight", { shiftKey: true }), "seekForward"],
    [key("ArrowLeft", { shiftKey: true }), "seekBack"],
    [key("ArrowLeft", { altKey: true }), "back"],
    [key("ArrowRight", { altKey: true }), "forward"],
    [key("!", { altKey: true, shiftKey: true, code: "Digit1" }), "playlists"],
    [key("&", { altKey: true, shiftKey: true, code: "Digit1" }), "playlists"],
    [key("@", { altKey: true, shiftKey: true, code: "Digit2" }), null],
    [key(")", { altKey: true, shiftKey: true, code: "Digit0" }), "library"],
    [key("B", { altKey: true, shiftKey: true, code: "KeyB" }), "like"],
    [key("H", { altKey: true, shiftKey: true, code: "KeyH" }), "home"],
    [key("x", { altKey: true, shiftKey: true, code: "KeyX" }), null],
    [key("constructor", { altKey: true, shiftKey: true }), null],
    [key(" ", { metaKey: true }), null],
    [key("k", { ctrlKey: true, metaKey: true }), null],
    [key("k", { ctrlKey: true, altKey: true }), null],
    [key("a"), null],
  ] as const)("%o → %s", (event, action) => {
    expect(shortcutForKeyEvent(event)).toBe(action);
  });
});

describe("focus rules", () => {
  let bridge: FakeBridge;
  const commands: Record<string, FakeCommandHandler> = {
    "plugin:window|is_fullscreen": () => false,
    "plugin:window|is_maximized": () => false,
    "plugin:window|maximize": () => null,
  };

  beforeEach(() => {
    resetPlayer();
    bridge = createFakeBridge(commands);
    document.body.innerHTML = `
      <button id="button">Play</button>
      <input id="search" type="search" />
      <input id="range" type="range" />
      <div contenteditable="true" id="editable"></div>
      <div role="dialog" aria-modal="true"><input id="in-dialog" /></div>`;
  });

  afterEach(() => {
    document.body.innerHTML = "";
  });

  const el = (id: string) => document.getElementById(id);

  it.each([
    { name: "Space on a button", action: "toggle", focus: "button", left: true },
    { name: "Space on a range input", action: "toggle", focus: "range", left: true },
    { name: "m in the search box", action: "mute", focus: "search", left: true },
    { name: "m in a content-editable element", action: "mute", focus: "editable", left: true },
    { name: "F11 in the search box", action: "fullscreen", focus: "search", left: false },
    { name: "Ctrl + + in the search box", action: "windowBigger", focus: "search", left: false },
    { name: "F11 in a dialog", action: "fullscreen", focus: "in-dialog", left: false },
    { name: "Ctrl + + in a dialog", action: "windowBigger", focus: "in-dialog", left: false },
    { name: "Home while a modal is open anywhere", action: "home", focus: "button", left: true },
    { name: "Escape without any full screen", action: "escape", focus: null, left: true },
  ] as const)("$name", ({ action, focus, left }) => {
    expect(isLeftToPage(action, focus ? el(focus) : document.body)).toBe(left);
  });

  it("lets Escape through only with the window in full screen, and never repeats a held Space", async () => {
    document.body.innerHTML = "";
    playingQueue(["a"], 0);
    const navigate = vi.fn();
    const remove = installKeyboardShortcuts(navigate);
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.cmd === "plugin:window|is_fullscreen")).toBe(true));

    const escape = new KeyboardEvent("keydown", { key: "Escape", cancelable: true });
    window.dispatchEvent(escape);
    expect(escape.defaultPrevented).toBe(false);

    window.dispatchEvent(new KeyboardEvent("keydown", { key: " ", cancelable: true }));
    expect(player().isPlaying).toBe(false);
    const held = new KeyboardEvent("keydown", { key: " ", repeat: true, cancelable: true });
    window.dispatchEvent(held);
    expect(held.defaultPrevented).toBe(false);
    expect(player().isPlaying).toBe(false);

    const composing = new KeyboardEvent("keydown", { key: "h", altKey: true, shiftKey: true, isComposing: true });
    window.dispatchEvent(composing);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "H", code: "KeyH", altKey: true, shiftKey: true }));
    expect(navigate.mock.calls).toEqual([["/home"]]);

    remove();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "H", code: "KeyH", altKey: true, shiftKey: true }));
    expect(navigate).toHaveBeenCalledTimes(1);
  });
});

describe("the menu key", () => {
  // The web view sends a menu asked for from the keyboard to the element under a corner of the
  // focused one: here the list item around a rounded link.
  it.each([
    { name: "the Menu key", down: { key: "ContextMenu" }, handed: true },
    { name: "Shift+F10", down: { key: "F10", shiftKey: true }, handed: true },
    { name: "a right click", down: null, handed: false },
  ])("$name: the focused link's own menu opens: $handed", ({ down, handed }) => {
    const opened: string[] = [];
    render(
      <ul>
        <li data-testid="item" onContextMenu={() => opened.push("item")}>
          <a href="/playlist/p1" onContextMenu={() => opened.push("link")}>
            Night Drive
          </a>
        </li>
      </ul>,
    );
    const remove = installMenuKeyTarget();
    try {
      screen.getByRole("link").focus();
      if (down) window.dispatchEvent(new KeyboardEvent("keydown", { ...down, bubbles: true }));
      screen.getByTestId("item").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
      if (down) window.dispatchEvent(new KeyboardEvent("keyup", { key: down.key, bubbles: true }));
      expect(opened).toEqual(handed ? ["link", "item"] : ["item"]);
    } finally {
      remove();
    }
  });
});

describe("seek and volume arithmetic", () => {
  it.each([
    { progress: 10_000, duration: 200_000, direction: 1, target: 15_000 },
    { progress: 198_000, duration: 200_000, direction: 1, target: 200_000 },
    { progress: 3_000, duration: 200_000, direction: -1, target: 0 },
    { progress: 1234.6, duration: 200_000, direction: 1, target: 6235 },
    { progress: 0, duration: 0, direction: 1, target: null },
  ] as const)("seek from $progress of $duration by $direction → $target", ({ progress, duration, direction, target }) => {
    expect(seekTarget(progress, duration, direction)).toBe(target);
  });

  it.each([
    { volume: 0.95, muted: false, direction: 1, asked: 1.1, stored: 1, mutedAfter: false },
    { volume: 0.6, muted: true, direction: 1, asked: 0.1, stored: 0.1, mutedAfter: false },
    { volume: 0.05, muted: false, direction: -1, asked: 0, stored: 0, mutedAfter: true },
    { volume: 0.3, muted: false, direction: -1, asked: 0.2, stored: 0.2, mutedAfter: false },
  ] as const)("volume $volume (muted $muted) by $direction asks $asked", ({ volume, muted, direction, asked, stored, mutedAfter }) => {
    expect(volumeTarget(volume, muted, direction)).toBe(asked);
    resetPlayer();
    usePlayerStore.setState({ volume, isMuted: muted });
    runShortcut(direction === 1 ? "volumeUp" : "volumeDown", vi.fn());
    expect(player().volume).toBe(stored);
    expect(player().isMuted).toBe(mutedAfter);
  });

  it("seeks the loaded song and does nothing without one", () => {
    resetPlayer();
    runShortcut("seekForward", vi.fn());
    expect(player().progress).toBe(0);
    playingQueue(["a"], 0, { progress: 198_000 });
    runShortcut("seekForward", vi.fn());
    expect(player().progress).toBe(200_000);
  });
});

describe("play / pause", () => {
  afterEach(() => resetPlayer());

  // On the loading screen of a start nothing is loaded yet; the player keeps the ask for the
  // song it restores, so the key must reach it (it does nothing once the player runs).
  it.each([
    { name: "with a song loaded", loaded: true },
    { name: "with nothing loaded yet", loaded: false },
  ])("Space asks the player to toggle $name", ({ loaded }) => {
    resetPlayer();
    if (loaded) playingQueue(["a"], 0);
    const togglePlayback = vi.fn();
    usePlayerStore.setState({ togglePlayback });
    runShortcut("toggle", vi.fn());
    expect(togglePlayback).toHaveBeenCalledOnce();
  });
});

describe("actions that change the library, the panels and the window", () => {
  beforeEach(() => resetPlayer());

  it("the library shortcuts set the filter and open the library; the sidebar one collapses and opens it", () => {
    const navigate = vi.fn();
    runShortcut("artists", navigate);
    expect(useLibraryStore.getState().filter).toBe("artists");
    expect(navigate).toHaveBeenCalledWith("/library");
    const collapsed = useLibraryStore.getState().isCollapsed;
    runShortcut("librarySidebar", navigate);
    expect(useLibraryStore.getState().isCollapsed).toBe(!collapsed);
    runShortcut("librarySidebar", navigate);
    expect(useLibraryStore.getState().isCollapsed).toBe(collapsed);
  });

  it("search focuses the search box, or opens the search screen without one", () => {
    const navigate = vi.fn();
    runShortcut("search", navigate);
    expect(navigate).toHaveBeenCalledWith("/search");
    document.body.innerHTML = `<input type="search" value="abc" />`;
    runShortcut("search", navigate);
    expect(document.activeElement).toBe(document.querySelector("input"));
    expect(navigate).toHaveBeenCalledTimes(1);
    document.body.innerHTML = "";
  });

  it.each([
    { direction: "windowBigger", maximized: false, expected: "plugin:window|maximize" },
    { direction: "windowBigger", maximized: true, expected: null },
    { direction: "windowSmaller", maximized: true, expected: "plugin:window|unmaximize" },
    { direction: "windowSmaller", maximized: false, expected: "plugin:window|minimize" },
    { direction: "windowSmaller", maximized: "fails", expected: "plugin:window|minimize" },
  ] as const)("$direction with maximised $maximized → $expected", async ({ direction, maximized, expected }) => {
    const bridge = createFakeBridge({
      "plugin:window|is_maximized": () => {
        if (maximized === "fails") throw "no window";
        return maximized;
      },
      "plugin:window|maximize": () => null,
      "plugin:window|unmaximize": () => null,
      "plugin:window|minimize": () => null,
    });
    runShortcut(direction, vi.fn());
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.cmd === "plugin:window|is_maximized")).toBe(true));
    await act(() => Promise.resolve());
    await vi.waitFor(() => {
      const changes = bridge.calls.filter((c) => c.cmd !== "plugin:window|is_maximized").map((c) => c.cmd);
      expect(changes).toEqual(expected ? [expected] : []);
    });
  });

  it("full screen: F11 enters, Escape leaves and turns the full-screen view off", async () => {
    let fullscreen = false;
    const bridge = createFakeBridge({
      "plugin:window|is_fullscreen": () => fullscreen,
      window_set_fullscreen: (args) => {
        fullscreen = Boolean(args?.enter);
        return null;
      },
    });
    playingQueue(["a"], 0, { isFullScreen: true });
    runShortcut("fullscreen", vi.fn());
    await vi.waitFor(() => expect(knownWindowFullscreen).toBe(true));
    expect(isLeftToPage("escape", document.body)).toBe(false);
    runShortcut("escape", vi.fn());
    await vi.waitFor(() => expect(knownWindowFullscreen).toBe(false));
    expect(player().isFullScreen).toBe(false);
    expect(bridge.calls.filter((c) => c.cmd === "window_set_fullscreen").map((c) => c.args)).toEqual([{ enter: true }, { enter: false }]);
  });
});

it("counts an accepted full-screen request as full screen while the window still reports the old state", async () => {
  createFakeBridge({ "plugin:window|is_fullscreen": () => false, window_set_fullscreen: () => null });
  resetPlayer();
  runShortcut("fullscreen", vi.fn());
  await vi.waitFor(() => expect(knownWindowFullscreen).toBe(true));
  expect(isLeftToPage("escape", document.body)).toBe(false);
  runShortcut("escape", vi.fn());
  await vi.waitFor(() => expect(knownWindowFullscreen).toBe(false));
});

it("leaves full screen on an Escape pressed before the window answers whether it is in full screen", async () => {
  // The window answers its first question (before the request) and then no more.
  let asked = 0;
  createFakeBridge({
    "plugin:window|is_fullscreen": () => (asked++ === 0 ? false : new Promise(() => {})),
    window_set_fullscreen: () => null,
  });
  resetPlayer();
  runShortcut("fullscreen", vi.fn());
  await vi.waitFor(() => expect(knownWindowFullscreen).toBe(true));
  runShortcut("escape", vi.fn());
  await vi.waitFor(() => expect(knownWindowFullscreen).toBe(false));
});

describe("like the song playing", () => {
  beforeEach(() => {
    resetPlayer();
    useLikesStore.setState({ likes: new Map() });
    createFakeBridge({ auth_access_token: () => "token" });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    act(() => useUIStore.getState().dismissToast());
  });

  it.each([
    { name: "a liked answer", reply: () => jsonResponse({ isLiked: true }), flag: true, toast: { message: "Added to Liked Songs", variant: "success" } },
    { name: "a failure", reply: () => jsonResponse({ error: { code: "internal_error", message: "x" } }, 500), flag: false, toast: { message: "Could not update Liked Songs.", variant: "error" } },
    { name: "no connection", reply: () => Promise.reject(new TypeError("offline")), flag: false, toast: { message: "Could not update Liked Songs.", variant: "error" } },
  ])("$name", async ({ reply, flag, toast }) => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    vi.stubGlobal("fetch", vi.fn(async () => gate.then(reply)));
    playingQueue(["trk-1"], 0);
    useLikesStore.setState({ likes: new Map([["trk-1", false]]) });
    const done = toggleLikeNowPlaying();
    expect(useLikesStore.getState().likes.get("trk-1")).toBe(true);
    release();
    await done;
    expect(useLikesStore.getState().likes.get("trk-1")).toBe(flag);
    expect(useUIStore.getState().toast).toMatchObject(toast);
  });

  // A song whose like lookup failed is read again first: the service flips the like, so a
  // toggle sent for a liked song shown as not liked would unlike it.
  it.each([
    { name: "a liked song stays liked, with no toggle sent", liked: { "trk-1": true }, batch: 200, toggles: 0, flag: true, toast: { message: "Added to Liked Songs" } },
    { name: "a song not liked is liked", liked: {}, batch: 200, toggles: 1, flag: true, toast: { message: "Added to Liked Songs" } },
    { name: "a second failed lookup sends nothing", liked: {}, batch: 500, toggles: 0, flag: undefined, toast: { message: "Could not update Liked Songs.", variant: "error" } },
  ])("with the song's like unknown: $name", async ({ liked, batch, toggles, flag, toast }) => {
    const sent: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(async (input: RequestInfo | URL) => {
        const url = String(input instanceof Request ? input.url : input);
        sent.push(url);
        if (url.includes("/likes/batch")) return batch === 200 ? jsonResponse({ liked }) : jsonResponse({ error: { code: "internal_error", message: "x" } }, 500);
        return jsonResponse({ isLiked: true });
      }),
    );
    playingQueue(["trk-1"], 0);
    await toggleLikeNowPlaying();
    expect(sent.filter((url) => !url.includes("/likes/batch"))).toHaveLength(toggles);
    expect(useLikesStore.getState().likes.get("trk-1")).toBe(flag);
    expect(useUIStore.getState().toast).toMatchObject(toast);
  });

  it("does nothing with no song loaded", async () => {
    const fetchSpy = vi.fn();
    vi.stubGlobal("fetch", fetchSpy);
    await toggleLikeNowPlaying();
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(useLikesStore.getState().likes.size).toBe(0);
  });
});

describe("the help dialog", () => {
  it("opens by the help shortcut, lists every group and blocks the other shortcuts while open", async () => {
    render(<ShortcutsDialog />);
    act(() => runShortcut("help", vi.fn()));
    const dialogs = await screen.findAllByRole("dialog", { name: "Keyboard shortcuts" });
    expect(dialogs.find((dialog) => dialog.getAttribute("aria-label") === "Keyboard shortcuts")).toHaveAttribute("aria-modal", "true");
    expect(screen.getAllByRole("heading", { level: 3 }).map((h) => h.textContent)).toEqual(["Playback", "Go to", "View"]);
    expect(screen.getByText("M  or  Ctrl + Shift + ↓", { normalizer: (text) => text })).toHaveClass("whitespace-pre");
    expect(isLeftToPage("home", document.body)).toBe(true);
    expect(isLeftToPage("fullscreen", document.body)).toBe(false);
    act(() => useShortcutsDialogStore.getState().setOpen(false));
  });
});
