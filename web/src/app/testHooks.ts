// Test builds only: puts the page's audio engine, the player store, the Connect client's holder
// and the download manager on the window at start, so that end-to-end tests can drive and read
// playback, the user's devices and stored songs in the real web view through the same objects
// the screens use, the toasts and the side panels, and the query cache, so that the benchmarks can tell when a screen's data has
// arrived and passed its checks, and the router's table, so that the route sweep visits every
// screen, new ones included. The player comes in by its own chunk, as in a release build, so
// that the first load measured in a test build is the one users get. (A dynamic import of a
// module the start imports anyway is folded into the start whole: the small stores stay static.)
import { queryClient } from "@/api";
import { testHooksEnabled } from "@/config/build";
import { useSidePanelStore } from "@/design";
import { useUIStore } from "@/features/notify";
import { appRoutes } from "./routes";

if (testHooksEnabled) {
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
