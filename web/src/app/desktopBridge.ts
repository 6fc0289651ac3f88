import { useUIStore } from "@/features/notify";
import { z } from "zod";
import { invoke, invokeCommand, listen } from "@/host";

// The page's side of the host's window and link services. Every command failure is
// ignored: none of them has anything to tell the user.

type Remover = () => void;

const ignore = () => undefined;

/**
 * Starts a host listener and answers its remover at once; the real remover runs as soon
 * as the subscription exists, so removing early does not leak a listener. `ready` tells
 * whether the listener is in place (false when refused or already removed).
 */
function listenForLife<S extends z.ZodTypeAny>(
  event: string,
  schema: S,
  handler: (payload: z.output<S>) => void,
): { ready: Promise<boolean>; remove: Remover } {
  let removed = false;
  let unlisten: Remover | null = null;
  const ready = listen(event, schema, handler).then(
    (off) => {
      if (removed) off();
      else unlisten = off;
      return !removed;
    },
    () => false,
  );
  return {
    ready,
    remove: () => {
      removed = true;
      unlisten?.();
    },
  };
}

// The in-app paths a link or a notification may open, and nothing else: no query, no
// trailing slash, only these kinds.
export const deepLinkPathPattern =
  /^\/(?:(?:track|album|artist|playlist|user|jam|blend)\/[A-Za-z0-9._-]{1,200}|blend|capsule|import)$/;

// The path is checked against the pattern above; anything else in the event is ignored.
const NavigatePayload = z.object({ path: z.unknown() }).nullable();

export function installDeepLinkBridge(navigate: (path: string) => void): Remover {
  const accept = (path: unknown) => {
    if (typeof path === "string" && deepLinkPathPattern.test(path)) navigate(path);
  };
  const navigation = listenForLife("tarvello://navigate", NavigatePayload, (payload) => accept(payload?.path));
  // Only once the listener exists may the host hand over the path that waited for the
  // page; from then on it sends new ones as events.
  void navigation.ready.then((listening) => {
    if (listening) invokeCommand("deep_link_ready").then(accept, ignore);
  });
  return navigation.remove;
}

/** Shows the host's warning about the session (no keyring: the sign-in lasts for this run). */
export function installSessionWarning(): Remover {
  const warning = listenForLife("tarvello://session-warning", z.object({ message: z.string() }), (payload) => {
    useUIStore.getState().showToast(payload.message, "error");
  });
  return warning.remove;
}

/** A play or pause of the system's media controls or the tray, as the host sends it. */
export interface MediaAsk {
  action: string;
}

const keptMediaActions = new Set(["play", "pause", "toggle", "stop"]);

/**
 * The host sends the media keys' and the tray's commands as soon as the window exists, but the
 * player that takes them loads only once the user is known to be signed in. The plays and
 * pauses asked meanwhile (on the loading screen of a start) are kept, in order; the answer stops
 * keeping them and answers them.
 */
export function keepEarlyMediaAsks(): () => MediaAsk[] {
  const kept: MediaAsk[] = [];
  const listener = listenForLife("tarvello://media-command", z.object({ action: z.string() }), ({ action }) => {
    if (keptMediaActions.has(action)) kept.push({ action });
  });
  return () => {
    listener.remove();
    return kept.splice(0);
  };
}

export const beforeQuitDelayMs = 1000;

/** Pauses what plays before the host quits; pausePlayback is a no-op while the player is not loaded. */
export function installBeforeQuitHandler(pausePlayback: () => void): Remover {
  const quitting = listenForLife("tarvello://before-quit", z.unknown(), () => {
    // Lets the page-hide listeners store the queue and withdraw presence first.
    window.dispatchEvent(new Event("pagehide"));
    pausePlayback();
    setTimeout(() => invokeCommand("app_quit").catch(ignore), beforeQuitDelayMs);
  });
  return quitting.remove;
}

const cssRgbPattern = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/;

/** [r, g, b] of an opaque CSS colour, or null for anything else. */
export function parseCssRgb(value: string): [number, number, number] | null {
  const match = cssRgbPattern.exec(value.trim());
  if (!match || (match[4] !== undefined && Number(match[4]) < 1)) return null;
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

export function syncWindowChrome(): void {
  const background = parseCssRgb(getComputedStyle(document.body).backgroundColor) ?? [0, 0, 0];
  const dark = document.documentElement.getAttribute("data-theme") !== "light";
  invoke("window_chrome", { background, dark }).catch(ignore);
}

/** Keeps the system-drawn caption and border in the page's colours as the theme changes. */
export function installWindowChromeSync(): Remover {
  syncWindowChrome();
  const observer = new MutationObserver(syncWindowChrome);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  return () => observer.disconnect();
}
