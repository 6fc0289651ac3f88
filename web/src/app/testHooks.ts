// Test builds only (the CMake build with test hooks sets the variable): puts the page's audio
// engine on the window at start, so that end-to-end tests can drive it in the real web view.
if (import.meta.env.VITE_TARVELLO_TEST_HOOKS === "1") {
  void import("@/features/player/sound/crossfadeEngine").then(({ getCrossfadeEngine }) => getCrossfadeEngine());
}
