// Test builds only: puts the page's audio engine and the player store on the window at start,
// so that end-to-end tests can drive playback in the real web view before the player bar exists.
import { testHooksEnabled } from "@/config/build";
import { usePlayerStore } from "@/features/player";

if (testHooksEnabled) {
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
  (window as unknown as { __tarvelloPlayer?: unknown }).__tarvelloPlayer = usePlayerStore;
}
