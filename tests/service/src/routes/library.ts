import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { intParam, notFound, parseBody } from "../request.ts";
import type { Route } from "../router.ts";
import {
  albumArt,
  artistImage,
  artistOf,
  artistNames,
  first4Artworks,
  genreName,
  iso,
  languageName,
  playlistArtwork,
  trackArt,
  trackView,
} from "../views.ts";
import { bareId, type Playlist, type World } from "../world.ts";
import type { TrackSeed } from "../world/seed.ts";

// The library: playlists, folders, likes, saved albums, followed artists, recents, smart folders.

const ok = () => json({ ok: true });

/** The playlists in a user's library: owned, saved and the blends they belong to. */
export function libraryPlaylists(world: World, userId: string): Playlist[] {
  return [...world.playlists.values()].filter(
    (p) => p.ownerId === userId || p.savedBy.has(userId) || (p.blendId !== null && world.blends.some((b) => b.publicId === p.blendId && b.memberIds.includes(userId))),
  );
}

function libraryPlaylist(world: World, userId: string, p: Playlist): C.LibraryPlaylist {
  return {
    id: p.id,
    name: p.name,
    description: p.description,
    artworkUrl: playlistArtwork(world, p),
    first4Artworks: first4Artworks(world, p),
    trackCount: p.rows.length,
    isCollaborative: p.isCollaborative,
    isOwned: p.ownerId === userId,
    canEdit: p.ownerId === userId || p.isCollaborative,
    isPinned: p.ownerId === userId && p.isPinned,
    excludeFromTaste: p.excludeFromTaste,
    visibility: p.visibility,
  };
}

function findFolder(world: World, userId: string, id: string) {
  return world.user(userId).folders.find((f) => f.id === id) ?? notFound("The folder");
}

const dimensionValue: Record<C.SmartFolderDimension, (t: TrackSeed) => { key: string; label: string }> = {
  genre: (t) => ({ key: t.genre, label: genreName(t.genre) }),
  language: (t) => ({ key: t.language, label: languageName(t.language) }),
  mood: (t) => ({ key: t.mood, label: t.mood[0].toUpperCase() + t.mood.slice(1) }),
  artist: (t) => ({ key: t.artistIds[0], label: artistOf(t.artistIds[0]).name }),
};

/** Each playlist goes to the value most of its catalogue tracks share, per dimension. */
function smartFolders(world: World, userId: string, dimension: C.SmartFolderDimension): C.SmartFolder[] {
  const folders = new Map<string, C.SmartFolder>();
  for (const p of libraryPlaylists(world, userId)) {
    const counts = new Map<string, { key: string; label: string; n: number; art: string }>();
    for (const row of p.rows) {
      const t = world.track(row.trackId);
      if (!t) continue;
      const v = dimensionValue[dimension](t);
      const c = counts.get(v.key) ?? { ...v, n: 0, art: trackArt(world, t) };
      c.n += 1;
      counts.set(v.key, c);
    }
    const top = [...counts.values()].sort((a, b) => b.n - a.n || a.key.localeCompare(b.key))[0];
    if (!top) continue;
    const folder = folders.get(top.key) ?? { key: top.key, label: top.label, dimension, playlistIds: [], artworkUrls: [] };
    folder.playlistIds.push(p.id);
    if (folder.artworkUrls.length < 4) folder.artworkUrls.push(top.art);
    folders.set(top.key, folder);
  }
  return [...folders.values()].sort((a, b) => a.key.localeCompare(b.key));
}

export const libraryRoutes: Route[] = [
  {
    method: "GET",
    path: "/api/v1/library",
    handle: ({ world, userId }) => {
      const u = world.user(userId);
      return json({
        playlists: libraryPlaylists(world, userId).map((p) => libraryPlaylist(world, userId, p)),
        folders: u.folders,
        albums: [...u.savedAlbums].flatMap(([id, at]) => {
          const album = world.album(id);
          return album ? [{ id, title: album.title, artworkUrl: albumArt(world, album), savedAt: iso(at) }] : [];
        }),
        artists: [...u.followedArtists].flatMap(([id, f]) => {
          const a = world.artist(id);
          return a ? [{ id: a.id, name: a.name, imageUrl: artistImage(world, a), isPinned: f.isPinned }] : [];
        }),
        likedTracksCount: u.likes.size,
        sidebarOrder: u.sidebarOrder,
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/library/liked",
    handle: ({ world, userId }) => {
      const entries = [...world.user(userId).likes]
        .sort((a, b) => b[1] - a[1])
        .flatMap(([id, at]) => {
          const t = world.track(id);
          return t ? [{ track: trackView(world, t), likedAt: iso(at) }] : [];
        });
      return json({ entries, totalDurationMs: entries.reduce((s, e) => s + e.track.durationMs, 0) });
    },
  },
  {
    method: "POST",
    path: "/api/v1/library/likes",
    handle: ({ world, userId, body }) => {
      const { trackId } = parseBody(C.ToggleLikeBody, body);
      const t = world.track(trackId) ?? notFound("The track");
      const likes = world.user(userId).likes;
      if (likes.has(t.id)) likes.delete(t.id);
      else likes.set(t.id, world.now());
      return json({ isLiked: likes.has(t.id) });
    },
  },
  {
    method: "POST",
    path: "/api/v1/library/likes/batch",
    handle: ({ world, userId, body }) => {
      const { trackIds } = parseBody(C.LikedMapBody, body);
      const likes = world.user(userId).likes;
      return json({ liked: Object.fromEntries(trackIds.map((id) => [id, likes.has(bareId(id))])) });
    },
  },
  {
    method: "POST",
    path: "/api/v1/library/artists/follow",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.ToggleArtistFollowBody, body);
      const a = world.artist(form.artistId) ?? notFound("The artist");
      const followed = world.user(userId).followedArtists;
      if (form.isFollowing) followed.delete(a.id);
      else followed.set(a.id, { isPinned: false, sinceMs: world.now() });
      return json({ isFollowing: followed.has(a.id) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/library/artists/:id",
    handle: ({ world, userId, params, query }) => {
      const a = world.artist(params.id) ?? (query.get("name") ? world.artist(query.get("name")!) : undefined);
      const f = a ? world.user(userId).followedArtists.get(a.id) : undefined;
      return json({ isFollowing: f !== undefined, isPinned: f?.isPinned ?? false });
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/library/artists/:id",
    handle: ({ world, userId, params, body }) => {
      const { isPinned } = parseBody(C.SetPinBody, body);
      const f = world.user(userId).followedArtists.get(bareId(params.id)) ?? notFound("The followed artist");
      f.isPinned = isPinned;
      return ok();
    },
  },
  {
    method: "POST",
    path: "/api/v1/library/albums/save",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.ToggleAlbumSaveBody, body);
      const album = world.album(form.albumId) ?? notFound("The album");
      const saved = world.user(userId).savedAlbums;
      if (form.isSaved) saved.delete(album.id);
      else saved.set(album.id, world.now());
      return json({ isSaved: saved.has(album.id) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/library/recents",
    handle: ({ world, userId, query }) => {
      const offset = intParam(query.get("offset"), 0, 0, 1_000_000);
      const limit = intParam(query.get("limit"), 50, 1, 200);
      const plays = [...world.playsOf(userId)].reverse();
      const items = plays.slice(offset, offset + limit).map((p) => {
        const t = world.track(p.trackId)!;
        return {
          eventId: p.id,
          providerTrackId: t.id,
          startedAt: iso(p.startedAtMs),
          msPlayed: p.msPlayed,
          contextType: p.contextType,
          title: t.title,
          artistNames: artistNames(t),
          artworkUrl: trackArt(world, t),
          durationMs: t.durationMs,
        };
      });
      return json({ items, nextOffset: offset + limit < plays.length ? offset + limit : null });
    },
  },
  {
    method: "POST",
    path: "/api/v1/library/folders",
    handle: ({ world, userId, body }) => {
      const { name } = parseBody(C.CreateFolderBody, body);
      const id = world.nextId(0x20);
      world.user(userId).folders.push({ id, name, isPinned: false, playlistIds: [] });
      return json({ id }, 201);
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/library/folders/:id",
    handle: ({ world, userId, params, body }) => {
      const patch = parseBody(C.UpdateFolderBody, body);
      const folder = findFolder(world, userId, params.id);
      if (patch.name !== undefined) folder.name = patch.name;
      if (patch.isPinned !== undefined) folder.isPinned = patch.isPinned;
      return ok();
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/library/folders/:id",
    handle: ({ world, userId, params }) => {
      findFolder(world, userId, params.id);
      const u = world.user(userId);
      u.folders = u.folders.filter((f) => f.id !== params.id);
      return ok();
    },
  },
  {
    method: "POST",
    path: "/api/v1/library/folders/:id/playlists",
    handle: ({ world, userId, params, body }) => {
      const { playlistId } = parseBody(C.FolderPlaylistBody, body);
      const folder = findFolder(world, userId, params.id);
      if (!libraryPlaylists(world, userId).some((p) => p.id === playlistId)) notFound("The playlist");
      for (const f of world.user(userId).folders) f.playlistIds = f.playlistIds.filter((id) => id !== playlistId);
      folder.playlistIds.push(playlistId);
      return ok();
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/library/folders/:id/playlists",
    handle: ({ world, userId, params, body }) => {
      const { playlistId } = parseBody(C.FolderPlaylistBody, body);
      const folder = findFolder(world, userId, params.id);
      folder.playlistIds = folder.playlistIds.filter((id) => id !== playlistId);
      return ok();
    },
  },
  {
    method: "PUT",
    path: "/api/v1/library/sidebar-order",
    handle: ({ world, userId, body }) => {
      world.user(userId).sidebarOrder = [...parseBody(C.SidebarOrderBody, body).order];
      return ok();
    },
  },
  {
    method: "GET",
    path: "/api/v1/library/smart-folders",
    handle: ({ world, userId }) =>
      json({
        genre: smartFolders(world, userId, "genre"),
        language: smartFolders(world, userId, "language"),
        mood: smartFolders(world, userId, "mood"),
        artist: smartFolders(world, userId, "artist"),
        playlistCount: libraryPlaylists(world, userId).length,
      }),
  },
  {
    method: "POST",
    path: "/api/v1/library/auto-organize",
    handle: ({ world, userId, body }) => {
      const { dimension, keys } = parseBody(C.AutoOrganizeBody, body);
      const u = world.user(userId);
      const chosen = smartFolders(world, userId, dimension).filter((f) => !keys || keys.includes(f.key));
      const result = chosen.map((smart) => {
        let folder = u.folders.find((f) => f.name === smart.label);
        if (!folder) {
          folder = { id: world.nextId(0x20), name: smart.label, isPinned: false, playlistIds: [] };
          u.folders.push(folder);
        }
        const target = folder;
        const added = smart.playlistIds.filter((id) => !target.playlistIds.includes(id));
        for (const f of u.folders) f.playlistIds = f.playlistIds.filter((id) => !added.includes(id));
        target.playlistIds.push(...added);
        return { id: target.id, name: target.name, added: added.length };
      });
      return json({ folders: result });
    },
  },
];
