export { libraryRoutes } from "./routes";
export { librarySongServices } from "./songServices";
export { EntityCard, toggleAlbumSave } from "./cards/EntityCard";
export type { EntityCardKind } from "./cards/EntityCard";
export { changeArtistFollow, followErrorMessage, followFailedMessage, isSameArtist } from "./artists/follow";
export { artistReadsKey } from "./api/keys";
export { ArtistContextMenu } from "./artists/ArtistContextMenu";
export { failureCode, invalidateOnSuccess, toggleLikedTrack } from "./actions";
export { createWriteHold, heldWrite } from "./writeHold";
export { loadLikeState, resetLikes, TrackLikeState, useLikesStore } from "./likesStore";
export { publishPlaylistChange, usePlaylistChanged } from "./playlistChanges";
export type { PlaylistChange } from "./playlistChanges";
export { duplicatePlaylistNameMessage } from "./createPlaylist";
export {
  addToPlaylistFailedMessage,
  addTrackToNewPlaylist,
  createPlaylistFailedMessage,
  addToPlaylistMenuItem,
} from "./addToPlaylist";
export { useImageSlotUpload } from "./components/useImageSlotUpload";
export { SidebarNav } from "./components/SidebarNav";
export { LibrarySidebar } from "./components/LibrarySidebar";
export { initialLibraryState, reloadLibrary, useLibraryStore } from "./libraryStore";
export { loadLibrarySnapshot } from "./api/library";
export type { LibraryFilter } from "./libraryStore";
