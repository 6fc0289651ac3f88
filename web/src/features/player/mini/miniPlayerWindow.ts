// Turning the one window into the mini player and back. GTK takes and gives sizes, positions
// and monitor areas in logical pixels, so the work area is used as it comes. Leaving
// maximised or full screen is asynchronous under X11: the new state is awaited before the
// window is resized, or the window manager would restore the old size over ours.
import {
  centerWindow,
  currentMonitor,
  focusWindow,
  isWindowFullscreen,
  isWindowMaximized,
  maximizeWindow,
  setWindowAlwaysOnTop,
  setWindowFullscreen,
  setWindowMinSize,
  setWindowPosition,
  setWindowResizable,
  setWindowSize,
  unmaximizeWindow,
  windowOuterPosition,
  windowOuterSize,
  type MonitorInfo,
  type WindowPosition,
  type WindowSize,
} from "@/host";
import { z } from "zod";
import { miniWindowKey, useMiniPlayer } from "../miniPlayerState";

export const miniSize = { width: 420, height: 168 };
export const miniMinSize = { width: 320, height: 132 };
export const miniMargin = 24;
export const fullMinSize = { width: 940, height: 600 };
export const fallbackFullSize = { width: 1280, height: 820 };

/** The window calls the switch makes; the host's by default. */
export interface MiniWindowApi {
  outerSize(): Promise<WindowSize>;
  outerPosition(): Promise<WindowPosition>;
  isMaximized(): Promise<boolean>;
  isFullscreen(): Promise<boolean>;
  setFullscreen(value: boolean): Promise<unknown>;
  maximize(): Promise<unknown>;
  unmaximize(): Promise<unknown>;
  setMinSize(size: WindowSize | null): Promise<unknown>;
  setSize(size: WindowSize): Promise<unknown>;
  setResizable(value: boolean): Promise<unknown>;
  setAlwaysOnTop(value: boolean): Promise<unknown>;
  currentMonitor(): Promise<MonitorInfo>;
  setPosition(position: WindowPosition): Promise<unknown>;
  center(): Promise<unknown>;
  focus(): Promise<unknown>;
  /** Waits a moment between reads of a state the window manager has yet to apply. */
  pause(ms: number): Promise<void>;
}

export const hostWindowApi: MiniWindowApi = {
  outerSize: windowOuterSize,
  outerPosition: windowOuterPosition,
  isMaximized: isWindowMaximized,
  isFullscreen: isWindowFullscreen,
  setFullscreen: setWindowFullscreen,
  maximize: maximizeWindow,
  unmaximize: unmaximizeWindow,
  setMinSize: setWindowMinSize,
  setSize: setWindowSize,
  setResizable: setWindowResizable,
  setAlwaysOnTop: setWindowAlwaysOnTop,
  currentMonitor,
  setPosition: setWindowPosition,
  center: centerWindow,
  focus: focusWindow,
  pause: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

const rememberedSchema = z.object({
  size: z.object({ width: z.number().int().positive(), height: z.number().int().positive() }),
  position: z.object({ x: z.number().int(), y: z.number().int() }),
  maximized: z.boolean(),
  fullscreen: z.boolean(),
});

type RememberedWindow = z.infer<typeof rememberedSchema>;

let remembered: RememberedWindow | null = null;

// The window as it was before the mini player is kept in web storage too, which outlives the
// page: loaded again while the mini player showed (its web process ended), the page starts in
// the full layout and gives the window its size back from there.
function storeRemembered(value: RememberedWindow | null): void {
  try {
    if (value) localStorage.setItem(miniWindowKey, JSON.stringify(value));
    else localStorage.removeItem(miniWindowKey);
  } catch {
    // Storage disabled or full: only a page loaded again mid-switch misses the size.
  }
}

function readStoredRemembered(): RememberedWindow | null {
  try {
    const stored = localStorage.getItem(miniWindowKey);
    if (stored === null) return null;
    const parsed = rememberedSchema.safeParse(JSON.parse(stored));
    return parsed.success ? parsed.data : null;
  } catch {
    return null;
  }
}

const settleStepMs = 50;
const settleSteps = 40;

/** Reads `done` until it answers true (or stops answering), for at most two seconds; false when it never did. */
async function waitFor(api: MiniWindowApi, done: () => Promise<boolean>): Promise<boolean> {
  for (let step = 0; step < settleSteps; step += 1) {
    if (await done().catch(() => true)) return true;
    await api.pause(settleStepMs);
  }
  return false;
}

/** Reads `state` until it answers false (or stops answering), for at most two seconds. */
async function waitUntilLeft(api: MiniWindowApi, state: () => Promise<boolean>): Promise<void> {
  await waitFor(api, async () => !(await state()));
}

/**
 * Maximises the window once it has the size it was given. A window manager under X11 may drop a
 * maximise asked for while it still applies a size, so the request is made again once if it did
 * not hold.
 */
async function maximizeAfterResize(api: MiniWindowApi, size: WindowSize): Promise<void> {
  await waitFor(api, async () => {
    const now = await api.outerSize();
    return now.width === size.width && now.height === size.height;
  });
  for (let attempt = 0; attempt < 2; attempt += 1) {
    await api.maximize();
    if (await waitFor(api, api.isMaximized)) return;
  }
}

/** Where the mini window goes: the work area's bottom-right corner, inside the margin. */
export function miniWindowPosition(monitor: MonitorInfo): WindowPosition {
  const area = monitor.workArea.size.width > 0 && monitor.workArea.size.height > 0 ? monitor.workArea : { position: monitor.position, size: monitor.size };
  const right = area.position.x + area.size.width;
  const bottom = area.position.y + area.size.height;
  return { x: right - miniSize.width - miniMargin, y: bottom - miniSize.height - miniMargin };
}

export async function enterMiniPlayer(api: MiniWindowApi = hostWindowApi): Promise<void> {
  const { active, busy } = useMiniPlayer.getState();
  if (active || busy) return;
  useMiniPlayer.setState({ busy: true });
  try {
    const [size, position, maximized, fullscreen] = await Promise.all([
      api.outerSize(),
      api.outerPosition(),
      api.isMaximized().catch(() => false),
      api.isFullscreen().catch(() => false),
    ]);
    remembered = { size, position, maximized, fullscreen };
    storeRemembered(remembered);
    if (fullscreen) {
      await api.setFullscreen(false);
      await waitUntilLeft(api, api.isFullscreen);
    }
    if (maximized) {
      await api.unmaximize();
      await waitUntilLeft(api, api.isMaximized);
    }
    useMiniPlayer.setState({ active: true });
    await api.setMinSize(miniMinSize);
    await api.setSize(miniSize);
    await api.setResizable(false);
    await api.setAlwaysOnTop(true);
    const monitor = await api.currentMonitor().catch(() => null);
    if (monitor) await api.setPosition(miniWindowPosition(monitor));
  } catch {
    // The platform refused a step: the rest is skipped; once shown, the view can still leave.
  } finally {
    useMiniPlayer.setState({ busy: false });
  }
}

/** Gives the window the full layout's shape again, with the size and state it had before the mini player when known. */
async function restoreFullWindow(api: MiniWindowApi, before: RememberedWindow | null): Promise<void> {
  await api.setAlwaysOnTop(false);
  await api.setResizable(true);
  await api.setMinSize(fullMinSize);
  if (before) {
    await api.setSize(before.size);
    await api.setPosition(before.position);
    if (before.maximized) await maximizeAfterResize(api, before.size);
    if (before.fullscreen) await api.setFullscreen(true);
  } else {
    await api.setSize(fallbackFullSize);
    await api.center();
  }
}

export async function exitMiniPlayer(api: MiniWindowApi = hostWindowApi): Promise<void> {
  const { active, busy } = useMiniPlayer.getState();
  if (!active || busy) return;
  useMiniPlayer.setState({ busy: true });
  try {
    await restoreFullWindow(api, remembered);
    await api.focus();
  } catch {
    // As on the way in: a refused step ends the switch quietly.
  } finally {
    remembered = null;
    storeRemembered(null);
    useMiniPlayer.setState({ active: false, busy: false });
  }
}

/**
 * At page start: a page that ended while the mini player showed left the window small (the host
 * has made it resizable and no longer kept above); it gets back the size it had before.
 */
export async function restoreWindowAfterReload(api: MiniWindowApi = hostWindowApi): Promise<void> {
  const before = readStoredRemembered();
  storeRemembered(null);
  const { active, busy } = useMiniPlayer.getState();
  if (!before || active || busy) return;
  useMiniPlayer.setState({ busy: true });
  try {
    await restoreFullWindow(api, before);
  } catch {
    // A refused step leaves the window as the host reset it: resizable, at the full minimum.
  } finally {
    useMiniPlayer.setState({ busy: false });
  }
}

export async function toggleMiniPlayer(api: MiniWindowApi = hostWindowApi): Promise<void> {
  return useMiniPlayer.getState().active ? exitMiniPlayer(api) : enterMiniPlayer(api);
}
