import { resolveArtworkUrl } from "@/api";
import { cn } from "@/design";
import { stationBarHeights, type StationLike } from "./tune";

/** A station's picture: a gradient with its own bar pattern and up to three artist images. */
export function StationArt({ station, className }: { station: StationLike; className?: string }) {
  const heights = stationBarHeights(station.id);
  const artworks = station.artworkUrls.slice(0, 3);
  return (
    <div
      aria-hidden
      className={cn(
        "relative isolate aspect-square overflow-hidden rounded-2xl bg-gradient-to-br from-purple-600 to-blue-600 shadow-[0_0_40px_-8px_rgb(236_72_153/0.6)]",
        className,
      )}
    >
      <div className="absolute inset-x-3 bottom-3 top-1/3 -z-10 flex items-end gap-[3%] opacity-40">
        {heights.map((height, index) => (
          <span key={index} className="flex-1 rounded-t-sm bg-white/70" style={{ height: `${Math.round(height * 100)}%` }} />
        ))}
      </div>
      <div className="absolute inset-0 flex items-center justify-center">
        {artworks.length > 0 ? (
          artworks.map((url, index) => (
            <img
              key={`${url}-${index}`}
              src={resolveArtworkUrl(url, 256)}
              alt=""
              className={cn(
                "-mx-[6%] aspect-square w-[38%] rounded-full border-2 border-white/30 object-cover shadow-lg",
                artworks.length === 3 && index === 1 && "z-10 scale-[1.12]",
              )}
            />
          ))
        ) : (
          <span className="text-5xl font-black text-white/90">{station.title.charAt(0)}</span>
        )}
      </div>
    </div>
  );
}
