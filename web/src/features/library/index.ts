export { libraryRoutes } from "./routes";
export { formatDuration, TrackRow } from "./components/TrackRow";
export type { TrackRowContext, TrackRowProps } from "./components/TrackRow";
export { addTrackToPlaylistAction, createPlaylistAction, toggleAlbumSaveAction } from "./actions";
export type { ActionResult, AlbumSaveRequest } from "./actions";
export { initialLibraryState, useLibraryStore } from "./libraryStore";
export type {
  LibraryAlbumEntry,
  LibraryArtistEntry,
  LibraryFilter,
  LibraryFolderEntry,
  LibraryPlaylistEntry,
  LibrarySortMode,
  LibraryState,
  LibraryViewMode,
} from "./libraryStore";
export { toggleLikedTrack } from "./actions";
export { LibrarySidebar, SidebarNav } from "./components/LibrarySidebar";
export { useLikesStore, type LikesState } from "./likesStore";
