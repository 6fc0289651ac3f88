// The one way in for every transport control: the player bar, the mini player, the
// now-playing views, the keyboard and the system's media controls.
import { useConnectClientHolder } from "./connect/connectHolder";
import { createPlaybackController, type PlaybackCommands } from "./connect/playbackController";
import { usePlayerStore } from "./playerStore";

export type { PlaybackCommands };

/** The page's single playback controller. */
export const playbackController = createPlaybackController({
  client: () => useConnectClientHolder.getState().client,
  local: () => {
    const player = usePlayerStore.getState();
    return {
      togglePlayback: () => player.togglePlayback(),
      resume: () => player.resume(),
      pause: () => player.pause(),
      next: () => player.next(),
      previous: () => player.previous(),
      seek: (ms) => player.seek(ms),
      setVolume: (v) => player.setVolume(v),
      toggleMute: () => player.toggleMute(),
      toggleShuffle: () => player.toggleShuffle(),
      cycleRepeatMode: () => player.cycleRepeatMode(),
    };
  },
});

export const playbackCommands: PlaybackCommands = playbackController.commands;
