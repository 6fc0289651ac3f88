import type * as C from "../../../web/src/api/contracts/index.ts";
import type { Playlist, PlaylistRow, UserState, World } from "./world.ts";
import { albums, artists, genres, languageNames, tracks, type AlbumSeed, type ArtistSeed, type TrackSeed } from "./world/seed.ts";

// Converters from the world's records to the shapes of the service's answers.

export const iso = (ms: number): string => new Date(ms).toISOString();
export const isoDate = (ms: number): string => iso(ms).slice(0, 10);

export function artworkUrl(world: World, key: string): string {
  return `${world.origin}/media/art/${encodeURIComponent(key)}.png`;
}

export function audioUrl(world: World, trackId: string): string {
  return `${world.origin}/media/audio/${trackId}.wav`;
}

export const albumOf = (t: TrackSeed): AlbumSeed => albums.find((a) => a.id === t.albumId)!;
export const artistOf = (id: string): ArtistSeed => artists.find((a) => a.id === id)!;
export const artistNames = (t: TrackSeed): string[] => t.artistIds.map((id) => artistOf(id).name);
export const albumArt = (world: World, album: AlbumSeed): string => artworkUrl(world, `album-${album.id}`);
export const trackArt = (world: World, t: TrackSeed): string => albumArt(world, albumOf(t));
export const artistImage = (world: World, a: ArtistSeed): string => artworkUrl(world, `artist-${a.id}`);
export const genreName = (slug: string): string => genres.find((g) => g.slug === slug)?.name ?? slug;
export const languageName = (code: string): string => languageNames[code] ?? code;

export function trackView(world: World, t: TrackSeed): C.Track {
  const album = albumOf(t);
  return {
    id: t.id,
    title: t.title,
    artists: t.artistIds.map((id) => ({ id, name: artistOf(id).name })),
    albumId: album.id,
    albumTitle: album.title,
    artworkUrl: albumArt(world, album),
    durationMs: t.durationMs,
    isExplicit: t.isExplicit,
    encodedTrack: null,
    isrc: t.isrc,
  };
}

export function tracksOf(album: AlbumSeed): TrackSeed[] {
  return tracks.filter((t) => t.albumId === album.id);
}

export function artistTracks(a: ArtistSeed): TrackSeed[] {
  return tracks.filter((t) => t.artistIds.includes(a.id));
}

export function artistSummary(world: World, a: ArtistSeed): C.ArtistSummary {
  return { id: a.id, name: a.name, imageUrl: artistImage(world, a) };
}

export function albumSummary(world: World, album: AlbumSeed): C.AlbumSummary {
  return { id: album.id, title: album.title, artworkUrl: albumArt(world, album), releaseYear: album.releaseYear, type: album.type };
}

export function catalogItem(world: World, t: TrackSeed): C.CatalogItem {
  const album = albumOf(t);
  return {
    provider: "tarvello",
    providerTrackId: t.id,
    entityType: "track",
    title: t.title,
    subtitle: artistNames(t).join(", "),
    artistNames: artistNames(t),
    albumTitle: album.title,
    artworkUrl: albumArt(world, album),
    durationMs: t.durationMs,
    releaseYear: album.releaseYear,
    language: t.language,
    permaUrl: `${world.origin}/track/${t.id}`,
    downloadUrl: audioUrl(world, t.id),
  };
}

export function albumItem(world: World, album: AlbumSeed): C.CatalogItem {
  const artist = artistOf(album.artistId);
  return {
    provider: "tarvello",
    providerTrackId: album.id,
    entityType: "album",
    title: album.title,
    subtitle: artist.name,
    artistNames: [artist.name],
    albumTitle: album.title,
    artworkUrl: albumArt(world, album),
    durationMs: tracksOf(album).reduce((s, t) => s + t.durationMs, 0),
    releaseYear: album.releaseYear,
    language: artist.language,
    permaUrl: `${world.origin}/album/${album.id}`,
  };
}

export function catalogArtist(world: World, a: ArtistSeed): C.CatalogArtist {
  return { provider: "tarvello", providerArtistId: a.id, name: a.name, imageUrl: artistImage(world, a), subtitle: genreName(a.genre) };
}

export function songSources(world: World, t: Pick<TrackSeed, "id" | "title" | "durationMs">, offline: boolean): C.SongSources {
  const url = audioUrl(world, t.id);
  return {
    id: t.id,
    name: t.title,
    duration: Math.round(t.durationMs / 1000),
    downloadUrl: offline
      ? [{ quality: "320kbps", url }]
      : [
          { quality: "96kbps", url: `${url}?q=96` },
          { quality: "320kbps", url },
        ],
  };
}

/** The track of a playlist row; a song outside the catalogue is built from what the client sent. */
export function rowTrack(world: World, row: PlaylistRow): C.Track {
  const t = world.track(row.trackId);
  if (t) return trackView(world, t);
  const input = row.input ?? { title: row.trackId, artistNames: "", durationMs: 0, artworkUrl: null };
  const names = input.artistNames.split(",").map((n) => n.trim()).filter(Boolean);
  return {
    id: row.trackId,
    title: input.title,
    artists: names.map((name) => ({ id: `tarvello:artist:${name}`, name })),
    albumId: null,
    albumTitle: null,
    artworkUrl: input.artworkUrl,
    durationMs: input.durationMs,
    isExplicit: false,
  };
}

export function userRef(u: UserState): C.UserRef {
  return { userId: u.seed.id, handle: u.handle, displayName: u.displayName, avatarUrl: u.avatarUrl };
}

export function playlistArtwork(world: World, p: Playlist): string | null {
  if (p.artworkUrl) return p.artworkUrl;
  const first = p.rows[0] && world.track(p.rows[0].trackId);
  return first ? trackArt(world, first) : null;
}

export function first4Artworks(world: World, p: Playlist): string[] {
  const urls: string[] = [];
  for (const row of p.rows) {
    const t = world.track(row.trackId);
    const url = t ? trackArt(world, t) : null;
    if (url && !urls.includes(url)) urls.push(url);
    if (urls.length === 4) break;
  }
  return urls;
}

export function playlistDuration(world: World, p: Playlist): number {
  return p.rows.reduce((s, r) => s + rowTrack(world, r).durationMs, 0);
}

export function canView(world: World, p: Playlist, viewerId: string): boolean {
  if (p.ownerId === viewerId || p.visibility === "public" || p.visibility === "unlisted") return true;
  if (p.blendId && world.blends.some((b) => b.publicId === p.blendId && b.memberIds.includes(viewerId))) return true;
  if (p.visibility === "followers") return world.user(viewerId).following.has(p.ownerId);
  return false;
}

export function canEdit(world: World, p: Playlist, viewerId: string): boolean {
  return p.ownerId === viewerId || (p.isCollaborative && canView(world, p, viewerId) && p.blendId !== null);
}

export function playlistAccess(world: World, p: Playlist, viewerId: string): C.PlaylistAccess {
  const owner = p.ownerId === viewerId;
  const view = canView(world, p, viewerId);
  const edit = canEdit(world, p, viewerId);
  return {
    canView: view,
    canEdit: edit,
    canReorder: edit,
    canManageVisibility: owner,
    canSave: view && !owner,
    isOwner: owner,
    role: owner ? "owner" : edit ? "editor" : view ? "viewer" : "none",
    visibility: p.visibility,
    denialReason: view ? null : "private",
  };
}

export function playlistDetail(world: World, p: Playlist, viewerId: string): C.PlaylistDetailResponse {
  const access = playlistAccess(world, p, viewerId);
  const owner = world.user(p.ownerId);
  const entries = p.rows.map((row, position) => {
    const track = rowTrack(world, row);
    return { playlistTrackId: row.playlistTrackId, position, addedAt: iso(row.addedAtMs), track, albumTitle: track.albumTitle, albumId: track.albumId };
  });
  return {
    access,
    isSaved: p.savedBy.has(viewerId),
    detail: access.canView
      ? {
          id: p.id,
          publicId: p.publicId,
          name: p.name,
          description: p.description,
          artworkUrl: playlistArtwork(world, p),
          visibility: p.visibility,
          isCollaborative: p.isCollaborative,
          version: p.version,
          trackCount: p.rows.length,
          totalDurationMs: playlistDuration(world, p),
          followerCount: p.savedBy.size,
          ownerHandle: owner.handle,
          ownerDisplayName: owner.displayName,
          entries,
          access,
        }
      : null,
  };
}
