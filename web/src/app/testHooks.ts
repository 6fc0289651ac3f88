// Test builds only: puts the page's audio engine, the player store and the Connect client's
// holder on the window at start, so that end-to-end tests can drive and read playback and the
// user's devices in the real web view.
import { testHooksEnabled } from "@/config/build";
import { useConnectClientHolder, usePlayerStore } from "@/features/player";

if (testHooksEnabled) {
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
  const hooks = window as unknown as { __tarvelloPlayer?: unknown; __tarvelloConnect?: unknown };
  hooks.__tarvelloPlayer = usePlayerStore;
  hooks.__tarvelloConnect = useConnectClientHolder;
}
