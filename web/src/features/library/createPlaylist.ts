import { useUIStore } from "@/features/notify";
import { playlistPath } from "@/features/songs";
import type { AppNavigate } from "@/design";
import { reloadLibrary, useLibraryStore } from "./libraryStore";
import { createPlaylistAction } from "./playlistActions";
import { nextPlaylistName } from "./playlistNames";

export const duplicatePlaylistNameMessage = "Playlist with this name already exists";

/** The Create menus' "Playlist": the next free "My Playlist #n", then its page. */
export async function createNextPlaylist(navigate: Pick<AppNavigate, "push">): Promise<void> {
  const result = await createPlaylistAction({ name: nextPlaylistName(useLibraryStore.getState().playlists) });
  const ui = useUIStore.getState();
  if (!result.ok) {
    ui.showError(result.reason === "duplicate_name" ? duplicatePlaylistNameMessage : "Failed to create playlist");
    return;
  }
  await reloadLibrary();
  ui.showToast("Playlist added to your library");
  navigate.push(playlistPath(result.playlistId));
}
