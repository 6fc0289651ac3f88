import { Loader2 } from "lucide-react";
import { useState } from "react";
import { useParams } from "react-router";
import { toTrackViews, type TrackView } from "@/api";
import { loadGenrePage, useGenreQuery } from "../api/genre";
import type { GenreFeedResponse } from "@/api/contracts";
import { cn } from "@/design";
import { focusRing } from "../components/styles";
import { bareId, countOf, EntityHeader, EntityTrackList, PlayEntityButton, segmentPath, ShuffleEntityButton } from "@/features/songs";
import { CardSection, EntityPage, PageSection } from "../entity/EntityPage";
import { useLibraryStore } from "@/features/library";
import { genreKey } from "../entity/genres";

export const moreSongsFailedMessage = "Could not load more songs. Try again.";

/** Appends the songs whose ids are not listed yet. */
export function appendNewTracks(listed: TrackView[], more: TrackView[]): TrackView[] {
  const seen = new Set(listed.map((track) => bareId(track.id)));
  const added: TrackView[] = [];
  for (const track of more) {
    const id = bareId(track.id);
    if (seen.has(id)) continue;
    seen.add(id);
    added.push(track);
  }
  return added.length === 0 ? listed : [...listed, ...added];
}

/** The genre's songs, with further pages on request. */
export function GenreSongs({ slug, name, firstTracks, nextPage }: { slug: string; name: string; firstTracks: TrackView[]; nextPage: number | null }) {
  const [tracks, setTracks] = useState(firstTracks);
  const [next, setNext] = useState(nextPage);
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);

  const loadMore = async () => {
    if (loading || next === null) return;
    setLoading(true);
    setFailed(false);
    const answer = await loadGenrePage(slug, next).catch(() => null);
    setLoading(false);
    if (!answer?.ok) return setFailed(true);
    setTracks((listed) => appendNewTracks(listed, toTrackViews(answer.feed.tracks)));
    setNext(answer.feed.nextPage);
  };

  return (
    <PageSection title="Songs">
      <EntityTrackList
        tracks={tracks}
        contextLabel={name}
        contextId={genreKey(slug)}
        variant="genre"
        emptyTitle="No songs to show"
        emptyDescription="This genre's playlists are unavailable right now. Try again shortly."
      />
      {next !== null && (
        <div className="flex flex-col items-start gap-2">
          <button
            type="button"
            onClick={() => void loadMore()}
            disabled={loading}
            aria-busy={loading || undefined}
            className={cn("flex items-center gap-2 rounded-full border border-white/30 px-5 py-2 text-sm font-bold hover:border-textBright", focusRing)}
          >
            {loading && <Loader2 aria-hidden className="size-4 animate-spin motion-reduce:animate-none" />}
            Show more songs
          </button>
          {failed && (
            <p role="alert" className="text-sm text-red-400">
              {moreSongsFailedMessage}
            </p>
          )}
        </div>
      )}
    </PageSection>
  );
}

function GenreContent({ slug, feed }: { slug: string; feed: GenreFeedResponse }) {
  const tracks = toTrackViews(feed.tracks);
  // The feed gives a user's playlist no cover; the library holds the mosaic the sidebar draws for it.
  const libraryPlaylists = useLibraryStore((state) => state.playlists);
  const entityId = genreKey(slug);
  return (
    <>
      <EntityHeader
        tintSeed={slug}
        eyebrow="Genre"
        title={feed.genre.name}
        artworkUrl={feed.genre.artworkUrl}
        shape="square"
        meta={[countOf(feed.playlists.length, "playlist"), countOf(feed.artists.length, "artist")]}
        action={
          <>
            <PlayEntityButton kind="genre" entityId={entityId} entityName={feed.genre.name} preloadedTracks={tracks} />
            <ShuffleEntityButton kind="genre" entityId={entityId} entityName={feed.genre.name} preloadedTracks={tracks} />
          </>
        }
      />
      <CardSection
        title="Playlists"
        kind="playlist"
        entries={feed.playlists.map((playlist) => {
          const own = playlist.artworkUrl ? undefined : libraryPlaylists.find((entry) => entry.id === playlist.id);
          return {
            ...playlist,
            href: segmentPath("playlist", playlist.id),
            artworkUrl: playlist.artworkUrl ?? own?.artworkUrl ?? null,
            first4Artworks: own?.first4Artworks ?? null,
          };
        })}
      />
      <CardSection
        title="Artists"
        kind="artist"
        shape="circle"
        entries={feed.artists.map((artist) => ({
          id: artist.id,
          href: segmentPath("artist", artist.id),
          title: artist.name,
          subtitle: "Artist",
          artworkUrl: artist.imageUrl,
        }))}
      />
      <CardSection title="Albums" kind="album" entries={feed.albums.map((album) => ({ ...album, href: segmentPath("album", album.id) }))} />
      <GenreSongs key={slug} slug={slug} name={feed.genre.name} firstTracks={tracks} nextPage={feed.nextPage} />
    </>
  );
}

export function GenreScreen() {
  const slug = useParams().slug ?? "";
  const query = useGenreQuery(slug);
  return <EntityPage query={query}>{() => query.data && <GenreContent slug={slug} feed={query.data} />}</EntityPage>;
}
