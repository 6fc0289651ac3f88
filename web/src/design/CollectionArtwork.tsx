import { Music2 } from "lucide-react";
import { useState } from "react";
import { resolveArtworkUrl } from "@/api";
import { cn } from "./cn";
import { Img } from "./Img";

function Mosaic({ urls }: { urls: readonly string[] }) {
  const tile = (url: string | undefined, key: number, className: string) =>
    url ? (
      <div key={key} className={cn("relative overflow-hidden", className)}>
        <Img src={resolveArtworkUrl(url)} alt="" fill className="object-cover" />
      </div>
    ) : (
      <div key={key} className={cn("bg-elevated", className)} />
    );
  if (urls.length === 1) return <div className="absolute inset-0 grid bg-black">{tile(urls[0], 0, "")}</div>;
  if (urls.length === 2)
    return <div className="absolute inset-0 grid grid-cols-2 gap-px bg-black">{urls.map((url, i) => tile(url, i, ""))}</div>;
  if (urls.length === 3)
    return (
      <div className="absolute inset-0 grid grid-cols-2 grid-rows-2 gap-px bg-black">
        {tile(urls[0], 0, "row-span-2")}
        {tile(urls[1], 1, "")}
        {tile(urls[2], 2, "")}
      </div>
    );
  return (
    <div className="absolute inset-0 grid grid-cols-2 grid-rows-2 gap-px bg-black">
      {[0, 1, 2, 3].map((i) => tile(urls[i], i, ""))}
    </div>
  );
}

/**
 * A collection's picture: its own artwork while that loads, else a mosaic of up to four
 * track artworks, else a note icon. A failed artwork is not tried again until another fails.
 */
export function CollectionArtwork({
  artworkUrl,
  first4Artworks,
  className,
  iconClassName,
}: {
  artworkUrl?: string | null;
  first4Artworks?: readonly string[] | null;
  className?: string;
  iconClassName?: string;
}) {
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const mosaic = (first4Artworks ?? []).filter((url) => typeof url === "string" && url !== "");
  let content;
  if (typeof artworkUrl === "string" && artworkUrl !== "" && artworkUrl !== failedUrl) {
    content = (
      <Img
        src={resolveArtworkUrl(artworkUrl)}
        alt=""
        fill
        sizes="(max-width: 768px) 100vw, 250px"
        className="object-cover"
        onError={() => setFailedUrl(artworkUrl)}
      />
    );
  } else if (mosaic.length > 0) {
    content = <Mosaic urls={mosaic.slice(0, 4)} />;
  } else {
    content = (
      <div className="absolute inset-0 flex items-center justify-center bg-elevated">
        <Music2 size={32} strokeWidth={1.5} className={cn("text-borderMuted", iconClassName)} aria-hidden="true" />
      </div>
    );
  }
  return <div className={cn("relative overflow-hidden bg-elevated shadow-md", className)}>{content}</div>;
}
