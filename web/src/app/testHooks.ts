// Test builds only: puts the page's audio engine and the player store on the window at start,
// so that end-to-end tests can drive playback in the real web view before the player bar exists,
// and the query cache, so that the benchmarks can tell when a screen's data has arrived and
// passed its checks.
import { queryClient } from "@/api";
import { testHooksEnabled } from "@/config/build";
import { usePlayerStore } from "@/features/player";

if (testHooksEnabled) {
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
  (window as unknown as { __tarvelloPlayer?: unknown }).__tarvelloPlayer = usePlayerStore;
  (window as unknown as { __tarvelloQueryClient?: unknown }).__tarvelloQueryClient = queryClient;
}
