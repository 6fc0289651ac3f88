import { countNoun } from "@/design";
import { playlistPath, segmentPath } from "@/features/songs";
import { artistItemPrefix, filterLibraryItems, libraryItemName, type LibraryListItem, type LibraryListSource } from "../libraryList";
import type { LibraryState } from "../libraryStore";

// What the side bar lists, where each entry leads, and how a drag changes the stored order.

export const likedSongsId = "liked-songs";

/** Liked Songs, listed first as an owned, pinned playlist. */
export const likedSongsEntry: LibraryListItem = {
  type: "playlist",
  id: likedSongsId,
  name: "Liked Songs",
  description: null,
  artworkUrl: "/liked-songs.png",
  trackCount: 0,
  isCollaborative: false,
  isOwned: true,
  isPinned: true,
  excludeFromTaste: false,
  visibility: "private",
};

export const libraryFilterOptions = [
  { id: "playlists", label: "Playlists" },
  { id: "artists", label: "Artists" },
  { id: "albums", label: "Albums" },
] as const;

export const libraryViewOptions = [
  { id: "compact", label: "Compact" },
  { id: "list", label: "List" },
  { id: "grid", label: "Grid" },
] as const;

type ListState = LibraryListSource & Pick<LibraryState, "filter" | "searchQuery" | "sortMode">;

/** The side bar's entries in the order shown: Liked Songs first where it belongs. */
export function sidebarEntries(state: ListState): LibraryListItem[] {
  const items = filterLibraryItems(state, { kind: state.filter, query: state.searchQuery, sort: state.sortMode });
  const needle = state.searchQuery.trim().toLocaleLowerCase();
  const showsPlaylists = state.filter === "all" || state.filter === "playlists";
  if (showsPlaylists && (needle === "" || "liked songs".includes(needle))) items.unshift(likedSongsEntry);
  return items;
}

export const isLikedSongs = (item: LibraryListItem) => item.id === likedSongsId;
export const isPinnedItem = (item: LibraryListItem) => "isPinned" in item && item.isPinned === true;

/** Entries can be moved by hand only in the custom order and while no search is typed. */
export function canReorder(state: Pick<LibraryState, "sortMode" | "searchQuery">): boolean {
  return state.sortMode === "custom" && state.searchQuery.trim() === "";
}

/**
 * The stored order after `draggedId` was dropped on `targetId`: the dragged id moves to the
 * target's place within the whole library's order, so entries a filter hides keep theirs.
 * Null when either id is not a movable entry.
 */
export function reorderedSidebarOrder(source: LibraryListSource, draggedId: string, targetId: string): string[] | null {
  const full = filterLibraryItems(source, { kind: "all", query: "", sort: "custom" }).filter((item) => !isPinnedItem(item));
  const ids = full.map((item) => item.id);
  const from = ids.indexOf(draggedId);
  const to = ids.indexOf(targetId);
  if (from < 0 || to < 0 || from === to) return null;
  const [moved] = ids.splice(from, 1);
  ids.splice(to, 0, moved!);
  return ids;
}

/** Where an entry leads. */
export function itemTarget(item: LibraryListItem): string {
  if (isLikedSongs(item)) return "/liked";
  switch (item.type) {
    case "playlist":
      return playlistPath(item.id);
    case "folder":
      return segmentPath("folder", item.id);
    case "album":
      return segmentPath("album", item.id);
    case "artist":
      return segmentPath("artist", item.id.slice(artistItemPrefix.length));
  }
}

const kindLabels = { playlist: "Playlist", folder: "Folder", album: "Album", artist: "Artist" } as const;

export function itemSubtitle(item: LibraryListItem, likedTracksCount: number): string {
  if (isLikedSongs(item)) return `Playlist • ${countNoun(likedTracksCount, "song")}`;
  if (item.type === "playlist" && typeof item.trackCount === "number") {
    return `Playlist • ${item.trackCount} ${item.trackCount === 1 ? "song" : "songs"}`;
  }
  return kindLabels[item.type];
}

export { libraryItemName };
