import { Loader2, Pause, Play, Shuffle, Sparkles } from "lucide-react";
import type { TrackView } from "@/api";
import { cn } from "@/design";
import { usePlayerStore } from "@/features/player";
import type { EntityKind } from "../playback/resolvers";
import { useEntityPlayback } from "../playback/useEntityPlayback";

export interface EntityButtonProps {
  kind: EntityKind;
  entityId: string;
  entityName: string;
  preloadedTracks: TrackView[];
}

const roundButton =
  "grid place-items-center rounded-full outline-none transition focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-base disabled:opacity-60";

function ErrorNote({ message }: { message: string | null }) {
  return message ? (
    <p role="alert" className="text-sm text-red-400">
      {message}
    </p>
  ) : null;
}

/** Plays or pauses an album, artist or genre as a whole. */
export function PlayEntityButton({ kind, entityId, entityName, preloadedTracks }: EntityButtonProps) {
  const playback = useEntityPlayback(kind, entityId, preloadedTracks, entityName);
  return (
    <div className="flex items-center gap-3">
      <button
        type="button"
        aria-label={`${playback.isPlaying ? "Pause" : "Play"} ${entityName}`}
        aria-busy={playback.isLoading || undefined}
        disabled={playback.isLoading}
        onClick={() => void playback.toggle()}
        className={cn(roundButton, "size-14 bg-brand text-black hover:scale-105")}
      >
        {playback.isLoading ? (
          <Loader2 aria-hidden className="size-6 animate-spin motion-reduce:animate-none" />
        ) : playback.isPlaying ? (
          <Pause aria-hidden className="size-6" fill="currentColor" />
        ) : (
          <Play aria-hidden className="size-6" fill="currentColor" />
        )}
      </button>
      <ErrorNote message={playback.errorMessage} />
    </div>
  );
}

/** Advances the shuffle mode and, unless the entity already plays, starts it in that mode. */
export function ShuffleEntityButton({ kind, entityId, entityName, preloadedTracks }: EntityButtonProps) {
  const playback = useEntityPlayback(kind, entityId, preloadedTracks, entityName);
  const shuffle = usePlayerStore((state) => state.shuffle);
  const click = () => {
    usePlayerStore.getState().toggleShuffle();
    if (!(playback.isCurrentContext && playback.isPlaying)) void playback.toggle();
  };
  return (
    <div className="flex items-center gap-3">
      <button
        type="button"
        aria-label={`Shuffle play ${entityName}`}
        aria-busy={playback.isLoading || undefined}
        disabled={playback.isLoading}
        onClick={click}
        className={cn(roundButton, "relative size-10 text-textMuted hover:text-textBright")}
      >
        {playback.isLoading ? (
          <Loader2 aria-hidden className="size-6 animate-spin motion-reduce:animate-none" />
        ) : (
          <Shuffle aria-hidden className={cn("size-6", shuffle !== "off" && "text-brand")} data-active={shuffle !== "off" || undefined} />
        )}
        {shuffle === "smart" && (
          <Sparkles aria-hidden className="absolute right-0 top-0 size-3 animate-pulse text-brand motion-reduce:animate-none" />
        )}
      </button>
      <ErrorNote message={playback.errorMessage} />
    </div>
  );
}
