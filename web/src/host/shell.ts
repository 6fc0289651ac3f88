// Typed calls of the desktop shell's own commands that the page uses: the title bar's and the
// mini player's window control, host events, opening links in the system browser and the
// notification permission. Every call goes through the bridge module; outside the desktop host
// each rejects with its message.

import { invoke, listen } from "./bridge";

export { listen };

export interface WindowPosition {
  x: number;
  y: number;
}

export interface WindowSize {
  width: number;
  height: number;
}

export interface MonitorInfo {
  name: string;
  position: WindowPosition;
  size: WindowSize;
  workArea: { position: WindowPosition; size: WindowSize };
  scaleFactor: number;
}

const windowCommand = <T = null>(command: string, args?: Record<string, unknown>) =>
  invoke<T>(`plugin:window|${command}`, args);

export const minimizeWindow = () => windowCommand("minimize");
export const maximizeWindow = () => windowCommand("maximize");
export const unmaximizeWindow = () => windowCommand("unmaximize");
export const toggleMaximizeWindow = () => windowCommand("toggle_maximize");
/** Asks to close the window; the host hides it and keeps running in the tray. */
export const closeWindow = () => windowCommand("close");
export const hideWindow = () => windowCommand("hide");
export const showWindow = () => windowCommand("show");
export const focusWindow = () => windowCommand("set_focus");
export const centerWindow = () => windowCommand("center");
/** Moves the window with the pointer; call it from a mouse-down on the title bar. */
export const startDraggingWindow = () => windowCommand("start_dragging");
export const setWindowFullscreen = (value: boolean) => windowCommand("set_fullscreen", { value });
export const setWindowResizable = (value: boolean) => windowCommand("set_resizable", { value });
export const setWindowAlwaysOnTop = (value: boolean) => windowCommand("set_always_on_top", { value });
/** Sizes are in logical pixels, from 1 to 32767. */
export const setWindowSize = (size: WindowSize) => windowCommand("set_size", { size });
/** `null` removes the smallest size, as the mini player needs. */
export const setWindowMinSize = (size: WindowSize | null) => windowCommand("set_min_size", { size });
export const setWindowPosition = (position: WindowPosition) => windowCommand("set_position", { position });

export const isWindowMaximized = () => windowCommand<boolean>("is_maximized");
export const isWindowFullscreen = () => windowCommand<boolean>("is_fullscreen");
export const windowOuterPosition = () => windowCommand<WindowPosition>("outer_position");
export const windowOuterSize = () => windowCommand<WindowSize>("outer_size");
export const currentMonitor = () => windowCommand<MonitorInfo>("current_monitor");

/**
 * Opens an https link in the system browser. The host opens only the sites it allows (the
 * account connections' sign-in pages among them) and rejects any other address.
 */
export const openUrl = (url: string) => invoke<null>("plugin:opener|open_url", { url });

export type NotificationPermission = "granted" | "denied";

/** True when the desktop can show notifications (a notification service is there). */
export const isNotificationPermissionGranted = () => invoke<boolean>("plugin:notification|is_permission_granted");
export const requestNotificationPermission = () =>
  invoke<NotificationPermission>("plugin:notification|request_permission");
