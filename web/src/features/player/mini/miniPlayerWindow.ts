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
import { useMiniPlayer } from "../miniPlayerState";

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

interface RememberedWindow {
  size: WindowSize;
  position: WindowPosition;
  maximized: boolean;
  fullscreen: boolean;
}

let remembered: RememberedWindow | null = null;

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

export async function exitMiniPlayer(api: MiniWindowApi = hostWindowApi): Promise<void> {
  const { active, busy } = useMiniPlayer.getState();
  if (!active || busy) return;
  useMiniPlayer.setState({ busy: true });
  try {
    await api.setAlwaysOnTop(false);
    await api.setResizable(true);
    await api.setMinSize(fullMinSize);
    if (remembered) {
      await api.setSize(remembered.size);
      await api.setPosition(remembered.position);
      if (remembered.maximized) await maximizeAfterResize(api, remembered.size);
      if (remembered.fullscreen) await api.setFullscreen(true);
    } else {
      await api.setSize(fallbackFullSize);
      await api.center();
    }
    await api.focus();
  } catch {
    // As on the way in: a refused step ends the switch quietly.
  } finally {
    remembered = null;
    useMiniPlayer.setState({ active: false, busy: false });
  }
}

export async function toggleMiniPlayer(api: MiniWindowApi = hostWindowApi): Promise<void> {
  return useMiniPlayer.getState().active ? exitMiniPlayer(api) : enterMiniPlayer(api);
}
