import { useParams } from "react-router";
import { toTrackViews } from "@/api";
import { useAlbumQuery } from "../api/album";
import type { AlbumDetail } from "@/api/contracts";
import { formatDuration } from "@/features/player";
import { bareId, countOf, EntityHeader, EntityTrackList, segmentPath } from "@/features/songs";
import { AlbumActions } from "../entity/AlbumActions";
import { CardSection, EntityPage, OwnerLink } from "../entity/EntityPage";

/** The meta line of an album: year, song count and total length, each when known. */
export function albumMeta(album: Pick<AlbumDetail, "releaseYear" | "tracks" | "totalDurationMs">): string[] {
  const meta: string[] = [];
  if (album.releaseYear) meta.push(String(album.releaseYear));
  meta.push(countOf(album.tracks.length, "song"));
  if (album.totalDurationMs > 0) meta.push(formatDuration(album.totalDurationMs));
  return meta;
}

function AlbumContent({ album }: { album: AlbumDetail }) {
  const tracks = toTrackViews(album.tracks);
  return (
    <>
      <EntityHeader
        tintSeed={album.id}
        eyebrow={album.type}
        title={album.title}
        artworkUrl={album.artworkUrl}
        shape="square"
        meta={albumMeta(album)}
        ownerSlot={<OwnerLink artist={album.artists[0]} />}
        action={<AlbumActions albumId={album.id} title={album.title} tracks={tracks} />}
      />
      <EntityTrackList tracks={tracks} contextLabel={album.title} contextId={album.id} variant="album" emptyTitle="No songs on this album" />
      <CardSection
        title="More like this"
        kind="album"
        entries={album.similarAlbums.map((similar) => ({
          id: similar.id,
          href: segmentPath("album", bareId(similar.id)),
          title: similar.title,
          subtitle: similar.releaseYear ? `${similar.releaseYear} · ${similar.type}` : similar.type,
          artworkUrl: similar.artworkUrl,
        }))}
      />
      {album.label && <p className="text-xs text-textMuted">{album.label}</p>}
    </>
  );
}

export function AlbumScreen() {
  const id = useParams().id ?? "";
  const query = useAlbumQuery(id);
  return <EntityPage query={query}>{() => query.data && <AlbumContent album={query.data} />}</EntityPage>;
}
