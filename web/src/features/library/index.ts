// Song rows reach the library's likes and playlists once the library has loaded.
import "./songServices";
export { libraryRoutes } from "./routes";
export { EntityCard, albumSaveFailedMessage, toggleAlbumSave } from "./cards/EntityCard";
export type { EntityCardKind, EntityCardProps } from "./cards/EntityCard";
export { changeArtistFollow, followErrorMessage, followFailedMessage, isSameArtist } from "./artists/follow";
export { ArtistContextMenu, pinArtistFailedMessage } from "./artists/ArtistContextMenu";
export type { ArtistContextMenuProps } from "./artists/ArtistContextMenu";
export {
  checkIfLikedBatch,
  createPlaylistFolderAction,
  deleteFolderAction,
  getAlbumTracksAction,
  getLikedTracksAction,
  getPlaylistTracksForQueueAction,
  invalidateOnSuccess,
  libraryActions,
  likeFailureReasons,
  movePlaylistToFolderAction,
  removePlaylistFromFolderAction,
  renameFolderAction,
  toActionResult,
  toggleAlbumSaveAction,
  toggleFolderPinAction,
  toggleFollowArtistAction,
  toggleLikedTrack,
  togglePinArtistAction,
  togglePlaylistPinAction,
  toggleTasteProfileAction,
  updateSidebarOrderAction,
} from "./actions";
export type { ActionResult, AlbumSaveRequest, ArtistFollowRequest } from "./actions";
export {
  addTrackToPlaylistAction,
  copyPlaylistAction,
  createPlaylistAction,
  deletePlaylistAction,
  playlistActions,
  playlistFailureReason,
  removeTrackFromPlaylistAction,
  renamePlaylistAction,
  toggleSavedPlaylist,
  togglePlaylistVisibilityAction,
  toPlaylistTrackInput,
  updatePlaylistVisibility,
} from "./playlistActions";
export type { PlaylistFailureReason } from "./playlistActions";
export { likeBatchWindowMs, loadLikeState, resetLikes, TrackLikeState, useLikesStore, useTrackLike } from "./likesStore";
export type { LikesState } from "./likesStore";
export { artistItemPrefix, filterLibraryItems, libraryItemName, librarySortOptions } from "./libraryList";
export type { LibraryListItem, LibraryListKind, LibrarySortId } from "./libraryList";
export { nextPlaylistName } from "./playlistNames";
export { publishPlaylistChange, usePlaylistChanged } from "./playlistChanges";
export type { PlaylistChange } from "./playlistChanges";
export { createNextPlaylist, duplicatePlaylistNameMessage } from "./createPlaylist";
export {
  addToNewPlaylist,
  addToPlaylistFailedMessage,
  addTrackToNewPlaylist,
  addTracksToNewPlaylist,
  createPlaylistFailedMessage, addTracksToPlaylist, addToPlaylistMenuItem } from "./addToPlaylist";
export type { AddToPlaylistOutcome } from "./addToPlaylist";
export {
  acceptedImageTypes,
  imageFileProblem,
  imageUploadSlots,
  maxImageBytes,
  removeSlotImage,
  uploadFailureMessage,
  uploadSlotImage,
} from "./imageUpload";
export type { CropRect, SlotImageResult } from "./imageUpload";
export { ImageCropDialog } from "./components/ImageCropDialog";
export { useImageSlotUpload } from "./components/useImageSlotUpload";
export type { ImageSlotUploadControls } from "./components/useImageSlotUpload";
export {
  CreateFolderDialog,
  DeleteFolderDialog,
  DeletePlaylistDialog,
  EditPlaylistDialog,
  RenameFolderDialog,
} from "./components/LibraryDialogs";
export { SidebarNav } from "./components/SidebarNav";
export { LibrarySidebar } from "./components/LibrarySidebar";
export {
  changeOptimistically,
  enqueuePlaylist,
  folderOf,
  movePlaylistToFolder,
  pinFailedMessage,
  removePlaylistFromFolder,
  tasteFailedMessage,
  toggleFolderPin,
  togglePlaylistPin,
  togglePlaylistVisibility,
  toggleTasteExclusion,
  unsavePlaylist,
  visibilityFailedMessage,
} from "./libraryChanges";
export { initialLibraryState, reloadLibrary, useLibraryStore } from "./libraryStore";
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
