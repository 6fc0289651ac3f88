import { Disc3, ListMusic, Music2, User } from "lucide-react";
import { useState } from "react";
import { resolveArtworkUrl } from "@/api";

export type ArtworkIcon = "note" | "artist" | "album" | "playlist";

const icons = { note: Music2, artist: User, album: Disc3, playlist: ListMusic } as const;

interface ArtworkProps {
  url: string | null | undefined;
  size: number;
  round?: boolean;
  icon?: ArtworkIcon;
  className?: string;
  eager?: boolean;
}

/** Artwork through the image proxy, lazily loaded; an icon when there is none or it fails. */
export function Artwork({ url, size, round = false, icon = "note", className = "", eager = false }: ArtworkProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const shape = round ? "rounded-full" : "rounded-md";
  if (!url || failed === url) {
    const Icon = icons[icon];
    return (
      <div aria-hidden className={`grid aspect-square place-items-center bg-white/8 text-textMuted ${shape} ${className}`}>
        <Icon className="size-1/3 max-h-8 max-w-8" strokeWidth={1.5} />
      </div>
    );
  }
  return (
    <img
      src={resolveArtworkUrl(url, Math.min(1000, Math.max(size * 2, 120)))}
      alt=""
      loading={eager ? "eager" : "lazy"}
      decoding="async"
      onError={() => setFailed(url)}
      className={`aspect-square object-cover ${shape} ${className}`}
    />
  );
}
