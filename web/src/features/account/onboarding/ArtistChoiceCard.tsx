import { Check, User } from "lucide-react";
import { resolveArtworkUrl } from "@/api";
import type { OnboardingArtist } from "@/api/contracts";
import { cn } from "@/design";

export function ArtistChoiceCard({
  artist,
  selected,
  disabled,
  onToggle,
}: {
  artist: Pick<OnboardingArtist, "id" | "name" | "imageUrl">;
  selected: boolean;
  disabled: boolean;
  onToggle: () => void;
}) {
  const image = artist.imageUrl ? resolveArtworkUrl(artist.imageUrl) : null;
  return (
    <button
      type="button"
      aria-pressed={selected}
      disabled={disabled}
      onClick={onToggle}
      className={cn(
        "group flex flex-col items-center gap-2 rounded-[14px] p-2 text-center outline-none transition-colors",
        "hover:bg-white/6 focus-visible:ring-2 focus-visible:ring-brandBright",
        disabled && "cursor-not-allowed opacity-40",
      )}
    >
      <span className="relative block aspect-square w-full overflow-hidden rounded-full bg-white/8">
        {image ? (
          <img src={image} alt="" className="h-full w-full object-cover" loading="lazy" />
        ) : (
          <User aria-hidden="true" className="absolute inset-0 m-auto h-1/3 w-1/3 text-textMuted" />
        )}
        {selected && (
          <span className="absolute inset-0 flex items-center justify-center bg-black/50">
            <Check aria-hidden="true" className="h-8 w-8 text-brandBright" />
          </span>
        )}
      </span>
      <span className="line-clamp-2 text-sm font-semibold">{artist.name}</span>
    </button>
  );
}
