// The right-click menus of home tiles and catalogue cards.
import { bareTrackId, originUrl, ownArtistKeyPrefix, ownTrackKey, type TrackView } from "@/api";
import type { CatalogItem } from "@/api/contracts";
import type { MenuItem } from "./components/ContextMenu";
import { player } from "./playback";

export interface MenuActions {
  navigate(path: string): void;
  copyLink(url: string): void;
}

/** An in-app path of one entity; the id is a single, encoded segment ("AC/DC" stays whole). */
export function entityPath(kind: "artist" | "album" | "track" | "playlist" | "genre", id: string): string {
  return `/${kind}/${encodeURIComponent(id)}`;
}

function goToArtist(artists: { id: string; name: string }[], actions: MenuActions): MenuItem {
  const open = (id: string) => () => actions.navigate(entityPath("artist", id));
  const [only] = artists;
  if (artists.length === 1 && only) return { id: "artist", label: "Go to artist", onSelect: open(only.id) };
  return {
    id: "artist",
    label: "Go to artist",
    disabled: artists.length === 0,
    subItems: artists.map((artist, index) => ({ id: `artist-${index}`, label: artist.name, onSelect: open(artist.id) })),
  };
}

/** The menu of a recently-played tile. */
export function trackMenuItems(track: TrackView, actions: MenuActions): MenuItem[] {
  const bareArtists = track.artists.map((artist) => ({ id: bareTrackId(artist.id), name: artist.name }));
  return [
    { id: "playnow", label: "Play now", onSelect: () => player.playNow(track) },
    { id: "queue", label: "Add to queue", onSelect: () => player.addToQueue(track) },
    goToArtist(bareArtists, actions),
    {
      id: "album",
      label: "Go to album",
      disabled: !track.albumId,
      onSelect: () => track.albumId && actions.navigate(entityPath("album", bareTrackId(track.albumId))),
    },
    { id: "copy", label: "Copy link to song", onSelect: () => actions.copyLink(originUrl(entityPath("track", bareTrackId(track.id)))) },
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

/** The menu of a catalogue card: queueing for songs, and the artists by name. */
export function catalogMenuItems(item: CatalogItem, actions: MenuActions): MenuItem[] {
  const isTrack = item.entityType === "track";
  return [
    { id: "queue", label: "Add to queue", disabled: !isTrack, onSelect: () => player.addToQueue(catalogTrackView(item)) },
    goToArtist(item.artistNames.map((name) => ({ id: name, name })), actions),
  ];
}

/** The page a catalogue card's title opens. */
export function catalogItemPath(item: CatalogItem): string {
  const kind = item.entityType === "album" ? "album" : item.entityType === "playlist" ? "playlist" : "track";
  return entityPath(kind, item.providerTrackId);
}
