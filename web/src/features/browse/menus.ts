// The right-click menus of catalogue cards.
import { ListPlus, User } from "lucide-react";
import type { CatalogItem } from "@/api/contracts";
import type { ContextMenuItem } from "@/design";
import { addToPlaylistMenuItem } from "@/features/library";
import { catalogTrackView, entityPath, player, segmentPath } from "@/features/songs";

export interface MenuActions {
  navigate(path: string): void;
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

/** The menu of a catalogue card: playlists and queueing for songs, and the artists by name. */
export function catalogMenuItems(item: CatalogItem, actions: MenuActions): ContextMenuItem[] {
  const isTrack = item.entityType === "track";
  const addToPlaylist = isTrack
    ? addToPlaylistMenuItem(() => [catalogTrackView(item)])
    : { id: "playlist", label: "Add to playlist", icon: ListPlus, disabled: true };
  return [
    addToPlaylist,
    { id: "queue", label: "Add to queue", icon: ListPlus, disabled: !isTrack, onSelect: () => player.addToQueue(catalogTrackView(item)) },
    goToArtist(item.artistNames.map((name) => ({ path: segmentPath("artist", name), name })), actions),
  ];
}

/** The page a catalogue card's title opens. */
export function catalogItemPath(item: CatalogItem): string {
  const kind = item.entityType === "album" ? "album" : item.entityType === "playlist" ? "playlist" : "track";
  return entityPath(kind, item.providerTrackId);
}
