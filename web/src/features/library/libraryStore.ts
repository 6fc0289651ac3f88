import { hashKey } from "@tanstack/react-query";
import { create } from "zustand";
import { queryClient } from "@/api";
import type { LibraryResponse } from "@/api/contracts";
import { libraryKeys } from "./api/keys";
import { keptLibrarySnapshot, refreshLibrarySnapshot } from "./api/library";

// The user's library as the side bar shows it, with the side bar's own view settings.
//
// Where each copy of the library's server data comes from: the query cache's entry under
// libraryKeys.all is the one owner, filled by the library screen's query and by the side
// bar's snapshot reads (api/library.ts). The start-up record in local storage is written from
// that entry and put back into it at the next start (api/startupCache.ts). This store's lists
// are fed from it (feedFromQueryCache below) for the side bar's synchronous reads; its
// optimistic edits stand until the entry's next answer replaces them. A failed read changes
// nothing, so a start offline or a failing service keeps the last library on screen.

type Entry<K extends keyof LibraryResponse> = LibraryResponse[K] extends readonly (infer T)[] ? T : never;
export type LibraryPlaylistEntry = Entry<"playlists">;
export type LibraryFolderEntry = Entry<"folders">;
export type LibraryAlbumEntry = Entry<"albums">;
export type LibraryArtistEntry = Entry<"artists">;

export type LibraryFilter = "all" | "playlists" | "artists" | "albums";
export type LibrarySortMode = "recents" | "alpha" | "custom";
export type LibraryViewMode = "compact" | "list" | "grid";

export interface LibraryState {
  isCollapsed: boolean;
  isExpanded: boolean;
  filter: LibraryFilter | (string & {});
  sortMode: LibrarySortMode | (string & {});
  viewMode: LibraryViewMode | (string & {});
  searchQuery: string;
  playlists: LibraryPlaylistEntry[];
  folders: LibraryFolderEntry[];
  albums: LibraryAlbumEntry[];
  artists: LibraryArtistEntry[];
  likedTracksCount: number;
  sidebarOrder: string[] | null;
  setCollapsed(flag: boolean): void;
  setExpanded(flag: boolean): void;
  setFilter(value: LibraryState["filter"]): void;
  setSortMode(value: LibraryState["sortMode"]): void;
  setViewMode(value: LibraryState["viewMode"]): void;
  setSearchQuery(value: string): void;
  setSidebarOrder(value: string[] | null): void;
  setSnapshot(snapshot: LibraryResponse): void;
  addPlaylist(entry: LibraryPlaylistEntry): void;
  removePlaylist(id: string): void;
  updatePlaylist(id: string, changes: Partial<LibraryPlaylistEntry>): void;
  addArtist(entry: LibraryArtistEntry): void;
  removeArtist(id: string): void;
  updateArtist(id: string, changes: Partial<LibraryArtistEntry>): void;
  /** Replaces the saved albums (the cards' optimistic save and its undo). */
  setAlbums(albums: LibraryAlbumEntry[]): void;
}

export const initialLibraryState = {
  isCollapsed: false,
  isExpanded: false,
  filter: "all",
  sortMode: "custom",
  viewMode: "list",
  searchQuery: "",
  playlists: [],
  folders: [],
  albums: [],
  artists: [],
  likedTracksCount: 0,
  sidebarOrder: null,
} satisfies Partial<LibraryState>;

function merged<T extends { id: string }>(list: T[], id: string, changes: Partial<T>): T[] {
  return list.map((entry) => (entry.id === id ? { ...entry, ...changes } : entry));
}

export const useLibraryStore = create<LibraryState>()((set) => ({
  ...initialLibraryState,
  setCollapsed: (flag) => set(flag ? { isCollapsed: true, isExpanded: false } : { isCollapsed: false }),
  setExpanded: (flag) => set(flag ? { isExpanded: true, isCollapsed: false } : { isExpanded: false }),
  setFilter: (filter) => set({ filter }),
  setSortMode: (sortMode) => set({ sortMode }),
  setViewMode: (viewMode) => set({ viewMode }),
  setSearchQuery: (searchQuery) => set({ searchQuery }),
  setSidebarOrder: (sidebarOrder) => set({ sidebarOrder }),
  setSnapshot: (snapshot) =>
    set({
      playlists: snapshot.playlists,
      folders: snapshot.folders,
      albums: snapshot.albums,
      artists: snapshot.artists,
      likedTracksCount: snapshot.likedTracksCount,
      sidebarOrder: snapshot.sidebarOrder,
    }),
  addPlaylist: (entry) => set((s) => ({ playlists: [entry, ...s.playlists] })),
  removePlaylist: (id) => set((s) => ({ playlists: s.playlists.filter((p) => p.id !== id) })),
  updatePlaylist: (id, changes) => set((s) => ({ playlists: merged(s.playlists, id, changes) })),
  addArtist: (entry) => set((s) => ({ artists: [entry, ...s.artists] })),
  removeArtist: (id) => set((s) => ({ artists: s.artists.filter((a) => a.id !== id) })),
  updateArtist: (id, changes) => set((s) => ({ artists: merged(s.artists, id, changes) })),
  setAlbums: (albums) => set({ albums }),
}));

/** Whether the store holds no library at all (none has been loaded in this page yet). */
export function isBlankLibrary(state: Pick<LibraryState, "playlists" | "folders" | "albums" | "artists" | "likedTracksCount">): boolean {
  return state.playlists.length + state.folders.length + state.albums.length + state.artists.length === 0 && state.likedTracksCount === 0;
}

/**
 * Reads the library again after a change on the service, joining a read already under way (a
 * write that marked the lists starts one while the library screen is open); the answer
 * reaches the store through the query cache.
 */
export async function reloadLibrary(): Promise<void> {
  await refreshLibrarySnapshot();
}

const libraryHash = hashKey(libraryKeys.all);

/**
 * Hands the store every answer the library's query entry takes (a read or a write into the
 * cache), starting with what it holds now. Its removal (sign-out, collection of an unobserved
 * entry) leaves the store as it is.
 */
function feedFromQueryCache(): void {
  const kept = keptLibrarySnapshot();
  if (kept) useLibraryStore.getState().setSnapshot(kept);
  queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success" || event.query.queryHash !== libraryHash) return;
    const snapshot = keptLibrarySnapshot();
    if (snapshot) useLibraryStore.getState().setSnapshot(snapshot);
  });
}

feedFromQueryCache();
