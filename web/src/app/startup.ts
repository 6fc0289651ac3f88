import { invoke, isDesktopHost } from "./host";

declare global {
  interface Window {
    /** Wall-clock time (ms since the epoch) at which the bootstrap made its first host call. */
    __tarvelloStartupMark?: number;
  }
}

export type StartupAnswer =
  | { kind: "version"; version: string }
  | { kind: "no-host" }
  | { kind: "failed"; message: string };

/**
 * The bootstrap's first host call. It asks for something harmless so that the host (and
 * the start-up benchmark, through the mark) can see when the page became able to talk to
 * it. The answer never rejects: the screen subscribes to it only after its first render,
 * and an early rejection would be reported as unhandled in the meantime.
 */
export function callHostAtStartup(): Promise<StartupAnswer> {
  window.__tarvelloStartupMark = Date.now();
  if (!isDesktopHost()) return Promise.resolve({ kind: "no-host" });
  return invoke("plugin:app|version").then(
    (version): StartupAnswer =>
      typeof version === "string" ? { kind: "version", version } : { kind: "failed", message: "The desktop host gave no version." },
    (reason: unknown): StartupAnswer => ({
      kind: "failed",
      message: typeof reason === "string" ? reason : "The desktop host did not answer.",
    }),
  );
}
