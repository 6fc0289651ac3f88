// The ways in and out of the mini player; the switching code loads on first use.
export { useMiniPlayer } from "./miniPlayerState";

const loadWindow = () => import("./mini/miniPlayerWindow");

export const miniPlayerLoader = {
  enter: () => loadWindow().then((module) => module.enterMiniPlayer()),
};

export const enterMiniPlayer = () => loadWindow().then((module) => module.enterMiniPlayer());
export const exitMiniPlayer = () => loadWindow().then((module) => module.exitMiniPlayer());
export const toggleMiniPlayer = () => loadWindow().then((module) => module.toggleMiniPlayer());
