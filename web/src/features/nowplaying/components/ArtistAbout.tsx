// The artist section of the full-screen view: the main artist's card, the featured artists
// and songs like the one playing.
import { User } from "lucide-react";
import { useEffect, useState } from "react";
import { resolveArtworkUrl, type TrackView } from "@/api";
import { loadArtistDetail } from "../api/artistDetail";
import { loadTrackRecommendations } from "../api/trackRecommendations";
import type { ArtistDetail } from "@/api/contracts";
import { cn, Skeleton, useAppNavigate } from "@/design";
import { entityPath } from "@/features/songs";
import { TrackCard } from "@/features/browse";
import { monthlyListenersText, realArtistImage } from "./artistImages";

export interface ArtistRef {
  id: string;
  name: string;
  imageUrl?: string | null;
}

/** How many of the featured artists get their picture looked up. */
export const featuredLookups = 6;
export const similarSongsLimit = 10;


interface MainLookup {
  key: string;
  loading: boolean;
  detail: ArtistDetail | null;
  similar: TrackView[];
}

/**
 * The main artist's detail and the similar songs of the track. A change of the first artist
 * or of the track starts over from nothing, so the card never shows an earlier track's
 * artist under the new one; a run that has been overtaken changes nothing.
 */
function useMainLookup(artistId: string | null, trackId: string): MainLookup {
  const key = `${artistId ?? ""}\u0000${trackId}`;
  const [state, setState] = useState<MainLookup>({ key, loading: true, detail: null, similar: [] });
  useEffect(() => {
    let current = true;
    setState({ key, loading: true, detail: null, similar: [] });
    const update = (partial: Partial<MainLookup>) => {
      if (current) setState((previous) => (previous.key === key ? { ...previous, ...partial } : previous));
    };
    const detail = artistId
      ? loadArtistDetail(artistId).then((found) => found && update({ detail: found }), () => undefined)
      : Promise.resolve();
    const similar = loadTrackRecommendations(trackId, similarSongsLimit).then((list) => update({ similar: list }), () => undefined);
    void Promise.all([detail, similar]).then(() => update({ loading: false }));
    return () => {
      current = false;
    };
  }, [key, artistId, trackId]);
  return state.key === key ? state : { key, loading: true, detail: null, similar: [] };
}

/** Pictures of the featured artists by id, looked up again only when the list of ids changes. */
function useFeaturedImages(ids: readonly string[]): Record<string, string | null> {
  const key = ids.join("\u0000");
  const [images, setImages] = useState<{ key: string; byId: Record<string, string | null> }>({ key: "", byId: {} });
  useEffect(() => {
    if (key === "") return;
    let current = true;
    const list = key.split("\u0000");
    void Promise.all(list.map((id) => loadArtistDetail(id).then((detail) => detail?.imageUrl ?? null, () => null))).then((found) => {
      if (current) setImages({ key, byId: Object.fromEntries(list.map((id, i) => [id, found[i] ?? null])) });
    });
    return () => {
      current = false;
    };
  }, [key]);
  return images.key === key ? images.byId : {};
}

function ArtistPicture({ url, className }: { url: string | null; className?: string }) {
  if (!url) {
    return (
      <div data-testid="artist-placeholder" className={cn("grid place-items-center bg-white/8 text-textMuted", className)}>
        <User aria-hidden="true" className="size-1/3" />
      </div>
    );
  }
  return <img src={url} alt="" loading="lazy" className={cn("object-cover", className)} />;
}

export function ArtistAbout({ artists, trackId }: { artists: readonly ArtistRef[]; trackId: string }) {
  const navigate = useAppNavigate();
  const first = artists[0] ?? null;
  const { loading, detail, similar } = useMainLookup(first?.id ?? null, trackId);
  const featured = artists.slice(1);
  const featuredImages = useFeaturedImages(featured.slice(0, featuredLookups).map((artist) => artist.id));
  const image = realArtistImage(detail?.imageUrl);

  return (
    <div className="flex flex-col gap-8">
      <button
        type="button"
        aria-label={detail ? `Open ${detail.name}` : "About the artist"}
        disabled={!detail}
        onClick={() => detail && navigate.push(entityPath("artist", detail.id))}
        className="focus-ring group relative block overflow-hidden rounded-[20px] bg-white/6 text-left disabled:cursor-default"
      >
        <div className="relative aspect-[16/10] w-full overflow-hidden">
          {loading && !detail ? (
            <Skeleton className="absolute inset-0 animate-pulse rounded-none" />
          ) : image ? (
            <img
              src={resolveArtworkUrl(image, 1000)}
              alt=""
              className="absolute inset-0 size-full object-cover object-[50%_25%] transition-transform duration-[1200ms] group-hover:scale-[1.03]"
            />
          ) : (
            <ArtistPicture url={null} className="absolute inset-0" />
          )}
          <span className="absolute left-4 top-4 rounded-full bg-black/60 px-3 py-1 text-xs font-bold">About the artist</span>
        </div>
        <div className="flex flex-col gap-1 p-5">
          {detail ? (
            <>
              <span className="text-xl font-bold">{detail.name}</span>
              <span className="text-sm text-textMuted">{monthlyListenersText(detail.monthlyListeners)}</span>
              {detail.bio && <p className="mt-2 line-clamp-3 text-sm text-textDim">{detail.bio}</p>}
            </>
          ) : (
            <span className="text-sm text-textMuted">{loading ? "\u00a0" : "Artist details unavailable"}</span>
          )}
        </div>
      </button>

      {artists.length > 1 && (
        <section aria-label="Featuring" className="flex flex-col gap-3">
          <h3 className="text-lg font-bold">Featuring</h3>
          <ul className="flex gap-4 overflow-x-auto pb-2">
            {featured.map((artist) => (
              <li key={artist.id} className="shrink-0">
                <button
                  type="button"
                  onClick={() => navigate.push(entityPath("artist", artist.id))}
                  className="focus-ring flex w-28 flex-col items-center gap-2 rounded-xl p-2 text-center hover:bg-white/6"
                >
                  <ArtistPicture url={featuredImages[artist.id] ?? artist.imageUrl ?? null} className="size-24 rounded-full" />
                  <span className="w-full truncate text-sm font-semibold">{artist.name}</span>
                  <span className="text-xs text-textMuted">Artist</span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}

      <section aria-label="Similar songs" className="flex flex-col gap-3">
        <h3 className="text-lg font-bold">Similar songs</h3>
        {loading && similar.length === 0 ? (
          <div className="flex gap-4 overflow-hidden">
            {Array.from({ length: 5 }, (_, i) => (
              <Skeleton key={i} className="h-52 w-40 shrink-0 rounded-xl" />
            ))}
          </div>
        ) : similar.length > 0 ? (
          <div className="flex gap-4 overflow-x-auto pb-2">
            {similar.map((track) => (
              <div key={track.id} className="w-40 shrink-0">
                <TrackCard track={track} contextTracks={similar} contextLabel="Similar Songs" />
              </div>
            ))}
          </div>
        ) : (
          <p className="text-sm text-textMuted">No similar songs found</p>
        )}
      </section>
    </div>
  );
}
