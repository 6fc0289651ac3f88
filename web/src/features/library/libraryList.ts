import { shownName } from "@/design";
import type { LibraryAlbumEntry, LibraryArtistEntry, LibraryFolderEntry, LibraryPlaylistEntry } from "./libraryStore";

// The entries of the library list the side bar shows: which kinds, what a search finds, and
// in which order.

export type LibraryListItem =
  | (LibraryFolderEntry & { type: "folder" })
  | (LibraryPlaylistEntry & { type: "playlist" })
  | (LibraryAlbumEntry & { type: "album" })
  | (LibraryArtistEntry & { type: "artist" });

export type LibraryListKind = "all" | "playlists" | "albums" | "artists";

export const librarySortOptions = [
  { id: "recents", label: "Recents" },
  { id: "alpha", label: "Alphabetical" },
  { id: "custom", label: "Custom order" },
] as const;

export type LibrarySortId = (typeof librarySortOptions)[number]["id"];

/** The prefix an artist's id carries in the list and in the stored side bar order. */
export const artistItemPrefix = "artist:";

/** The entry's name as shown, sorted and searched: a blank one reads as on every other screen. */
export function libraryItemName(item: LibraryListItem): string {
  return shownName(item.type === "album" ? item.title : item.name);
}

const nameCollator = new Intl.Collator(undefined, { sensitivity: "base" });

export interface LibraryListSource {
  playlists: readonly LibraryPlaylistEntry[];
  folders: readonly LibraryFolderEntry[];
  albums: readonly LibraryAlbumEntry[];
  artists: readonly LibraryArtistEntry[];
  sidebarOrder: readonly string[] | null;
}

export function filterLibraryItems(
  { playlists, folders, albums, artists, sidebarOrder }: LibraryListSource,
  { kind, query, sort }: { kind: LibraryListKind | (string & {}); query: string; sort: LibrarySortId | (string & {}) },
): LibraryListItem[] {
  const needle = query.trim().toLocaleLowerCase();
  const searching = needle !== "";
  const showsPlaylists = kind === "all" || kind === "playlists";
  const inFolder = new Set(folders.flatMap((folder) => folder.playlistIds));

  let items: LibraryListItem[] = [];
  if (showsPlaylists && !searching) items.push(...folders.map((folder) => ({ ...folder, type: "folder" as const })));
  if (showsPlaylists) {
    for (const playlist of playlists) {
      if (searching || !inFolder.has(playlist.id)) items.push({ ...playlist, type: "playlist" });
    }
  }
  if (kind === "all" || kind === "albums") items.push(...albums.map((album) => ({ ...album, type: "album" as const })));
  if (kind === "all" || kind === "artists") {
    items.push(...artists.map((artist) => ({ ...artist, id: artistItemPrefix + artist.id, type: "artist" as const })));
  }

  if (searching) items = items.filter((item) => libraryItemName(item).toLocaleLowerCase().includes(needle));

  if (sort === "alpha") {
    items.sort((a, b) => nameCollator.compare(libraryItemName(a), libraryItemName(b)));
  } else if (sort === "custom" && sidebarOrder && sidebarOrder.length > 0) {
    const position = new Map(sidebarOrder.map((id, index) => [id, index]));
    const rank = (item: LibraryListItem) => position.get(item.id) ?? Number.POSITIVE_INFINITY;
    items.sort((a, b) => {
      const ra = rank(a);
      const rb = rank(b);
      return ra === rb ? 0 : ra < rb ? -1 : 1;
    });
  }

  const isPinned = (item: LibraryListItem) => "isPinned" in item && item.isPinned === true;
  return [...items.filter(isPinned), ...items.filter((item) => !isPinned(item))];
}
