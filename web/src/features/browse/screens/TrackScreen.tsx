import { Pause, Play, User } from "lucide-react";
import { useState } from "react";
import { useParams } from "react-router";
import { resolveArtworkUrl, toTrackView, toTrackViews, type TrackView } from "@/api";
import { useArtistQuery } from "../api/artist";
import { useTrackLyricsQuery, useTrackQuery, useTrackRecommendationsQuery } from "../api/track";
import type { ArtistSummary, TrackDetail } from "@/api/contracts";
import { AppLink, cn, NowPlayingBars } from "@/design";
import { formatDuration } from "@/features/player";
import { LyricsText } from "../components/LyricsText";
import { focusRing } from "../components/styles";
import { bareId, EntityHeader, EntityTrackList, segmentPath, TrackContextMenu, useEntityPlayback } from "@/features/songs";
import { albumEntry, artistEntry, CardSection, EntityPage, OwnerLink, PageSection } from "../entity/EntityPage";

export const noLyricsMessage = "Lyrics not available for this track.";

export function trackMeta(detail: Pick<TrackDetail, "album"> & { track: { durationMs: number } }): string[] {
  const meta: string[] = [];
  if (detail.album?.releaseYear) meta.push(String(detail.album.releaseYear));
  if (detail.track.durationMs > 0) meta.push(formatDuration(detail.track.durationMs));
  return meta;
}

function Lyrics({ id }: { id: string }) {
  const lyrics = useTrackLyricsQuery(id);
  return (
    <PageSection title="Lyrics">
      {lyrics.isLoading ? (
        <div aria-label="Loading lyrics" className="h-40 animate-pulse rounded-xl bg-white/6 motion-reduce:animate-none" />
      ) : lyrics.data ? (
        <LyricsText text={lyrics.data} />
      ) : (
        <p className="text-textMuted">{noLyricsMessage}</p>
      )}
    </PageSection>
  );
}

/** One artist of a song: picture, name and a button that plays the artist. */
export function TrackArtistRow({ artist }: { artist: ArtistSummary }) {
  const playback = useEntityPlayback("artist", artist.id);
  return (
    <div className="flex items-center gap-4 rounded-xl p-2 hover:bg-white/6">
      <AppLink href={segmentPath("artist", bareId(artist.id))} className={cn("flex min-w-0 flex-1 items-center gap-4 rounded-lg", focusRing)}>
        {artist.imageUrl ? (
          <img src={resolveArtworkUrl(artist.imageUrl, 160)} alt="" className="size-20 shrink-0 rounded-full object-cover" />
        ) : (
          <span className="grid size-20 shrink-0 place-items-center rounded-full bg-white/8">
            <User aria-hidden className="size-8 text-textMuted" />
          </span>
        )}
        <span className="min-w-0">
          <span className="block text-xs text-textMuted">Artist</span>
          <span className="block truncate font-bold text-textBright">{artist.name}</span>
        </span>
      </AppLink>
      <button
        type="button"
        aria-label={`Play ${artist.name}`}
        onClick={() => void playback.toggle()}
        className={cn("grid size-10 place-items-center rounded-full bg-white/10 text-textBright hover:bg-white/20", focusRing)}
      >
        {playback.isCurrentContext && playback.isPlaying ? (
          <NowPlayingBars playing />
        ) : playback.isCurrentContext ? (
          <Pause aria-hidden className="size-4" />
        ) : (
          <Play aria-hidden className="size-4" fill="currentColor" />
        )}
      </button>
    </div>
  );
}

/** The popular songs, releases and (for the first artist) related artists of one artist. */
export function ArtistExtras({ artistId, isFirst }: { artistId: string; isFirst: boolean }) {
  const query = useArtistQuery(artistId);
  const [showAll, setShowAll] = useState(false);
  const artist = query.data;
  if (!artist) return null;
  const top = toTrackViews(artist.topTracks);
  const shown = top.slice(0, showAll ? 10 : 5);
  return (
    <>
      {top.length > 0 && (
        <PageSection
          title={`Popular Tracks by ${artist.name}`}
          aside={
            top.length > 5 && (
              <button type="button" onClick={() => setShowAll(!showAll)} className={cn("text-sm font-bold text-textMuted hover:text-textBright", focusRing)}>
                {showAll ? "See less" : "See more"}
              </button>
            )
          }
        >
          <EntityTrackList tracks={shown} contextLabel={`Popular by ${artist.name}`} variant="track" />
        </PageSection>
      )}
      <CardSection
        title={`Popular Releases by ${artist.name}`}
        kind="album"
        entries={artist.albums.slice(0, 10).map((album) => albumEntry(album, `${album.releaseYear ?? "Unknown Year"} • ${album.type}`))}
      />
      {isFirst && (
        <CardSection
          title="Fans also like"
          kind="artist"
          shape="circle"
          entries={artist.similarArtists.slice(0, 10).map(artistEntry)}
        />
      )}
    </>
  );
}

function Recommended({ id }: { id: string }) {
  const query = useTrackRecommendationsQuery(id);
  if (!query.data || query.data.length === 0) return null;
  return (
    <PageSection title="Recommended Based on this song">
      <EntityTrackList tracks={query.data} contextLabel="Recommended tracks" variant="track" />
    </PageSection>
  );
}

function TrackContent({ id, detail }: { id: string; detail: TrackDetail }) {
  const track: TrackView = toTrackView(detail.track);
  const siblings = toTrackViews(detail.siblings);
  return (
    <>
      <EntityHeader
        tintSeed={detail.track.id}
        eyebrow="Song"
        title={track.title}
        artworkUrl={track.artworkUrl}
        shape="square"
        meta={trackMeta(detail)}
        ownerSlot={detail.artists.length > 0 ? <OwnerLink artist={detail.artists[0]} /> : undefined}
        action={<TrackContextMenu track={track} contextTracks={[track]} contextLabel={track.title} />}
      />
      <div className="grid gap-8 lg:grid-cols-[minmax(0,1fr)_320px]">
        <Lyrics id={id} />
        {detail.artists.length > 0 && (
          <div className="flex flex-col gap-2">
            {detail.artists.map((artist) => (
              <TrackArtistRow key={artist.id} artist={artist} />
            ))}
          </div>
        )}
      </div>
      {siblings.length > 0 && (
        <PageSection title="More from this release">
          <EntityTrackList tracks={siblings} contextLabel={detail.album?.title ?? track.title} variant="track" />
        </PageSection>
      )}
      {detail.album && (
        <CardSection
          title="From the album"
          kind="album"
          entries={[
            {
              id: detail.album.id,
              href: segmentPath("album", bareId(detail.album.id)),
              title: detail.album.title,
              subtitle: detail.album.releaseYear ? String(detail.album.releaseYear) : "Album",
              artworkUrl: detail.album.artworkUrl,
            },
          ]}
        />
      )}
      <Recommended id={id} />
      {detail.artists.map((artist, index) => (
        <ArtistExtras key={artist.id} artistId={artist.id} isFirst={index === 0} />
      ))}
    </>
  );
}

export function TrackScreen() {
  const id = useParams().id ?? "";
  const query = useTrackQuery(id);
  return <EntityPage query={query}>{() => query.data && <TrackContent id={id} detail={query.data} />}</EntityPage>;
}
