import { invoke, isDesktopHost } from "./host";

declare global {
  interface Window {
    /** Wall-clock time (ms since the epoch) at which the bootstrap made its first host call. */
    __tarvelloStartupMark?: number;
  }
}

/**
 * The bootstrap's first host call. It asks for something harmless so that the host (and
 * the start-up benchmark, through the mark) can see when the page became able to talk to
 * it. Outside the desktop host there is no call and the answer is null.
 */
export function callHostAtStartup(): Promise<string | null> {
  window.__tarvelloStartupMark = Date.now();
  if (!isDesktopHost()) return Promise.resolve(null);
  return invoke("plugin:app|version").then((version) => (typeof version === "string" ? version : null));
}
