// The "More options" menu of a playlist's page.
import type { TrackView } from "@/api";
import type { AppNavigate, ContextMenuItem } from "@/design";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { copyLink, playlistPath, trackRowServices } from "@/features/songs";
import {
  folderOf,
  movePlaylistToFolder,
  removePlaylistFromFolder,
  togglePlaylistPin,
  togglePlaylistVisibility,
  toggleTasteExclusion,
} from "../libraryChanges";
import { reloadLibrary, type LibraryFolderEntry, type LibraryPlaylistEntry } from "../libraryStore";
import { copyPlaylistAction } from "../playlistActions";

export type PlaylistDialog = "none" | "edit" | "delete" | "folder" | "details" | "insights";

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
/** Only a playlist of the service's own (a uuid) has health, versions and activity. */
export const isPlaylistUuid = (id: string) => uuidPattern.test(id);

export interface PlaylistMenuInput {
  playlistId: string;
  tracks: readonly TrackView[];
  /** The listener owns the playlist (a blend has no single owner). */
  owner: boolean;
  /** The playlist's entry in the library, null when it is not in it. */
  entry: LibraryPlaylistEntry | null;
  folders: readonly LibraryFolderEntry[];
  navigate: Pick<AppNavigate, "push">;
  setDialog(dialog: PlaylistDialog): void;
}

export function playlistMenuItems({ playlistId, tracks, owner, entry, folders, navigate, setDialog }: PlaylistMenuInput): ContextMenuItem[] {
  const folder = folderOf(playlistId, folders);
  const list: ContextMenuItem[] = [
    { id: "radio", label: "Go to playlist radio", onSelect: () => void trackRowServices().startRadio("playlist", playlistId) },
    { id: "dna", label: "Playlist DNA", onSelect: () => navigate.push(`${playlistPath(playlistId)}/dna`) },
    { id: "add_to_queue", label: "Add to queue", onSelect: () => tracks.length > 0 && usePlayerStore.getState().enqueueTracks(tracks, "user") },
  ];
  if (isPlaylistUuid(playlistId)) list.push({ id: "insights", label: "Health, versions & activity", onSelect: () => setDialog("insights") });
  if (owner && entry) {
    list.push(
      { id: "edit", label: "Edit details", onSelect: () => setDialog("edit") },
      { id: "delete", label: "Delete", destructive: true, onSelect: () => setDialog("delete") },
      { id: "toggle-visibility", label: entry.visibility === "public" ? "Make private" : "Make public", onSelect: () => void togglePlaylistVisibility(entry) },
    );
  }
  if (entry) {
    list.push({ id: "exclude-taste", label: entry.excludeFromTaste ? "Include in taste profile" : "Exclude from taste profile", onSelect: () => void toggleTasteExclusion(entry) });
  }
  list.push({
    id: "save-copy",
    label: "Save a copy",
    onSelect: () =>
      void copyPlaylistAction({ playlistId }).then(async (result) => {
        if (!result.ok) return useUIStore.getState().showError("Couldn't save a copy. Try again.");
        await reloadLibrary();
        useUIStore.getState().showToast("Saved a copy to your library", "success");
      }),
  });
  if (entry) list.push({ id: "pin", label: entry.isPinned ? "Unpin playlist" : "Pin playlist", onSelect: () => void togglePlaylistPin(entry) });
  if (folder) list.push({ id: "remove-folder", label: "Remove from folder", onSelect: () => void removePlaylistFromFolder(playlistId, folder) });
  if (entry) {
    list.push({
      id: "move-folder",
      label: "Move to folder",
      subItems: [
        ...folders.map((target) => ({ id: `folder-${target.id}`, label: target.name, onSelect: () => void movePlaylistToFolder(playlistId, target) })),
        { id: "new-folder", label: "+ Create folder", onSelect: () => setDialog("folder") },
      ],
    });
  }
  list.push({ id: "sep", label: "", separator: true }, { id: "copy", label: "Copy link to playlist", onSelect: () => void copyLink(playlistPath(playlistId)) });
  return list;
}
