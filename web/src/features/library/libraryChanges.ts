import type { TrackView } from "@/api";
import { nameInSentence } from "@/design";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { getLikedTracksAction, getPlaylistTracksForQueueAction } from "./api/queueTracks";
import {
  movePlaylistToFolderAction,
  removePlaylistFromFolderAction,
  toggleFolderPinAction,
  togglePlaylistPinAction,
  toggleTasteProfileAction,
  updateSidebarOrderAction,
} from "./actions";
import { reloadLibrary, useLibraryStore, type LibraryFolderEntry, type LibraryPlaylistEntry } from "./libraryStore";
import { togglePlaylistVisibilityAction, toggleSavedPlaylist } from "./playlistActions";

// The library changes the side bar's and the playlist screen's menus make. Each shows in the
// store at once, waits for the service, and on a refusal is undone and said to have failed.

export const pinFailedMessage = "Couldn't update the pin. Try again.";
export const tasteFailedMessage = "Couldn't update your taste profile. Try again.";
export const visibilityFailedMessage = "Couldn't change who can see this playlist. Try again.";
export const unsaveFailedMessage = "Couldn't remove it from Your Library. Try again.";
export const orderFailedMessage = "Couldn't save the order of Your Library. Try again.";

/**
 * Applies a change at once (`apply` answers its undo), then asks the service; a refusal or a
 * thrown request undoes it and shows `failure`, a success shows `success`.
 */
export async function changeOptimistically(
  apply: () => () => void,
  request: () => Promise<{ ok: boolean }>,
  success: string,
  failure: string,
): Promise<boolean> {
  const undo = apply();
  const result = await request().catch(() => ({ ok: false }));
  const ui = useUIStore.getState();
  if (result.ok) ui.showToast(success, "success");
  else {
    undo();
    ui.showError(failure);
  }
  return result.ok;
}

function setPlaylist(id: string, changes: Partial<LibraryPlaylistEntry>): () => void {
  const before = useLibraryStore.getState().playlists.find((entry) => entry.id === id);
  useLibraryStore.getState().updatePlaylist(id, changes);
  return () => {
    if (!before) return;
    const undo = Object.fromEntries(Object.keys(changes).map((key) => [key, before[key as keyof LibraryPlaylistEntry]]));
    useLibraryStore.getState().updatePlaylist(id, undo);
  };
}

function setFolderPinned(id: string, isPinned: boolean): () => void {
  const update = (flag: boolean) =>
    useLibraryStore.setState((state) => ({ folders: state.folders.map((entry) => (entry.id === id ? { ...entry, isPinned: flag } : entry)) }));
  update(isPinned);
  return () => update(!isPinned);
}

export function togglePlaylistPin(playlist: Pick<LibraryPlaylistEntry, "id" | "isPinned">): Promise<boolean> {
  const isPinned = !playlist.isPinned;
  return changeOptimistically(
    () => setPlaylist(playlist.id, { isPinned }),
    () => togglePlaylistPinAction({ playlistId: playlist.id, isPinned }),
    isPinned ? "Pinned to Library" : "Unpinned from Library",
    pinFailedMessage,
  );
}

export function toggleFolderPin(folder: Pick<LibraryFolderEntry, "id" | "isPinned">): Promise<boolean> {
  const isPinned = !folder.isPinned;
  return changeOptimistically(
    () => setFolderPinned(folder.id, isPinned),
    () => toggleFolderPinAction({ folderId: folder.id, isPinned }),
    isPinned ? "Pinned to Library" : "Unpinned from Library",
    pinFailedMessage,
  );
}

export function toggleTasteExclusion(playlist: Pick<LibraryPlaylistEntry, "id" | "excludeFromTaste">): Promise<boolean> {
  const excludeFromTaste = !playlist.excludeFromTaste;
  return changeOptimistically(
    () => setPlaylist(playlist.id, { excludeFromTaste }),
    () => toggleTasteProfileAction({ playlistId: playlist.id, excludeFromTaste }),
    excludeFromTaste ? "Excluded from taste profile" : "Included in taste profile",
    tasteFailedMessage,
  );
}

export function togglePlaylistVisibility(playlist: Pick<LibraryPlaylistEntry, "id" | "visibility">): Promise<boolean> {
  const visibility = playlist.visibility === "public" ? "private" : "public";
  return changeOptimistically(
    () => setPlaylist(playlist.id, { visibility }),
    () => togglePlaylistVisibilityAction({ playlistId: playlist.id, visibility }),
    visibility === "private" ? "Playlist is now private" : "Playlist is now public",
    visibilityFailedMessage,
  );
}

/** Takes a playlist the user saved but does not own out of the library. */
export async function unsavePlaylist(playlistId: string): Promise<boolean> {
  const result = await toggleSavedPlaylist({ playlistId }).catch(() => ({ ok: false as const, reason: "internal_error" }));
  const ui = useUIStore.getState();
  if (!result.ok) {
    ui.showError(unsaveFailedMessage);
    return false;
  }
  // The service toggles: a playlist it did not hold as saved is saved now, and said so.
  if (result.isSaved) {
    void reloadLibrary();
    ui.showToast("Added to Your Library", "success");
    return true;
  }
  useLibraryStore.getState().removePlaylist(playlistId);
  ui.showToast("Removed from Your Library", "success");
  void reloadLibrary();
  return true;
}

/**
 * Shows the side bar's new order at once and keeps it on the service. A refusal puts the order
 * back as it was (unless a later move replaced it meanwhile) and says so; success is silent.
 */
export async function saveSidebarOrder(order: string[]): Promise<boolean> {
  const before = useLibraryStore.getState().sidebarOrder;
  useLibraryStore.getState().setSidebarOrder(order);
  const result = await updateSidebarOrderAction(order).catch(() => ({ ok: false }));
  if (result.ok) return true;
  if (useLibraryStore.getState().sidebarOrder === order) useLibraryStore.getState().setSidebarOrder(before);
  useUIStore.getState().showError(orderFailedMessage);
  return false;
}

export async function movePlaylistToFolder(playlistId: string, folder: Pick<LibraryFolderEntry, "id" | "name">, success = `Moved to ${nameInSentence(folder.name)}`, failure = `Couldn't move it to ${nameInSentence(folder.name)}. Try again.`): Promise<boolean> {
  const result = await movePlaylistToFolderAction({ playlistId, folderId: folder.id }).catch(() => ({ ok: false }));
  const ui = useUIStore.getState();
  if (!result.ok) {
    ui.showError(failure);
    return false;
  }
  await reloadLibrary();
  ui.showToast(success, "success");
  return true;
}

export async function removePlaylistFromFolder(playlistId: string, folder: Pick<LibraryFolderEntry, "id" | "name">): Promise<boolean> {
  const result = await removePlaylistFromFolderAction({ playlistId, folderId: folder.id }).catch(() => ({ ok: false }));
  const ui = useUIStore.getState();
  if (!result.ok) {
    ui.showError(`Couldn't remove it from ${nameInSentence(folder.name)}. Try again.`);
    return false;
  }
  await reloadLibrary();
  ui.showToast(`Removed from ${nameInSentence(folder.name)}`, "success");
  return true;
}

/** The first folder that lists the playlist. */
export function folderOf(playlistId: string, folders: readonly LibraryFolderEntry[]): LibraryFolderEntry | null {
  return folders.find((folder) => folder.playlistIds.includes(playlistId)) ?? null;
}

/** Puts a playlist's (or Liked Songs') tracks at the end of the queue. */
export async function enqueuePlaylist(playlistId: string | "liked"): Promise<TrackView[]> {
  const tracks = playlistId === "liked" ? await getLikedTracksAction() : await getPlaylistTracksForQueueAction(playlistId);
  if (tracks.length > 0) usePlayerStore.getState().enqueueTracks(tracks);
  return tracks;
}
