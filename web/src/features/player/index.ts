// The player feature as other features see it.
export { AudioProvider, useAudioEngine, type AudioEngineHandle, type AudioProviderProps } from "./AudioProvider";
export { handlePlayRejection, type AudioEngine } from "./audio/audioSession";
export { setOfflinePlayback, type OfflinePlayback } from "./audio/offlinePlayback";
export { prefetchStreamUrl, resolveStreamUrl } from "./audio/streamUrl";
export {
  currentNowPlaying,
  handleMediaCommand,
  mediaCommandEvent,
  sendMediaClear,
  sendMediaUpdate,
  startMediaSessionBridge,
  type MediaCommand,
  type NowPlaying,
} from "./mediaSession";
export { playbackCommands, playbackController, type PlaybackCommands } from "./playbackCommands";
export {
  playbackContextLabel,
  usePlaybackProgress,
  usePlaybackState,
  useRemotePlaybackDevice,
  type PlaybackProgressView,
  type PlaybackStateView,
} from "./playbackState";
export {
  activeRemoteDevice,
  idleConnectState,
  setConnectClient,
  useConnectClientHolder,
  type ConnectClientLike,
  type ConnectCommand,
  type ConnectDevice,
  type ConnectPlaybackState,
  type ConnectState,
  type ConnectTrack,
  type DeviceKind,
} from "./connect/connectHolder";
export {
  createPlaybackController,
  fromConnectTrack,
  type LocalPlayerCommands,
  type PendingIntent,
  type PlaybackController,
  type RemotePlaybackView,
} from "./connect/playbackController";
export { enterMiniPlayer, exitMiniPlayer, miniPlayerLoader, MiniPlayerView, toggleMiniPlayer, useMiniPlayer } from "./miniPlayer";
export {
  DevicePickerButton,
  DeviceVolumeRow,
  FullScreenButton,
  MiniPlayerButton,
  NowPlayingInfo,
  NowPlayingViewButton,
  PlaybackStatusBanner,
  playbackErrorTone,
  PlayerBar,
  PlayerVolumeControls,
} from "./bar/PlayerBar";
export { PlayerControls } from "./bar/PlayerControls";
export { ProgressBar } from "./bar/ProgressBar";
export { setTrackLikeState, type TrackLikeStateComponent, type TrackLikeView } from "./bar/trackLike";
export { usePlayLoggedStore } from "./playLoggedStore";
export type { PlayLoggedState } from "./playLoggedStore";
export { playerRoutes } from "./routes";
export {
  hasNextItem,
  initialPlayerFields,
  isJamControlDenied,
  isJamRemotePlayback,
  markQueueSignature,
  restartThresholdMs,
  syncJamSession,
  usePlayerStore,
} from "./playerStore";
export type {
  NetworkHold,
  NowPlayingTrack,
  PlaybackContext,
  PlaybackPreferences,
  PlayerActions,
  PlayerFields,
  PlayerState,
  PlayerStatus,
  PlayTrackOptions,
  QueueItem,
  QueueItemSource,
  RepeatMode,
  ShuffleMode,
  Track,
} from "./playerTypes";
export {
  classifyHttpStatus,
  classifyPlaybackError,
  decidePlaybackRecovery,
  initialRecoveryState,
  mediaErrorCode,
  playbackError,
  playbackErrorMessages,
  playbackRecoveryPolicy,
  skippedSongMessage,
  type PlaybackError,
  type PlaybackErrorCode,
  type RecoveryDecision,
  type RecoveryState,
} from "./playbackErrors";
export {
  clamp01,
  fetchSmartShuffleTracks,
  knownTrackIds,
  makeQueueItem,
  queueSignature,
  radioStationIdOf,
  smartShuffleSeedIds,
  unknownPlaybackContext,
} from "./queue/queueItems";
export { loadSmartShuffleRecommendations, scheduleSmartShuffleRefill } from "./queue/smartShuffle";
export { jamBindingFromSeed, jamSessionSignature, type JamBinding, type JamRole } from "./jam/jamBinding";
export {
  driftCorrection,
  estimateClockOffset,
  extrapolatePosition,
  type ClockSample,
  type DriftCorrection,
} from "./jam/jamClock";
export {
  broadcastJamIntent,
  emitJamBroadcast,
  hasJamBroadcaster,
  isJamEchoWindow,
  jamDebugLog,
  jamTrackMatches,
  queueSignatureOf,
  registerJamBroadcaster,
  withoutBroadcast,
  type JamBroadcaster,
  type JamIntent,
  type JamMessage,
} from "./jam/jamBridge";
export { randomUuid } from "./jam/randomUuid";
export { NowPlayingPanel, NowPlayingView, QueuePanel } from "./components/PlayerPanels";
/** The mini-player module, loaded when the shortcut asks for it. */
export const loadMiniPlayer = () => import("./miniPlayer");
export {
  applyPresetToEffects,
  builtInPresets,
  cleanPresetName,
  defaultAudioEffects,
  effectLimits,
  equalizerFrequencies,
  equalizerResponse,
  logFrequencies,
  loudnessTargets,
  sanitizeAudioEffects,
  sanitizeEffectsSettings,
} from "./audioEffects";
export type { AudioEffects, AudioEffectsSettings, EqualizerBand, EqualizerPreset, LoudnessTarget, SoundProfile, SpatialMode } from "./audioEffects";
export { audioEffectsStorageKey, createAudioEffectsStore, syncAudioEffectsWithAccount, useAudioEffectsStore } from "./audioEffectsStore";
export type { AudioEffectsStore } from "./audioEffectsStore";
export { CrossfadeEngine, getCrossfadeEngine } from "./sound/crossfadeEngine";
export type { EngineNode } from "./sound/crossfadeEngine";
export { defaultEngineSound, EffectsChain, makeReverbImpulse } from "./sound/effectsChain";
export type { EngineSound } from "./sound/effectsChain";
export { clampPercent, formatDuration, joinArtistNames } from "./bar/format";
