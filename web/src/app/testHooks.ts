// Test builds only: puts the page's audio engine on the window at start, so that end-to-end
// tests can drive it in the real web view until the audio provider does.
import { testHooksEnabled } from "@/config/build";

if (testHooksEnabled) {
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
}
