import { MoreHorizontal } from "lucide-react";
import { useParams } from "react-router";
import { toTrackViews } from "@/api";
import { notFollowing, useArtistFollowQuery, useArtistQuery } from "../api/artist";
import type { ArtistDetail } from "@/api/contracts";
import { cn, formatCount } from "@/design";
import { focusRing } from "../components/styles";
import { EntityHeader, EntityTrackList, PlayEntityButton } from "@/features/songs";
import { albumEntry, artistEntry, CardSection, EntityPage, PageSection } from "../entity/EntityPage";
import { ArtistContextMenu } from "@/features/library";
import { FollowArtistButton } from "../entity/FollowArtistButton";

/** "1,234 monthly listeners" in the user's locale; nothing for 0. */
export function artistMeta(monthlyListeners: number): string[] {
  return monthlyListeners > 0 ? [`${formatCount(monthlyListeners)} monthly listeners`] : [];
}

function ArtistContent({ artist, follow }: { artist: ArtistDetail; follow: { isFollowing: boolean; isPinned: boolean } }) {
  const topTracks = toTrackViews(artist.topTracks);
  return (
    <>
      <EntityHeader
        tintSeed={artist.id}
        eyebrow="Artist"
        title={artist.name}
        artworkUrl={artist.imageUrl}
        shape="circle"
        isVerified={artist.isVerified}
        meta={artistMeta(artist.monthlyListeners)}
        action={
          <>
            <PlayEntityButton kind="artist" entityId={artist.id} entityName={artist.name} preloadedTracks={topTracks} />
            <FollowArtistButton artistId={artist.id} artistName={artist.name} imageUrl={artist.imageUrl} initialIsFollowing={follow.isFollowing} />
            <ArtistContextMenu artistId={artist.id} artistName={artist.name} imageUrl={artist.imageUrl} isPinned={follow.isPinned} trigger="click">
              <button
                type="button"
                aria-label={`More options for ${artist.name}`}
                aria-haspopup="menu"
                className={cn("rounded-full p-1 text-textMuted hover:text-textBright", focusRing)}
              >
                <MoreHorizontal aria-hidden className="size-8" />
              </button>
            </ArtistContextMenu>
          </>
        }
      />
      {topTracks.length > 0 && (
        <PageSection title="Popular">
          <EntityTrackList tracks={topTracks} contextLabel={artist.name} contextId={artist.id} variant="artist" />
        </PageSection>
      )}
      <CardSection
        title="Albums"
        kind="album"
        entries={artist.albums.map((album) => albumEntry(album, album.releaseYear ? String(album.releaseYear) : album.type))}
      />
      <CardSection
        title="Fans also like"
        kind="artist"
        shape="circle"
        entries={artist.similarArtists.map(artistEntry)}
      />
    </>
  );
}

export function ArtistScreen() {
  const id = useParams().id ?? "";
  const query = useArtistQuery(id);
  const follow = useArtistFollowQuery(id, query.data);
  return (
    <EntityPage query={query}>{() => query.data && <ArtistContent artist={query.data} follow={follow.data ?? notFollowing} />}</EntityPage>
  );
}
