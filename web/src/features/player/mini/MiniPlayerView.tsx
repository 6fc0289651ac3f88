// What the window shows as the mini player: a drag strip with the way back, the playing song
// with its like button and progress, and the transport and volume. Every control goes through
// the playback commands, so the mini player drives a remote device like the full player.
import { Maximize2, Pause, Play, Repeat, Repeat1, Shuffle, SkipBack, SkipForward, Volume1, Volume2, VolumeX } from "lucide-react";
import type { WheelEvent } from "react";
import { resolveArtworkUrl } from "@/api";
import { AddToLibraryIcon, cn, LiquidBackdropView, SavedInLibraryIcon } from "@/design";
import { startDraggingWindow } from "@/host";
import { useUIStore } from "@/features/notify";
import { joinArtistNames } from "../bar/format";
import { TrackLike } from "../bar/trackLike";
import { playbackCommands } from "../playbackCommands";
import { usePlaybackProgress, usePlaybackState } from "../playbackState";
import { exitMiniPlayer } from "./miniPlayerWindow";

export const likeFailedMessage = "Could not update Liked Songs.";

/** Minutes and two-digit seconds, whole seconds rounded down; no hours; below zero is 0:00. */
export function miniTime(ms: number): string {
  const total = Number.isFinite(ms) && ms > 0 ? Math.floor(ms / 1000) : 0;
  return `${Math.floor(total / 60)}:${String(total % 60).padStart(2, "0")}`;
}

/** The volume a wheel step asks for: ±0.05, to two decimals (the player clamps it). */
export function wheelVolume(level: number, deltaY: number): number {
  return Math.round((level + (deltaY < 0 ? 0.05 : -0.05)) * 100) / 100;
}

const button =
  "grid size-8 place-items-center rounded-full text-textMuted outline-none transition-colors hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-40";

function ProgressRow() {
  const { progressMs, durationMs } = usePlaybackProgress();
  const fill = durationMs > 0 ? Math.min(1, progressMs / durationMs) : 0;
  return (
    <div className="flex items-center gap-2 text-[11px] tabular-nums text-textMuted">
      <span>{miniTime(progressMs)}</span>
      <div className="relative h-3 flex-1">
        <div aria-hidden className="absolute inset-x-0 top-1/2 h-1 -translate-y-1/2 overflow-hidden rounded-full bg-white/15">
          <div className="h-full rounded-full bg-textBright" style={{ width: `${fill * 100}%` }} />
        </div>
        <input
          type="range"
          aria-label="Seek"
          min={0}
          max={Math.max(1, durationMs)}
          step={1000}
          value={Math.min(progressMs, durationMs)}
          disabled={durationMs <= 0}
          onChange={(event) => playbackCommands.seek(Number(event.currentTarget.value))}
          className="absolute inset-0 h-full w-full cursor-pointer opacity-0 disabled:cursor-not-allowed"
        />
      </div>
      <span>{miniTime(durationMs)}</span>
    </div>
  );
}

function VolumeControl() {
  const { volume, isMuted } = usePlaybackState();
  const level = isMuted ? 0 : volume;
  const Icon = level <= 0 ? VolumeX : level < 0.5 ? Volume1 : Volume2;
  const onWheel = (event: WheelEvent) => playbackCommands.setVolume(wheelVolume(level, event.deltaY));
  return (
    <div className="flex items-center gap-1" onWheel={onWheel} data-testid="mini-volume">
      <button type="button" aria-label={level === 0 ? "Unmute" : "Mute"} onClick={() => playbackCommands.toggleMute()} className={button}>
        <Icon aria-hidden className="size-4" />
      </button>
      <input
        type="range"
        aria-label="Volume"
        min={0}
        max={1}
        step={0.01}
        value={level}
        onChange={(event) => playbackCommands.setVolume(Number(event.currentTarget.value))}
        className="h-1 w-20 cursor-pointer accent-[var(--color-brand)]"
      />
    </div>
  );
}

export function MiniPlayerView() {
  const { nowPlaying, isPlaying, shuffle, repeatMode, remote, canControl } = usePlaybackState();
  const disabled = !nowPlaying || !canControl;
  return (
    // The shell's surface: its own stacking context, so the backdrop shows above the page's
    // background, and the theme's tokens for the text and buttons over it.
    <section aria-label="Mini player" className="liquid-shell relative flex h-screen flex-col overflow-hidden text-textBase">
      <LiquidBackdropView background="artwork" artworkUrl={nowPlaying?.artworkUrl ?? null} />
      <div className="relative flex h-7 shrink-0 items-center justify-center" onMouseDown={(event) => event.button === 0 && void startDraggingWindow().catch(() => undefined)}>
        <span aria-hidden className="h-1 w-10 rounded-full bg-white/30" />
        <button
          type="button"
          aria-label="Back to the full app"
          title="Back to the full app"
          onMouseDown={(event) => event.stopPropagation()}
          onClick={() => void exitMiniPlayer()}
          className="absolute right-1 top-0.5 grid size-6 place-items-center rounded text-textMuted outline-none hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand"
        >
          <Maximize2 aria-hidden className="size-3.5" />
        </button>
      </div>
      <div className="flex min-h-0 flex-1 items-center gap-3 px-3">
        <div className="size-[68px] shrink-0 overflow-hidden rounded-md bg-white/10">
          {nowPlaying?.artworkUrl && <img src={resolveArtworkUrl(nowPlaying.artworkUrl, 160)} alt="" className="size-full object-cover" />}
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <div className="flex min-w-0 items-center gap-2">
            <p className="min-w-0 flex-1 truncate text-sm font-semibold text-textBright">{nowPlaying?.title ?? "Nothing playing"}</p>
            <TrackLike trackId={nowPlaying?.id ?? null}>
              {(like) => (
                <button
                  type="button"
                  aria-label={like.isLiked ? "Remove from Liked Songs" : "Add to Liked Songs"}
                  aria-pressed={like.isLiked}
                  onClick={() => {
                    if (!nowPlaying) return;
                    void like.toggle().then((outcome) => {
                      if (outcome === "failed") useUIStore.getState().showError(likeFailedMessage);
                    });
                  }}
                  className={cn(button, "size-6", like.isLiked && "text-brand hover:text-brand")}
                >
                  {like.isLiked ? <SavedInLibraryIcon className="size-4" /> : <AddToLibraryIcon className="size-4" />}
                </button>
              )}
            </TrackLike>
          </div>
          <p className="truncate text-xs text-textMuted">{nowPlaying ? joinArtistNames(nowPlaying.artists) : "Pick something in the full app"}</p>
          {remote && <p className="truncate text-xs text-brand">Listening on {remote.name}</p>}
          <ProgressRow />
        </div>
      </div>
      <div className="flex shrink-0 items-center justify-between px-3 pb-2">
        <div className="flex items-center gap-1">
          <button type="button" aria-label="Shuffle" aria-pressed={shuffle !== "off"} disabled={disabled} onClick={() => playbackCommands.toggleShuffle()} className={cn(button, shuffle !== "off" && "text-brand")}>
            <Shuffle aria-hidden className="size-4" />
          </button>
          <button type="button" aria-label="Previous" disabled={disabled} onClick={() => playbackCommands.previous()} className={button}>
            <SkipBack aria-hidden className="size-4" fill="currentColor" />
          </button>
          <button
            type="button"
            aria-label={isPlaying ? "Pause" : "Play"}
            disabled={disabled}
            onClick={() => playbackCommands.togglePlayback()}
            className="grid size-9 place-items-center rounded-full bg-textBright text-base outline-none focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-40"
          >
            {isPlaying ? <Pause aria-hidden className="size-4" fill="currentColor" /> : <Play aria-hidden className="size-4" fill="currentColor" />}
          </button>
          <button type="button" aria-label="Next" disabled={disabled} onClick={() => playbackCommands.next()} className={button}>
            <SkipForward aria-hidden className="size-4" fill="currentColor" />
          </button>
          <button type="button" aria-label="Repeat" aria-pressed={repeatMode !== "off"} disabled={disabled} onClick={() => playbackCommands.cycleRepeatMode()} className={cn(button, repeatMode !== "off" && "text-brand")}>
            {repeatMode === "track" ? <Repeat1 aria-hidden className="size-4" /> : <Repeat aria-hidden className="size-4" />}
          </button>
        </div>
        <VolumeControl />
      </div>
    </section>
  );
}
