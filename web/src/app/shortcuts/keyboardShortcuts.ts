import { create } from "zustand";
import { invokeCommand, isWindowFullscreen, isWindowMaximized, maximizeWindow, minimizeWindow, unmaximizeWindow } from "@/host";
import { type LibraryFilter, loadLikeState, toggleLikedTrack, useLibraryStore, useLikesStore } from "@/features/library";
import { useUIStore } from "@/features/notify";
import { loadMiniPlayer, playbackCommands, usePlayerStore } from "@/features/player";
import { useSidePanelStore } from "@/design";

// The keyboard shortcuts of the signed-in application: which key does what, when a key is
// left to the focused element, and what each action does.

export type ShortcutAction =
  | "toggle"
  | "next"
  | "previous"
  | "seekForward"
  | "seekBack"
  | "volumeUp"
  | "volumeDown"
  | "mute"
  | "shuffle"
  | "repeat"
  | "search"
  | "back"
  | "forward"
  | "home"
  | "preferences"
  | "library"
  | "playlists"
  | "artists"
  | "albums"
  | "liked"
  | "madeForYou"
  | "nowPlaying"
  | "queue"
  | "nowPlayingSidebar"
  | "librarySidebar"
  | "like"
  | "filter"
  | "windowBigger"
  | "windowSmaller"
  | "fullscreen"
  | "miniPlayer"
  | "escape"
  | "help";

export const seekStepMs = 5000;
export const volumeStep = 0.1;

export const altShiftShortcuts: Readonly<Record<string, ShortcutAction>> = {
  h: "home",
  b: "like",
  "0": "library",
  "1": "playlists",
  "3": "artists",
  "4": "albums",
  s: "liked",
  m: "madeForYou",
  j: "nowPlaying",
  q: "queue",
  r: "nowPlayingSidebar",
  l: "librarySidebar",
};

export const libraryFilterForShortcut: Readonly<Partial<Record<ShortcutAction, LibraryFilter>>> = {
  library: "all",
  playlists: "playlists",
  artists: "artists",
  albums: "albums",
};

export const textEntryInputTypes: readonly string[] = ["", "text", "search", "email", "password", "url", "tel", "number", "date", "time"];
export const findInListSelector = "input[placeholder='Find in playlist'], input[aria-label^='Search in' i], input[aria-label^='Find in' i]";

const windowActions: ReadonlySet<ShortcutAction> = new Set(["windowBigger", "windowSmaller", "fullscreen", "miniPlayer"]);

export function isWindowAction(action: ShortcutAction): boolean {
  return windowActions.has(action);
}

export type ShortcutKeyEvent = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "altKey" | "shiftKey" | "metaKey">;

const ctrlArrows: Readonly<Record<string, ShortcutAction>> = {
  ArrowRight: "next",
  ArrowLeft: "previous",
  ArrowUp: "volumeUp",
  ArrowDown: "volumeDown",
  s: "shuffle",
  r: "repeat",
  l: "search",
  k: "search",
  f: "filter",
  ",": "preferences",
};

const lookup = <T>(table: Readonly<Record<string, T>>, key: string): T | null => (Object.hasOwn(table, key) ? table[key] : null);

/** The action a key press asks for, or null. */
export function shortcutForKeyEvent(event: ShortcutKeyEvent): ShortcutAction | null {
  if (event.metaKey) return null;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const { ctrlKey: ctrl, altKey: alt, shiftKey: shift } = event;
  if (!ctrl && !alt && !shift) {
    if (key === " ") return "toggle";
    if (key === "F11") return "fullscreen";
    if (key === "Escape") return "escape";
    if (key === "m") return "mute";
  }
  if ((ctrl && !alt && (key === "/" || key === "?")) || (shift && !ctrl && !alt && key === "?")) return "help";
  if (ctrl && !alt && (key === "=" || key === "+")) return "windowBigger";
  if (ctrl && !alt && !shift && key === "-") return "windowSmaller";
  if (ctrl && !alt && !shift) return lookup(ctrlArrows, key);
  if (ctrl && shift && !alt) {
    if (key === "ArrowDown") return "mute";
    if (key === "m") return "miniPlayer";
    return null;
  }
  if (shift && !ctrl && !alt) {
    if (key === "ArrowRight") return "seekForward";
    if (key === "ArrowLeft") return "seekBack";
    return null;
  }
  if (alt && !ctrl && !shift) {
    if (key === "ArrowLeft") return "back";
    if (key === "ArrowRight") return "forward";
    return null;
  }
  if (alt && shift && !ctrl) {
    const digit = /^Digit([0-9])$/.exec(event.code)?.[1];
    return digit !== undefined ? lookup(altShiftShortcuts, digit) : lookup(altShiftShortcuts, key);
  }
  return null;
}

export function isTextEntry(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true;
  if (element instanceof HTMLInputElement) return textEntryInputTypes.includes(element.getAttribute("type")?.toLowerCase() ?? "");
  return element instanceof HTMLElement && element.isContentEditable;
}

const interactiveSelector =
  "button, a[href], [role='button'], [role='slider'], [role='switch'], [role='checkbox'], [role='menuitem'], [role='option'], [role='tab'], input";

export function isInteractiveControl(element: Element | null): boolean {
  return element?.closest(interactiveSelector) != null;
}

export function isInDialog(element: Element | null): boolean {
  if (element?.closest("[role='dialog'], [role='alertdialog'], [aria-modal='true']")) return true;
  return document.querySelector("[aria-modal='true']") !== null;
}

/** Whether the focused element keeps this key for itself (or, for Escape, nothing is there to leave). */
export function isLeftToPage(action: ShortcutAction, focused: Element | null): boolean {
  if (!isWindowAction(action) && (isTextEntry(focused) || isInDialog(focused))) return true;
  if (action === "toggle" && isInteractiveControl(focused)) return true;
  return action === "escape" && !document.fullscreenElement && !knownWindowFullscreen;
}

// ---- full screen of the window ----

/** The page's belief whether the window is in full screen. */
export let knownWindowFullscreen = false;

const ignore = () => undefined;

export async function enterWindowFullscreen(): Promise<void> {
  const entered = await invokeCommand("window_set_fullscreen", { enter: true }).then(
    () => true,
    () => false,
  );
  // The window manager may still report the old state right after the request, so an
  // accepted request counts as full screen whatever the window says, and at once: an Escape
  // pressed as the window goes full screen (on a busy machine, before a question to the
  // window has its answer) takes it out again.
  if (entered) {
    knownWindowFullscreen = true;
    return;
  }
  knownWindowFullscreen = await isWindowFullscreen().then(
    (value) => value !== false,
    () => true,
  );
}

export async function exitWindowFullscreen(): Promise<void> {
  const player = usePlayerStore.getState();
  if (player.isFullScreen) player.setIsFullScreen(false);
  await invokeCommand("window_set_fullscreen", { enter: false }).catch(ignore);
  knownWindowFullscreen = false;
}

export async function toggleWindowFullscreen(): Promise<void> {
  const fullscreen = await isWindowFullscreen().then(
    (value) => value === true,
    () => knownWindowFullscreen,
  );
  await (fullscreen ? exitWindowFullscreen() : enterWindowFullscreen());
}

export async function leaveFullscreen(): Promise<void> {
  if (document.fullscreenElement) {
    await document.exitFullscreen().catch(ignore);
    return;
  }
  await exitWindowFullscreen();
}

/** Maximise (bigger), or restore when maximised and otherwise minimise (smaller). */
export async function resizeWindowStep(direction: "bigger" | "smaller"): Promise<void> {
  const maximized = await isWindowMaximized().then(
    (value) => value === true,
    () => false,
  );
  const step = direction === "bigger" ? (maximized ? null : maximizeWindow) : maximized ? unmaximizeWindow : minimizeWindow;
  await step?.().catch(ignore);
}

// ---- the help dialog ----

export const useShortcutsDialogStore = create<{ open: boolean; setOpen(open: boolean): void }>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
}));

// ---- actions ----

export async function toggleLikeNowPlaying(): Promise<void> {
  const track = usePlayerStore.getState().nowPlaying;
  if (!track) return;
  const ui = useUIStore.getState();
  // The service flips the like, so it is sent only for a known state. An unknown one (its lookup
  // failed) shows as "not liked", so the key asks to like it: it is read first, and a song that
  // turns out liked already stays so.
  if (!useLikesStore.getState().likes.has(track.id)) {
    await loadLikeState(track.id);
    const known = useLikesStore.getState().likes.get(track.id);
    if (known === undefined) return ui.showError("Could not update Liked Songs.");
    if (known) return ui.showToast("Added to Liked Songs");
  }
  const current = useLikesStore.getState().likes.get(track.id) === true;
  useLikesStore.getState().setLiked(track.id, !current);
  const answer = await toggleLikedTrack({ trackId: track.id });
  useLikesStore.getState().setLiked(track.id, answer.ok ? answer.isLiked : current);
  if (answer.ok) ui.showToast(answer.isLiked ? "Added to Liked Songs" : "Removed from Liked Songs");
  else ui.showError("Could not update Liked Songs.");
}

/** Focuses the search field, or opens the search screen where there is none. */
export function focusSearch(navigate: (path: string) => void): void {
  const input = document.querySelector<HTMLInputElement>("input[type='search']");
  if (!input) {
    navigate("/search");
    return;
  }
  input.focus();
  input.select();
}

export function seekTarget(progress: number, duration: number, direction: 1 | -1): number | null {
  if (duration <= 0) return null;
  return Math.min(duration, Math.max(0, Math.round(progress + direction * seekStepMs)));
}

export function volumeTarget(volume: number, muted: boolean, direction: 1 | -1): number {
  const base = muted ? 0 : volume;
  // Adding 0 turns a rounded -0 into 0.
  return Math.round((base + direction * volumeStep) * 10) / 10 + 0;
}

const navigationTargets: Readonly<Partial<Record<ShortcutAction, string>>> = {
  home: "/home",
  preferences: "/account",
  liked: "/liked",
  madeForYou: "/discover",
};

export function runShortcut(action: ShortcutAction, navigate: (path: string) => void): void {
  const player = usePlayerStore.getState();
  const target = navigationTargets[action];
  if (target) {
    navigate(target);
    return;
  }
  const filter = libraryFilterForShortcut[action];
  if (filter) {
    useLibraryStore.getState().setFilter(filter);
    navigate("/library");
    return;
  }
  switch (action) {
    case "toggle":
      // Also with nothing loaded: on the loading screen of a start the player keeps it for the
      // song it restores (and does nothing with it once it runs).
      return playbackCommands.togglePlayback();
    case "next":
      return playbackCommands.next();
    case "previous":
      return playbackCommands.previous();
    case "seekForward":
    case "seekBack": {
      const position = seekTarget(player.progress, player.nowPlaying?.durationMs ?? 0, action === "seekForward" ? 1 : -1);
      if (position !== null) player.seek(position);
      return;
    }
    case "volumeUp":
    case "volumeDown":
      return player.setVolume(volumeTarget(player.volume, player.isMuted, action === "volumeUp" ? 1 : -1));
    case "mute":
      return playbackCommands.toggleMute();
    case "shuffle":
      return playbackCommands.toggleShuffle();
    case "repeat":
      return playbackCommands.cycleRepeatMode();
    case "search":
      return focusSearch(navigate);
    case "back":
      return window.history.back();
    case "forward":
      return window.history.forward();
    case "windowBigger":
    case "windowSmaller":
      void resizeWindowStep(action === "windowBigger" ? "bigger" : "smaller");
      return;
    case "fullscreen":
      void toggleWindowFullscreen();
      return;
    case "escape":
      void leaveFullscreen();
      return;
    case "help":
      return useShortcutsDialogStore.getState().setOpen(true);
    case "like":
      void toggleLikeNowPlaying();
      return;
    case "filter":
      document.querySelector<HTMLElement>(findInListSelector)?.focus();
      return;
    case "nowPlaying":
      if (player.nowPlaying) void player.toggleFullScreen();
      return;
    case "queue":
      return useSidePanelStore.getState().toggleQueuePanel();
    case "nowPlayingSidebar":
      return useSidePanelStore.getState().toggleNowPlayingPanel();
    case "miniPlayer":
      void loadMiniPlayer().then((module) => module.toggleMiniPlayer(), ignore);
      return;
    case "librarySidebar": {
      const library = useLibraryStore.getState();
      return library.setCollapsed(!library.isCollapsed);
    }
  }
}

// ---- the menu key ----

const isMenuKey = (event: KeyboardEvent) => event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey && !event.ctrlKey && !event.altKey);

/**
 * A menu asked for from the keyboard (the Menu key, Shift+F10) goes to the element under a
 * corner of the focused one, which may be its container instead (a rounded link inside a list
 * item), so the focused element never offers its menu. While that key is down the event is
 * handed to the focused element itself; a menu of the pointer is left alone. Answers the remover.
 */
export function installMenuKeyTarget(): () => void {
  let menuKeyDown = false;
  const onKeyDown = (event: KeyboardEvent) => {
    if (isMenuKey(event)) menuKeyDown = true;
  };
  const onKeyUp = (event: KeyboardEvent) => {
    if (event.key === "ContextMenu" || event.key === "F10") menuKeyDown = false;
  };
  const onPointerDown = () => {
    menuKeyDown = false;
  };
  const onContextMenu = (event: MouseEvent) => {
    const focused = document.activeElement;
    const target = event.target;
    if (!menuKeyDown || !(focused instanceof HTMLElement) || focused === document.body || !(target instanceof Node)) return;
    if (target === focused || !target.contains(focused)) return;
    event.stopPropagation();
    event.preventDefault();
    const box = focused.getBoundingClientRect();
    focused.dispatchEvent(
      new MouseEvent("contextmenu", { bubbles: true, cancelable: true, composed: true, button: 2, clientX: box.left + Math.min(box.width / 2, 24), clientY: box.bottom }),
    );
  };
  window.addEventListener("keydown", onKeyDown, true);
  window.addEventListener("keyup", onKeyUp, true);
  window.addEventListener("pointerdown", onPointerDown, true);
  window.addEventListener("contextmenu", onContextMenu, true);
  return () => {
    window.removeEventListener("keydown", onKeyDown, true);
    window.removeEventListener("keyup", onKeyUp, true);
    window.removeEventListener("pointerdown", onPointerDown, true);
    window.removeEventListener("contextmenu", onContextMenu, true);
  };
}

/** Installs the shortcuts' key handler on the window; answers its remover. */
export function installKeyboardShortcuts(navigate: (path: string) => void): () => void {
  isWindowFullscreen().then((value) => {
    knownWindowFullscreen = value === true;
  }, ignore);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.defaultPrevented || event.isComposing || (event.repeat && event.key === " ")) return;
    const action = shortcutForKeyEvent(event);
    if (!action || isLeftToPage(action, document.activeElement)) return;
    event.preventDefault();
    runShortcut(action, navigate);
  };
  window.addEventListener("keydown", onKeyDown);
  const removeMenuKeyTarget = installMenuKeyTarget();
  return () => {
    window.removeEventListener("keydown", onKeyDown);
    removeMenuKeyTarget();
  };
}
