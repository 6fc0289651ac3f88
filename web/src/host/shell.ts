// Typed calls of the desktop shell's own commands that the page uses: the title bar's and the
// mini player's window control, host events, opening links in the system browser and the
// notification permission. Every call goes through the bridge module; outside the desktop host
// each rejects with its message.

import { z } from "zod";
import { invoke, listen } from "./bridge";

export { listen };

export const WindowPosition = z.object({ x: z.number(), y: z.number() });
export type WindowPosition = z.infer<typeof WindowPosition>;

export const WindowSize = z.object({ width: z.number(), height: z.number() });
export type WindowSize = z.infer<typeof WindowSize>;

export const MonitorInfo = z.object({
  name: z.string(),
  position: WindowPosition,
  size: WindowSize,
  workArea: z.object({ position: WindowPosition, size: WindowSize }),
  scaleFactor: z.number(),
});
export type MonitorInfo = z.infer<typeof MonitorInfo>;

// The answer of a command that only acts is of no interest to the page.
const windowCommand = (command: string, args?: Record<string, unknown>) => invoke(`plugin:window|${command}`, args);
const windowQuery = <S extends z.ZodTypeAny>(command: string, schema: S) => invoke(`plugin:window|${command}`, undefined, schema);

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

export const isWindowMaximized = () => windowQuery("is_maximized", z.boolean());
export const isWindowFullscreen = () => windowQuery("is_fullscreen", z.boolean());
export const windowOuterPosition = () => windowQuery("outer_position", WindowPosition);
export const windowOuterSize = () => windowQuery("outer_size", WindowSize);
export const currentMonitor = () => windowQuery("current_monitor", MonitorInfo);

/**
 * Opens an https link in the system browser. The host opens only the sites it allows (the
 * account connections' sign-in pages among them) and rejects any other address.
 */
export const openUrl = (url: string) => invoke("plugin:opener|open_url", { url });

export const NotificationPermission = z.enum(["granted", "denied"]);
export type NotificationPermission = z.infer<typeof NotificationPermission>;

/** True when the desktop can show notifications (a notification service is there). */
export const isNotificationPermissionGranted = () => invoke("plugin:notification|is_permission_granted", undefined, z.boolean());
export const requestNotificationPermission = () =>
  invoke("plugin:notification|request_permission", undefined, NotificationPermission);
