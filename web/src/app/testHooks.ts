// Test builds only: puts the page's audio engine, the player store, the Connect client's holder
// and the download manager on the window at start, so that end-to-end tests can drive and read
// playback, the user's devices and stored songs in the real web view through the same objects
// the screens use, the toasts and the side panels, and the query cache, so that the benchmarks can tell when a screen's data has
// arrived and passed its checks, and the router's table, so that the route sweep visits every
// screen, new ones included. It also keeps the page's last errors (uncaught, unhandled
// rejections, failed loads of media and console.error), which a failed end-to-end wait
// prints. The player comes in by its own chunk, as in a release build, so
// that the first load measured in a test build is the one users get. (A dynamic import of a
// module the start imports anyway is folded into the start whole: the small stores stay static.)
import { queryClient } from "@/api";
import { testHooksEnabled } from "@/config/build";
import { useSidePanelStore } from "@/design";
import { useUIStore } from "@/features/notify";
import { appRoutes } from "./routes";

/** The most recent errors kept: enough to see what went wrong last, bounded however long a run. */
const keptErrors = 20;

function recordPageErrors(): void {
  const errors: string[] = [];
  const record = (text: string) => {
    errors.push(`${new Date().toISOString().slice(11, 23)} ${text.slice(0, 500)}`);
    if (errors.length > keptErrors) errors.shift();
  };
  const describe = (value: unknown) => (value instanceof Error ? (value.stack ?? `${value.name}: ${value.message}`) : String(value));
  // In the capture phase, so that the error events of media and images (which do not bubble) are seen too.
  window.addEventListener(
    "error",
    (event) => {
      const target = event.target;
      if (target instanceof HTMLMediaElement || target instanceof HTMLImageElement) {
        const code = target instanceof HTMLMediaElement ? ` (media error ${target.error?.code ?? "?"})` : "";
        record(`${target.tagName.toLowerCase()} failed to load ${target.currentSrc || target.getAttribute("src") || ""}${code}`);
      } else if (event instanceof ErrorEvent) {
        record(`uncaught ${event.error === undefined ? event.message : describe(event.error)} at ${event.filename}:${event.lineno}`);
      }
    },
    true,
  );
  window.addEventListener("unhandledrejection", (event) => record(`unhandled rejection ${describe(event.reason)}`));
  const consoleError = console.error.bind(console);
  console.error = (...values: unknown[]) => {
    record(`console.error ${values.map(describe).join(" ")}`);
    consoleError(...values);
  };
  Object.assign(window, { __tarvelloPageErrors: errors });
}

if (testHooksEnabled) {
  recordPageErrors();
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
  void import("@/features/offline").then(({ offlineManager }) => Object.assign(window, { __tarvelloDownloads: offlineManager }));
  void import("@/features/player").then(({ useConnectClientHolder, usePlayerStore }) =>
    Object.assign(window, { __tarvelloPlayer: usePlayerStore, __tarvelloConnect: useConnectClientHolder }),
  );
  Object.assign(window, {
    __tarvelloQueryClient: queryClient,
    __tarvelloUI: useUIStore,
    __tarvelloSidePanels: useSidePanelStore,
    __tarvelloRoutes: appRoutes.map(({ path, access }) => ({ path, access })),
  });
}
