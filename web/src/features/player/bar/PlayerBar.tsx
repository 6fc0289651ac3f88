// The strip at the bottom of every signed-in screen: what plays, the transport, the seek bar,
// the volume and the view buttons, with the playback status banner above it.
import { motion, useReducedMotion } from "framer-motion";
import { Maximize2, Music, PanelRight, PictureInPicture2, TriangleAlert, WifiOff, X } from "lucide-react";
import type { MouseEvent } from "react";
import { bareTrackId } from "@/api";
import {
  AddToLibraryIcon,
  AppLink,
  cn,
  PreloadedImage,
  QueueIcon,
  SavedInLibraryIcon,
  Tooltip,
  useSidePanelStore,
} from "@/design";
import { DevicePickerButton, RemotePlaybackBanner } from "../connect/DevicePicker";
import { miniPlayerLoader } from "../miniPlayerStore";
import type { PlaybackErrorCode } from "../playbackErrors";
import { usePlaybackState } from "../playbackState";
import { usePlayerStore } from "../playerStore";
import { controlButton, PlayerControls } from "./PlayerControls";
import { ProgressBar } from "./ProgressBar";
import { TrackLike } from "./trackLike";
import { VolumeSlider } from "./volume";

export type PlaybackErrorTone = "warning" | "announcement" | "negative";

export function playbackErrorTone(code: PlaybackErrorCode): PlaybackErrorTone {
  if (code === "rate_limited" || code === "gateway_unavailable" || code === "offline") return "warning";
  if (code === "autoplay_blocked") return "announcement";
  return "negative";
}

const toneClass: Record<PlaybackErrorTone, string> = {
  warning: "border-warning/40 text-warning",
  announcement: "border-announcement/40 text-announcement",
  negative: "border-negative/40 text-negative",
};

export function PlaybackStatusBanner() {
  const error = usePlayerStore((state) => state.error);
  const reduceMotion = useReducedMotion();
  if (!error) return null;
  const Icon = error.code === "offline" ? WifiOff : TriangleAlert;
  return (
    <motion.div
      role="status"
      aria-live="polite"
      initial={reduceMotion ? false : { opacity: 0, y: 8 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ duration: 0.24 }}
      className={cn(
        "liquid-chrome absolute bottom-full left-1/2 mb-2 flex max-w-[min(90vw,640px)] -translate-x-1/2 items-center gap-3 rounded-full border px-4 py-2 text-sm",
        toneClass[playbackErrorTone(error.code)],
      )}
    >
      <Icon aria-hidden className="size-4 shrink-0" />
      <span className="min-w-0 text-textBase">
        {error.message}
        {error.retryAfterSeconds != null && <span className="ml-2 tabular-nums text-textMuted">{error.retryAfterSeconds}s</span>}
      </span>
      <button
        type="button"
        aria-label="Dismiss"
        onClick={() => usePlayerStore.getState().clearError()}
        className="grid size-6 shrink-0 place-items-center rounded-full text-textMuted outline-none hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand"
      >
        <X aria-hidden className="size-4" />
      </button>
    </motion.div>
  );
}

export function NowPlayingInfo() {
  const { nowPlaying } = usePlaybackState();
  return (
    <div className="flex min-w-0 items-center gap-3">
      <div className="relative size-14 shrink-0 overflow-hidden rounded-md bg-white/8">
        {nowPlaying?.artworkUrl ? (
          <PreloadedImage src={nowPlaying.artworkUrl} className="size-full object-cover" />
        ) : (
          <span aria-hidden className="grid size-full place-items-center text-textMuted">
            <Music className="size-5" />
          </span>
        )}
      </div>
      <div className="min-w-0">
        {nowPlaying ? (
          <AppLink href={`/track/${encodeURIComponent(bareTrackId(nowPlaying.id))}`} className="block truncate text-sm font-semibold text-textBright link-focus hover:underline">
            {nowPlaying.title}
          </AppLink>
        ) : (
          <p className="truncate text-sm font-semibold text-textBright">Nothing playing</p>
        )}
        <p className="truncate text-xs text-textMuted">
          {nowPlaying
            ? nowPlaying.artists.map((artist, position) => (
                <span key={`${artist.id}-${position}`}>
                  {position > 0 && ", "}
                  <AppLink href={`/artist/${encodeURIComponent(bareTrackId(artist.id))}`} className="link-focus hover:text-textBright hover:underline">
                    {artist.name}
                  </AppLink>
                </span>
              ))
            : "Pick a track to start"}
        </p>
      </div>
      <div className="hidden shrink-0 min-[576px]:block">
        <TrackLike trackId={nowPlaying?.id ?? null}>
          {(like) => (
            <Tooltip content={like.isLiked ? "Remove from Your Library" : "Save to Your Library"}>
              <button
                type="button"
                aria-label="Save to your library"
                aria-pressed={like.isLiked}
                disabled={!nowPlaying || like.busy}
                onClick={() => void like.toggle()}
                className={cn(controlButton, like.isLiked && "text-brand hover:text-brand")}
              >
                {like.isLiked ? <SavedInLibraryIcon className="size-4" /> : <AddToLibraryIcon className="size-4" />}
              </button>
            </Tooltip>
          )}
        </TrackLike>
      </div>
    </div>
  );
}

export function PlayerVolumeControls({ hideQueue = false }: { hideQueue?: boolean }) {
  const queueOpen = useSidePanelStore((state) => state.queuePanelOpen);
  const queued = usePlayerStore((state) => state.queue.length);
  return (
    <div className="flex items-center gap-2">
      {!hideQueue && (
        <div className="hidden min-[576px]:block">
          <Tooltip content="Queue">
            <button
              type="button"
              aria-label="Queue"
              aria-pressed={queueOpen}
              onClick={() => useSidePanelStore.getState().toggleQueuePanel()}
              className={cn(controlButton, queueOpen && "text-brand hover:text-brand")}
            >
              <QueueIcon className="size-4" />
              {queued > 0 && <span className="sr-only">{queued} queued</span>}
            </button>
          </Tooltip>
        </div>
      )}
      <VolumeSlider label="Volume" sliderClassName="hidden min-[576px]:block" />
    </div>
  );
}

export function NowPlayingViewButton() {
  const open = useSidePanelStore((state) => state.nowPlayingPanelOpen);
  return (
    <Tooltip content="Now Playing View">
      <button
        type="button"
        aria-label="Now Playing View"
        aria-pressed={open}
        onClick={() => useSidePanelStore.getState().toggleNowPlayingPanel()}
        className={cn(controlButton, open && "text-brand hover:text-brand")}
      >
        <PanelRight aria-hidden className="size-4" />
      </button>
    </Tooltip>
  );
}

export function MiniPlayerButton() {
  return (
    <Tooltip content="Mini player">
      <button type="button" aria-label="Open mini player" onClick={() => void miniPlayerLoader.enter()} className={controlButton}>
        <PictureInPicture2 aria-hidden className="size-4" />
      </button>
    </Tooltip>
  );
}

export function FullScreenButton() {
  const on = usePlayerStore((state) => state.isFullScreen);
  return (
    <Tooltip content="Full screen">
      <button
        type="button"
        aria-label="Full screen view"
        onClick={() => void usePlayerStore.getState().toggleFullScreen()}
        className={cn(controlButton, on && "text-brand hover:text-brand")}
      >
        <Maximize2 aria-hidden className="size-4" />
      </button>
    </Tooltip>
  );
}

/** Whether a click on the bar landed on one of its controls rather than on its empty area. */
function onControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('button, a, input, [role="slider"]') !== null;
}

export function PlayerBar() {
  const reduceMotion = useReducedMotion();
  const openFullScreen = (event: MouseEvent) => {
    if (!onControl(event.target)) void usePlayerStore.getState().toggleFullScreen();
  };
  return (
    <motion.footer
      aria-label="Playback controls"
      data-testid="player-bar"
      initial={reduceMotion ? false : { y: 24, opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      transition={{ type: "spring", stiffness: 260, damping: 30 }}
      onClick={openFullScreen}
      className="relative shrink-0"
    >
      <RemotePlaybackBanner />
      <PlaybackStatusBanner />
      <div className="mx-auto grid w-full max-w-[1800px] grid-cols-[minmax(0,1fr)_auto_auto] items-center gap-x-4 gap-y-1 px-4 py-2 md:grid-cols-[minmax(0,1fr)_minmax(240px,1.3fr)_minmax(0,1fr)]">
        <div className="md:row-span-2">
          <NowPlayingInfo />
        </div>
        <PlayerControls className="md:col-start-2 md:row-start-1" />
        <div className="flex items-center justify-end gap-2 md:col-start-3 md:row-span-2 md:row-start-1">
          <span className="hidden md:contents">
            <NowPlayingViewButton />
            <MiniPlayerButton />
          </span>
          <DevicePickerButton />
          <span className="hidden md:contents">
            <PlayerVolumeControls />
          </span>
          <FullScreenButton />
        </div>
        <ProgressBar className="col-span-3 md:col-span-1 md:col-start-2 md:row-start-2" />
      </div>
    </motion.footer>
  );
}
