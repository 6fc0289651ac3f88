import { useRef, useState, useTransition, type MouseEvent } from "react";
import { cn } from "@/design";
import { changeArtistFollow, isSameArtist, useLibraryStore } from "@/features/library";

export interface FollowArtistButtonProps {
  artistId: string;
  artistName: string;
  imageUrl: string | null;
  initialIsFollowing: boolean;
  className?: string;
}

export function FollowArtistButton({ artistId, artistName, imageUrl, initialIsFollowing, className }: FollowArtistButtonProps) {
  const inLibrary = useLibraryStore((state) =>
    state.artists.length > 0 ? state.artists.some((artist) => isSameArtist(artist, artistId, artistName)) : null,
  );
  const [shown, setShown] = useState<boolean | null>(null);
  const [isPending, startTransition] = useTransition();
  const pending = useRef(false);
  const isFollowing = shown ?? inLibrary ?? initialIsFollowing;

  const click = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    if (pending.current) return;
    pending.current = true;
    const before = isFollowing;
    setShown(!before);
    startTransition(async () => {
      // A follow the service took marks the artist's page (its follow state and followers).
      const after = await changeArtistFollow({ artistId, artistName, imageUrl, isFollowing: before });
      pending.current = false;
      // From here the library store decides again; the initial value only stands in for an empty one.
      startTransition(() => setShown(useLibraryStore.getState().artists.length > 0 ? null : after));
    });
  };

  return (
    <button
      type="button"
      onClick={click}
      disabled={isPending}
      aria-pressed={isFollowing}
      className={cn(
        "rounded-full px-5 py-1.5 text-sm font-bold outline-none transition focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-70",
        isFollowing ? "bg-brand text-black" : "border border-white/40 text-textBright hover:border-textBright",
        className,
      )}
    >
      {isFollowing ? "Following" : "Follow"}
    </button>
  );
}
