// Test builds only: puts the page's audio engine, the player store, the Connect client's holder
// and the download manager on the window at start, so that end-to-end tests can drive and read
// playback, the user's devices and stored songs in the real web view through the same objects
// the screens use, the toasts and the side panels, and the query cache, so that the benchmarks can tell when a screen's data has
// arrived and passed its checks, and the router's table, so that the route sweep visits every
// screen, new ones included.
import { queryClient } from "@/api";
import { testHooksEnabled } from "@/config/build";
import { useSidePanelStore } from "@/design";
import { useUIStore } from "@/features/notify";
import { useConnectClientHolder, usePlayerStore } from "@/features/player";
import { appRoutes } from "./routes";

if (testHooksEnabled) {
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
  void import("@/features/offline").then(({ offlineManager }) => Object.assign(window, { __tarvelloDownloads: offlineManager }));
  Object.assign(window, {
    __tarvelloPlayer: usePlayerStore, __tarvelloConnect: useConnectClientHolder, __tarvelloQueryClient: queryClient, __tarvelloUI: useUIStore,
    __tarvelloSidePanels: useSidePanelStore,
    __tarvelloRoutes: appRoutes.map(({ path, access }) => ({ path, access })),
  });
}
