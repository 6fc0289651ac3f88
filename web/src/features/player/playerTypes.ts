// The shapes the player store holds and the state its helpers read.
import type { NetworkHold, TrackView } from "@/api";
import type { PlaybackContextType, RepeatMode, ShuffleMode, UserPreferences } from "@/api/contracts";
import type { JamBinding } from "./jam/jamBinding";
import type { PlaybackError, PlaybackErrorCode, RecoveryState } from "./playbackErrors";

export type { NetworkHold, RepeatMode, ShuffleMode };

export type Track = TrackView;

/** The loaded track as the shell shows it. */
export type NowPlayingTrack = Track;

export interface PlaybackContext {
  type: PlaybackContextType;
  id: string | null;
  label: string | null;
}

export type QueueItemSource = "user" | "context" | "smart" | "autoplay" | "jam";

export interface QueueItem {
  uid: string;
  track: Track;
  addedByUserId: string | null;
  source: QueueItemSource;
}

export type PlayerStatus = "idle" | "loading" | "ready" | "playing" | "paused" | "stalled" | "error";

export interface PlayTrackOptions {
  source?: QueueItemSource;
  context?: PlaybackContext;
  contextTracks?: readonly Track[];
  startPositionMs?: number;
}

export type PlaybackPreferences = Partial<
  Pick<
    UserPreferences,
    "autoplay" | "gaplessPlayback" | "volumeNormalization" | "autoResume" | "rememberQueue" | "crossfadeSeconds" | "defaultVolume"
  >
>;

export interface PlayerFields {
  nowPlaying: Track | null;
  context: PlaybackContext;
  queue: QueueItem[];
  originalQueue: QueueItem[];
  queueIndex: number;
  history: string[];
  isPlaying: boolean;
  volume: number;
  isMuted: boolean;
  progress: number;
  duration: number;
  buffered: number;
  shuffle: ShuffleMode;
  repeatMode: RepeatMode;
  status: PlayerStatus;
  error: PlaybackError | null;
  recovery: RecoveryState;
  networkHold: NetworkHold | null;
  seekNonce: number;
  pendingSeekMs: number | null;
  loadNonce: number;
  jam: JamBinding | null;
  clockOffsetMs: number;
  isScrubbing: boolean;
  isFullScreen: boolean;
  isFetchingRecommendations: boolean;
  crossfadeDurationMs: number;
  immediateFade: boolean;
  autoplay: boolean;
  gaplessPlayback: boolean;
  volumeNormalization: boolean;
  autoResume: boolean;
  rememberQueue: boolean;
}

export interface PlayerActions {
  playTrack(track: Track, options?: PlayTrackOptions): void;
  pause(): void;
  resume(): void;
  togglePlayback(): void;
  seek(positionMs: number): void;
  next(immediateFade?: boolean): void;
  previous(immediateFade?: boolean): void;
  jumpToQueueIndex(index: number): void;
  addToQueue(track: Track, source?: QueueItemSource): void;
  playNow(track: Track, source?: QueueItemSource): void;
  enqueueTracks(tracks: readonly Track[], source?: QueueItemSource): void;
  removeFromQueue(uid: string): void;
  reorderQueue(from: number, to: number): void;
  setUpcomingQueue(items: readonly QueueItem[]): void;
  clearQueue(): void;
  setVolume(volume: number): void;
  setCrossfadeDuration(ms: number): void;
  toggleMute(): void;
  toggleShuffle(): void;
  cycleRepeatMode(): void;
  beginScrub(): void;
  endScrub(positionMs: number): void;
  reportProgress(ms: number): void;
  reportDuration(ms: number): void;
  reportBuffered(ms: number): void;
  reportStatus(status: PlayerStatus): void;
  reportEnded(): void;
  reportCrossfadeTrigger(): void;
  reportError(code: PlaybackErrorCode, retryAfterSeconds?: number | null): void;
  clearError(): void;
  bindJam(binding: JamBinding): void;
  applyRemoteTrack(track: Track): void;
  applyRemoteQueue(tracks: readonly Track[], index: number): void;
  applyJamState(binding: JamBinding): void;
  applyJamDisconnected(): void;
  leaveJam(): void;
  setClockOffset(ms: number): void;
  setIsFullScreen(value: boolean): void;
  toggleFullScreen(): Promise<void>;
  hydratePreferences(prefs: PlaybackPreferences): void;
}

export type PlayerState = PlayerFields & PlayerActions;

export type GetPlayerState = () => PlayerState;
export type SetPlayerState = (partial: Partial<PlayerFields>) => void;
