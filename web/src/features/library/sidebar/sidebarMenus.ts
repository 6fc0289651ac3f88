import { Copy, Folder, FolderMinus, FolderPlus, ListPlus, Lock, Pencil, Pin, PinOff, Sparkles, Trash2, Unlock, X } from "lucide-react";
import type { ContextMenuItem } from "@/design";
import { toggleAlbumSave } from "../cards/EntityCard";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { copyLink, playlistPath, segmentPath } from "@/features/songs";
import { getAlbumTracksAction } from "../api/queueTracks";
import { addToPlaylistMenuItem, type AddToPlaylistOutcome } from "../addToPlaylist";
import {
  enqueuePlaylist,
  folderOf,
  movePlaylistToFolder,
  removePlaylistFromFolder,
  toggleFolderPin,
  togglePlaylistPin,
  togglePlaylistVisibility,
  toggleTasteExclusion,
  unsavePlaylist,
} from "../libraryChanges";
import type { LibraryListItem } from "../libraryList";
import { useLibraryStore, type LibraryAlbumEntry, type LibraryFolderEntry, type LibraryPlaylistEntry } from "../libraryStore";
import { likedSongsId } from "./sidebarList";

// The menus of the side bar's entries. Dialogs are opened through `open`, which the side bar
// renders once for all entries.

export type SidebarDialog =
  | { kind: "rename-folder"; folder: LibraryFolderEntry }
  | { kind: "delete-folder"; folder: LibraryFolderEntry }
  | { kind: "edit-playlist"; playlist: LibraryPlaylistEntry }
  | { kind: "delete-playlist"; playlist: LibraryPlaylistEntry }
  | { kind: "create-folder" };

export type OpenDialog = (dialog: SidebarDialog) => void;

export function folderMenu(folder: LibraryFolderEntry, open: OpenDialog): ContextMenuItem[] {
  return [
    { id: "rename", label: "Rename folder", icon: Pencil, onSelect: () => open({ kind: "rename-folder", folder }) },
    {
      id: "pin",
      label: folder.isPinned ? "Unpin folder" : "Pin folder",
      icon: folder.isPinned ? PinOff : Pin,
      onSelect: () => void toggleFolderPin(folder),
    },
    { id: "delete", label: "Delete", icon: Trash2, destructive: true, onSelect: () => open({ kind: "delete-folder", folder }) },
  ];
}

const albumTracks = (album: LibraryAlbumEntry) => getAlbumTracksAction(album.id.slice(album.id.lastIndexOf(":") + 1));

function reportAlbumAdd(outcome: AddToPlaylistOutcome) {
  const ui = useUIStore.getState();
  if (!outcome.ok) {
    ui.showError("Couldn't add the tracks. Try again.");
    return;
  }
  ui.showToast(`Added ${outcome.added} tracks to ${outcome.created ? "new playlist" : "playlist"}`, "success");
}

export function albumMenu(album: LibraryAlbumEntry): ContextMenuItem[] {
  const bareId = album.id.slice(album.id.lastIndexOf(":") + 1);
  return [
    {
      id: "remove",
      label: "Remove from library",
      icon: X,
      onSelect: () => void toggleAlbumSave({ entityId: album.id, title: album.title, artworkUrl: album.artworkUrl }),
    },
    {
      id: "queue",
      label: "Add to queue",
      icon: ListPlus,
      onSelect: () =>
        void albumTracks(album).then((tracks) => {
          if (tracks.length === 0) return;
          usePlayerStore.getState().enqueueTracks(tracks);
          useUIStore.getState().showToast(`Added ${tracks.length} tracks to queue`, "success");
        }),
    },
    addToPlaylistMenuItem(() => albumTracks(album), reportAlbumAdd),
    { id: "copy", label: "Copy link to album", icon: Copy, onSelect: () => void copyLink(segmentPath("album", bareId)) },
  ];
}

export function playlistMenu(playlist: LibraryPlaylistEntry, open: OpenDialog): ContextMenuItem[] {
  const queue: ContextMenuItem = {
    id: "queue",
    label: "Add to queue",
    icon: ListPlus,
    onSelect: () => void enqueuePlaylist(playlist.id === likedSongsId ? "liked" : playlist.id),
  };
  // Liked Songs is no playlist of the service: only what reads its songs applies to it.
  if (playlist.id === likedSongsId) return [queue];

  const { folders } = useLibraryStore.getState();
  const inFolder = folderOf(playlist.id, folders);
  const items: ContextMenuItem[] = [queue];
  if (!playlist.isOwned) {
    items.push({ id: "remove", label: "Remove from library", icon: X, onSelect: () => void unsavePlaylist(playlist.id) });
  }
  items.push(
    { id: "edit", label: "Edit details", icon: Pencil, onSelect: () => open({ kind: "edit-playlist", playlist }) },
    { id: "delete", label: "Delete", icon: Trash2, destructive: true, onSelect: () => open({ kind: "delete-playlist", playlist }) },
    {
      id: "taste",
      label: playlist.excludeFromTaste ? "Include in taste profile" : "Exclude from taste profile",
      icon: Sparkles,
      onSelect: () => void toggleTasteExclusion(playlist),
    },
  );
  if (playlist.isOwned) {
    items.push({
      id: "visibility",
      label: playlist.visibility === "public" ? "Make private" : "Make public",
      icon: playlist.visibility === "public" ? Lock : Unlock,
      onSelect: () => void togglePlaylistVisibility(playlist),
    });
  }
  items.push({
    id: "pin",
    label: playlist.isPinned ? "Unpin playlist" : "Pin playlist",
    icon: playlist.isPinned ? PinOff : Pin,
    onSelect: () => void togglePlaylistPin(playlist),
  });
  if (inFolder) {
    items.push({ id: "remove-folder", label: "Remove from folder", icon: FolderMinus, onSelect: () => void removePlaylistFromFolder(playlist.id, inFolder) });
  }
  items.push(
    {
      id: "move-folder",
      label: "Move to folder",
      icon: Folder,
      subItems: [
        ...folders.map((folder) => ({ id: `folder-${folder.id}`, label: folder.name, onSelect: () => void movePlaylistToFolder(playlist.id, folder) })),
        { id: "new-folder", label: "+ Create folder", icon: FolderPlus, onSelect: () => open({ kind: "create-folder" }) },
      ],
    },
    { id: "sep", label: "", separator: true },
    { id: "copy", label: "Copy link to playlist", icon: Copy, onSelect: () => void copyLink(playlistPath(playlist.id)) },
  );
  return items;
}

export function entryMenu(item: LibraryListItem, open: OpenDialog): ContextMenuItem[] {
  switch (item.type) {
    case "folder":
      return folderMenu(item, open);
    case "album":
      return albumMenu(item);
    case "playlist":
      return playlistMenu(item, open);
    case "artist":
      return [];
  }
}
