// One row of a track list: position, artwork, title with an explicit badge, artists and
// duration. Activating it plays the track in its list (or pauses and resumes it when it
// is the current one); an unavailable row does nothing.
import type { MouseEvent } from "react";
import { Pause, Play } from "lucide-react";
import { bareTrackId, resolveArtworkUrl, type TrackView } from "@/api";
import type { PlaybackContextType } from "@/api/contracts";
import { isJamControlDenied, usePlayerStore } from "@/features/player";

export interface TrackRowContext {
  type: PlaybackContextType;
  id: string | null;
  label: string | null;
}

export interface TrackRowProps {
  index: number;
  track: TrackView;
  contextTracks: TrackView[];
  variant?: "default" | "compact";
  showArtwork?: boolean;
  isUnavailable?: boolean;
  playbackContext?: TrackRowContext;
  onPlay?: () => void;
  onRequestMenu?: (event: MouseEvent) => void;
}

export function formatDuration(ms: number): string {
  if (!Number.isFinite(ms) || ms < 0) return "0:00";
  const total = Math.floor(ms / 1000);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = String(total % 60).padStart(2, "0");
  return hours > 0 ? `${hours}:${String(minutes).padStart(2, "0")}:${seconds}` : `${minutes}:${seconds}`;
}

export function TrackRow({ index, track, contextTracks, variant = "default", showArtwork = true, isUnavailable = false, playbackContext, onPlay, onRequestMenu }: TrackRowProps) {
  const isCurrent = usePlayerStore((state) => state.nowPlaying !== null && bareTrackId(state.nowPlaying.id) === bareTrackId(track.id));
  const isPlaying = usePlayerStore((state) => state.isPlaying) && isCurrent;
  const artists = track.artists.map((artist) => artist.name).join(", ");

  const activate = () => {
    const store = usePlayerStore.getState();
    if (isUnavailable || isJamControlDenied(store)) return;
    if (onPlay) return onPlay();
    if (isCurrent) return isPlaying ? store.pause() : store.resume();
    store.playTrack(track, {
      contextTracks,
      context: playbackContext ?? { type: "playlist", id: null, label: track.albumTitle },
    });
  };

  return (
    <li
      onContextMenu={onRequestMenu}
      onDoubleClick={activate}
      aria-disabled={isUnavailable || undefined}
      className={`group grid grid-cols-[2rem_minmax(0,1fr)_auto] items-center gap-3 rounded-lg px-2 ${variant === "compact" ? "py-1" : "py-2"} ${isUnavailable ? "opacity-50" : "hover:bg-white/8"}`}
    >
      <span className="relative grid size-8 place-items-center text-sm tabular-nums text-textMuted">
        <span className={isUnavailable ? "" : "group-focus-within:opacity-0 group-hover:opacity-0"}>{index + 1}</span>
        {!isUnavailable && (
          <button
            type="button"
            aria-label={`${isPlaying ? "Pause" : "Play"} ${track.title}`}
            onClick={activate}
            className="absolute inset-0 grid place-items-center rounded text-textBase opacity-0 outline-none group-hover:opacity-100 focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-brand"
          >
            {isPlaying ? <Pause aria-hidden className="size-4" fill="currentColor" /> : <Play aria-hidden className="size-4" fill="currentColor" />}
          </button>
        )}
      </span>
      <span className="flex min-w-0 items-center gap-3">
        {showArtwork &&
          (track.artworkUrl ? (
            <img src={resolveArtworkUrl(track.artworkUrl, 80)} alt="" loading="lazy" decoding="async" className="size-10 shrink-0 rounded object-cover" />
          ) : (
            <span aria-hidden className="size-10 shrink-0 rounded bg-white/8" />
          ))}
        <span className="min-w-0">
          <span className={`block truncate font-medium ${isCurrent ? "text-brand" : ""}`}>{track.title}</span>
          <span className="flex items-center gap-1.5 text-sm text-textMuted">
            {track.isExplicit && (
              <span aria-label="Explicit" className="rounded-sm bg-white/60 px-1 text-[10px] font-bold text-base">
                E
              </span>
            )}
            <span className="truncate">{artists}</span>
          </span>
        </span>
      </span>
      <span className="text-sm tabular-nums text-textMuted">{formatDuration(track.durationMs)}</span>
    </li>
  );
}
