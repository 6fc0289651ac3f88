// The right-click menus of home tiles and catalogue cards.
import { Disc, Link2, ListPlus, Play, User } from "lucide-react";
import { bareTrackId, originUrl, ownArtistKeyPrefix, ownTrackKey, type TrackView } from "@/api";
import type { CatalogItem } from "@/api/contracts";
import type { ContextMenuItem } from "@/design";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { addTrackToNewPlaylist, addTrackToPlaylistAction, useLibraryStore } from "@/features/library";
import { useUIStore } from "@/features/notify";
import { entityPath, namedEntityPath, player } from "@/features/songs";

export { entityPath, namedEntityPath };

export interface MenuActions {
  navigate(path: string): void;
}

/** The form in which a playlist takes a song. */
interface PlaylistTrack {
  providerTrackId: string;
  title: string;
  artistNames: string;
  durationMs: number;
  artworkUrl: string | null;
}

/**
 * "Add to playlist": a new playlist under the library's next free name (a failure says so), then
 * one entry per playlist.
 */
function addToPlaylist(song: { view: TrackView; track: PlaylistTrack } | null): ContextMenuItem {
  const item = { id: "playlist", label: "Add to playlist", icon: ListPlus };
  if (song === null) return { ...item, disabled: true };
  const addTo = (playlistId: string) => void addTrackToPlaylistAction({ playlistId, track: song.track });
  const playlists = useLibraryStore.getState().playlists;
  return {
    ...item,
    subItems: [
      { id: "new-playlist", label: "+ New playlist", onSelect: () => void addTrackToNewPlaylist(song.view) },
      ...playlists.map((playlist) => ({ id: `add-to-${playlist.id}`, label: playlist.name, onSelect: () => addTo(playlist.id) })),
    ],
  };
}

/** "Go to artist" over each artist's path. */
function goToArtist(artists: { path: string; name: string }[], actions: MenuActions): ContextMenuItem {
  const open = (path: string) => () => actions.navigate(path);
  const [only] = artists;
  if (artists.length === 1 && only) return { id: "artist", label: "Go to artist", icon: User, onSelect: open(only.path) };
  return {
    id: "artist",
    label: "Go to artist",
    icon: User,
    disabled: artists.length === 0,
    subItems: artists.map((artist, index) => ({ id: `artist-${index}`, label: artist.name, onSelect: open(artist.path) })),
  };
}

/** Copies an address and says so once the clipboard took it. */
export function copyLink(url: string): void {
  void copyToClipboard(url).then((copied) => {
    if (copied) useUIStore.getState().showToast("Link copied to clipboard", "success");
  });
}

/** The menu of a recently-played tile. */
export function trackMenuItems(track: TrackView, actions: MenuActions): ContextMenuItem[] {
  const bare = bareTrackId(track.id);
  const artists = track.artists.map((artist) => ({ path: entityPath("artist", artist.id.trim()), name: artist.name }));
  return [
    { id: "playnow", label: "Play now", icon: Play, onSelect: () => player.playNow(track) },
    addToPlaylist({
      view: track,
      track: {
        providerTrackId: bare,
        title: track.title,
        artistNames: track.artists.map((artist) => artist.name).join(", "),
        durationMs: track.durationMs,
        artworkUrl: track.artworkUrl,
      },
    }),
    { id: "queue", label: "Add to queue", icon: ListPlus, onSelect: () => player.addToQueue(track) },
    goToArtist(artists, actions),
    {
      id: "album",
      label: "Go to album",
      icon: Disc,
      disabled: !track.albumId,
      onSelect: () => track.albumId && actions.navigate(entityPath("album", bareTrackId(track.albumId))),
    },
    { id: "copy", label: "Copy link to song", icon: Link2, onSelect: () => copyLink(originUrl(entityPath("track", bare))) },
  ];
}

/** The track view the queue takes for a catalogue track card. */
export function catalogTrackView(item: CatalogItem): TrackView {
  return {
    id: ownTrackKey(item.providerTrackId),
    title: item.title,
    durationMs: item.durationMs ?? 0,
    isExplicit: false,
    artworkUrl: item.artworkUrl,
    albumId: null,
    albumTitle: item.albumTitle,
    artists: item.artistNames.map((name) => ({ id: ownArtistKeyPrefix + name, name })),
  };
}

/** The menu of a catalogue card: playlists and queueing for songs, and the artists by name. */
export function catalogMenuItems(item: CatalogItem, actions: MenuActions): ContextMenuItem[] {
  const isTrack = item.entityType === "track";
  return [
    addToPlaylist(
      isTrack
        ? {
            view: catalogTrackView(item),
            track: {
              providerTrackId: bareTrackId(item.providerTrackId) || item.providerTrackId,
              title: item.title,
              artistNames: item.artistNames.join(", "),
              durationMs: item.durationMs ?? 0,
              artworkUrl: item.artworkUrl,
            },
          }
        : null,
    ),
    { id: "queue", label: "Add to queue", icon: ListPlus, disabled: !isTrack, onSelect: () => player.addToQueue(catalogTrackView(item)) },
    goToArtist(item.artistNames.map((name) => ({ path: namedEntityPath("artist", name), name })), actions),
  ];
}

/** The page a catalogue card's title opens. */
export function catalogItemPath(item: CatalogItem): string {
  const kind = item.entityType === "album" ? "album" : item.entityType === "playlist" ? "playlist" : "track";
  return entityPath(kind, item.providerTrackId);
}
