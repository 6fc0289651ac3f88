// The ways in and out of the mini player; the switching code loads on first use.
import { miniWindowKey } from "./miniPlayerState";

export { useMiniPlayer } from "./miniPlayerState";

const loadWindow = () => import("./mini/miniPlayerWindow");

export const miniPlayerLoader = {
  enter: () => loadWindow().then((module) => module.enterMiniPlayer()),
};

export const enterMiniPlayer = () => loadWindow().then((module) => module.enterMiniPlayer());
export const exitMiniPlayer = () => loadWindow().then((module) => module.exitMiniPlayer());
export const toggleMiniPlayer = () => loadWindow().then((module) => module.toggleMiniPlayer());

/** At page start: gives the window back its size when the page before ended in the mini player. */
export function restoreWindowAfterReload(): Promise<void> {
  let pending = false;
  try {
    pending = localStorage.getItem(miniWindowKey) !== null;
  } catch {
    pending = false;
  }
  return pending ? loadWindow().then((module) => module.restoreWindowAfterReload()) : Promise.resolve();
}
