// The action bar of one song (its page and the now-playing panel): the big play button, the
// like button and "More options" with the song's menu.
import { Ellipsis, Pause, Play } from "lucide-react";
import { isSameTrack, type TrackView } from "@/api";
import { AddToLibraryIcon, cn, ContextMenu, SavedInLibraryIcon, useAppNavigate, useContextMenu } from "@/design";
import { isJamControlDenied, usePlayerStore } from "@/features/player";
import { useTrackLike } from "./trackServices";
import { trackMenuItems } from "./trackMenu";

export interface TrackActionProps {
  track: TrackView;
  contextTracks?: readonly TrackView[];
  contextLabel: string;
}

/** The round play button of one song: pauses or resumes it while current, else starts it. */
export function TrackPlayButton({ track, contextTracks, contextLabel }: TrackActionProps) {
  const isCurrent = usePlayerStore((state) => state.nowPlaying !== null && isSameTrack(state.nowPlaying.id, track.id));
  const isPlaying = usePlayerStore((state) => state.isPlaying) && isCurrent;
  const canControl = usePlayerStore((state) => !isJamControlDenied(state));
  const press = () => {
    const player = usePlayerStore.getState();
    if (isJamControlDenied(player)) return;
    if (isCurrent) return isPlaying ? player.pause() : player.resume();
    player.playTrack(track, { contextTracks, context: { type: "album", id: track.albumId, label: contextLabel } });
  };
  return (
    <button
      type="button"
      disabled={!canControl}
      aria-label={`${isPlaying ? "Pause" : "Play"} ${track.title}`}
      onClick={press}
      className="grid size-14 place-items-center rounded-full bg-brand text-black outline-none transition hover:scale-105 focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-base disabled:opacity-60 motion-reduce:transition-none"
    >
      {isPlaying ? <Pause aria-hidden className="size-6" fill="currentColor" /> : <Play aria-hidden className="size-6" fill="currentColor" />}
    </button>
  );
}

export function TrackContextMenu({ track, contextTracks, contextLabel }: TrackActionProps) {
  const like = useTrackLike(track.id);
  const menu = useContextMenu();
  const navigate = useAppNavigate();
  return (
    <div className="flex items-center gap-4">
      <TrackPlayButton track={track} contextTracks={contextTracks} contextLabel={contextLabel} />
      <button
        type="button"
        aria-label={like.isLiked ? "Remove from Liked Songs" : "Save to Liked Songs"}
        aria-pressed={like.isLiked}
        disabled={like.busy}
        onClick={() => void like.toggle()}
        className={cn(
          "grid place-items-center rounded-full outline-none transition hover:scale-105 focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-60 motion-reduce:transition-none",
          like.isLiked ? "text-brand" : "text-textMuted hover:text-textBright",
        )}
      >
        {like.isLiked ? <SavedInLibraryIcon width={32} height={32} /> : <AddToLibraryIcon width={32} height={32} />}
      </button>
      <button
        type="button"
        aria-label="More options for this track"
        aria-haspopup="menu"
        onClick={(event) => {
          // From the keyboard the menu opens under the button rather than at the pointer.
          const rect = event.currentTarget.getBoundingClientRect();
          const at = event.detail === 0 ? { preventDefault: () => undefined, clientX: rect.left, clientY: rect.bottom + 8 } : event;
          menu.open(at, trackMenuItems(track, { navigate: navigate.push }));
        }}
        className="grid size-10 place-items-center rounded-full text-textMuted outline-none hover:text-textBright focus-visible:ring-2 focus-visible:ring-brand"
      >
        <Ellipsis aria-hidden className="size-6" />
      </button>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </div>
  );
}
