// The player feature as other features see it.
export { AudioProvider } from "./AudioProvider";
export { setOfflinePlayback, type OfflinePlayback } from "./audio/offlinePlayback";
export { prefetchStreamUrl } from "./audio/streamUrl";
export { startMediaSessionBridge } from "./mediaSession";
export { playbackCommands } from "./playbackCommands";
export { playbackContextLabel, usePlaybackState } from "./playbackState";
export {
  setConnectClient,
  useConnectClientHolder,
  type ConnectDevice,
  type ConnectState,
} from "./connect/connectHolder";
export { MiniPlayerView, restoreWindowAfterReload, useMiniPlayer } from "./miniPlayer";
export { PlayerBar, PlayerVolumeControls } from "./bar/PlayerBar";
export { PlayerControls } from "./bar/PlayerControls";
export { ProgressBar } from "./bar/ProgressBar";
export { setTrackLikeState } from "./bar/trackLike";
export { usePlayLoggedStore } from "./playLoggedStore";
export { isJamControlDenied, usePlayerStore } from "./playerStore";
export type { PlaybackContext, PlayerState, PlayTrackOptions, QueueItem, Track } from "./playerTypes";
export { jamBindingFromSeed } from "./jam/jamBinding";
export { randomUuid } from "./jam/randomUuid";
/** The mini-player module, loaded when the shortcut asks for it. */
export const loadMiniPlayer = () => import("./miniPlayer");
export { updatePreferencesAction } from "./playbackPreferences";
export { SoundSettings } from "./sound/SoundSettings";
export { SliderRow, type SliderRowProps } from "./sound/soundControls";
export { LyricsView } from "./lyrics/LyricsView";
export { startJamSessionRunner } from "./jam/jamRunner";
export { clearPresence, startPresenceReporting } from "./presence/presence";
export {
  createConnectClient,
  describePlaylistActivity,
  localPlayerAdapter,
  type ConnectClient,
} from "./connect/connectClient";
export { ConnectProvider, useConnectClient, useFriendNowPlaying, usePlaylistChanged } from "./connect/ConnectProvider";
export { DevicePickerButton, RemotePlaybackBanner } from "./connect/DevicePicker";
export { formatDuration, joinArtistNames } from "./bar/format";
