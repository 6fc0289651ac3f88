// How the player is shown: scrubbing the progress bar and the full-screen player.
import type { GetPlayerState, PlayerActions, SetPlayerState } from "../playerTypes";

const narrowWindowPx = 768;

export type ViewActions = Pick<PlayerActions, "beginScrub" | "endScrub" | "setIsFullScreen" | "toggleFullScreen">;

export function viewActions(set: SetPlayerState, get: GetPlayerState): ViewActions {
  return {
    beginScrub() {
      set({ isScrubbing: true });
    },

    endScrub(positionMs) {
      set({ isScrubbing: false });
      get().seek(positionMs);
    },

    setIsFullScreen(value) {
      set({ isFullScreen: value });
    },

    async toggleFullScreen() {
      if (window.innerWidth < narrowWindowPx) {
        set({ isFullScreen: !get().isFullScreen });
        return;
      }
      try {
        if (document.fullscreenElement) {
          if (typeof document.exitFullscreen === "function") await document.exitFullscreen();
        } else {
          await document.documentElement.requestFullscreen();
        }
      } catch (error) {
        console.warn("Fullscreen API failed", error);
        set({ isFullScreen: !get().isFullScreen });
      }
    },
  };
}
