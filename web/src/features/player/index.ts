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
export { DeviceVolumeRow } from "./bar/volume";
export {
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
export { savePlaybackPreference, updatePreferencesAction, type PlaybackPreferenceName } from "./playbackPreferences";
export { SoundSettings, normalizationTargets, spatialOptions } from "./sound/SoundSettings";
export { EqualizerCurve, SegmentedControl, SliderRow, type SegmentedControlProps, type SliderRowProps } from "./sound/soundControls";
export { formatDb, formatFrequency } from "./sound/soundFormats";
export { findActiveLyricLine, LyricsView, lyricLeadMs, lyricScrollPauseMs } from "./lyrics/LyricsView";
export {
  connectDeviceDescriptor,
  createRealtimeConnection,
  installationId,
  nextCid,
  openConnectSocket,
  openTicketedSocket,
  parseFrame,
  platformOf,
  realtimeSubprotocols,
  type ConnectDeviceDescriptor,
  type IncomingFrame,
  type RealtimeConnection,
  type RealtimeConnectionOptions,
  type RealtimePhase,
} from "./realtime/connection";
export { createJamClient, type JamClient, type JamClientHandlers, type JamClientOptions, type JamPhase } from "./jam/jamClient";
export { startJamSessionRunner, sessionSyncDebounceMs, type JamRunnerOptions } from "./jam/jamRunner";
export {
  clearPresence,
  createPresenceReporter,
  presenceDeviceId,
  presenceReport,
  sendPresence,
  startPresenceReporting,
  type PresenceReport,
  type PresenceReporter,
} from "./presence/presence";
export {
  createConnectClient,
  describePlaylistActivity,
  forgetDevice,
  localPlayerAdapter,
  toConnectTrack,
  type ConnectClient,
  type PlayerAdapter,
  type TransferOutcome,
} from "./connect/connectClient";
export type { PlaylistChangedMessage } from "./connect/connectMessages";
export {
  ConnectProvider,
  useActiveRemoteDevice,
  useConnectClient,
  useConnectStore,
  useFriendNowPlaying,
  usePlaylistChanged,
} from "./connect/ConnectProvider";
export {
  CurrentDeviceHeader,
  DeviceIcon,
  DeviceListItem,
  DevicePickerButton,
  RemotePlaybackBanner,
  timeSinceSeen,
} from "./connect/DevicePicker";
export { clampPercent, formatDuration, joinArtistNames } from "./bar/format";
