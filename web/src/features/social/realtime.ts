// The realtime work of the signed-in application, for as long as it is shown: this device's
// presence, the bound shared session, and the full-screen view that takes the whole window.
// Connect has its own provider in the layout.
import { useEffect } from "react";
import { startJamSessionRunner, startPresenceReporting, usePlayerStore } from "@/features/player";

export interface RealtimeConnectionsProps {
  /** The window's own full screen, which the application shell owns. */
  enterFullscreen?: () => Promise<void>;
  exitFullscreen?: () => Promise<void>;
}

/** While mounted, the player's full-screen toggle opens the view with the window in full screen. */
export function swapFullScreenToggle(enter: () => Promise<void>, exit: () => Promise<void>): () => void {
  const previous = usePlayerStore.getState().toggleFullScreen;
  usePlayerStore.setState({
    toggleFullScreen: async () => {
      const player = usePlayerStore.getState();
      if (!player.isFullScreen) {
        player.setIsFullScreen(true);
        await enter();
      } else {
        // Leaving also clears the view's state.
        await exit();
      }
    },
  });
  return () => usePlayerStore.setState({ toggleFullScreen: previous });
}

export function useRealtimeConnections({ enterFullscreen, exitFullscreen }: RealtimeConnectionsProps = {}): null {
  useEffect(() => {
    const stopPresence = startPresenceReporting();
    const stopRunner = startJamSessionRunner();
    return () => {
      stopRunner();
      stopPresence();
    };
  }, []);
  useEffect(() => {
    if (!enterFullscreen || !exitFullscreen) return;
    return swapFullScreenToggle(enterFullscreen, exitFullscreen);
  }, [enterFullscreen, exitFullscreen]);
  return null;
}
