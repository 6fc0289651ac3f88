// The library dialogs' writes: a folder created, renamed or deleted, a playlist's details edited
// or the playlist deleted. A success reads the library lists again before it answers: the side
// bar is fed by that read (libraryKeys.all), which no screen may be observing, so marking the
// entry alone would not reach it. (The playlist writes also mark their own playlist's reads.)
import { useMutation } from "@tanstack/react-query";
import { createPlaylistFolderAction, deleteFolderAction, renameFolderAction } from "../actions";
import { reloadLibrary } from "../libraryStore";
import { deletePlaylistAction, renamePlaylistAction } from "../playlistActions";

async function readListsAgain(result: { ok: boolean }): Promise<void> {
  if (result.ok) await reloadLibrary().catch(() => undefined);
}

export const useCreateFolder = () => useMutation({ mutationFn: createPlaylistFolderAction, onSuccess: readListsAgain });

export const useRenameFolder = () => useMutation({ mutationFn: renameFolderAction, onSuccess: readListsAgain });

export const useDeleteFolder = () => useMutation({ mutationFn: deleteFolderAction, onSuccess: readListsAgain });

export const useEditPlaylistDetails = () => useMutation({ mutationFn: renamePlaylistAction, onSuccess: readListsAgain });

export const useDeletePlaylist = () => useMutation({ mutationFn: deletePlaylistAction, onSuccess: readListsAgain });
