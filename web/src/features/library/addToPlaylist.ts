import { ListPlus } from "lucide-react";
import type { TrackView } from "@/api";
import type { ContextMenuItem } from "@/design";
import { useUIStore } from "@/features/notify";
import { duplicatePlaylistNameMessage } from "./createPlaylist";
import { reloadLibrary, useLibraryStore } from "./libraryStore";
import { addTrackToPlaylistAction, createPlaylistAction, toPlaylistTrackInput, type PlaylistFailureReason } from "./playlistActions";
import { nextPlaylistName } from "./playlistNames";

// The "Add to playlist" submenu of every track and album menu.

export type AddToPlaylistOutcome =
  | { ok: true; playlistId: string; created: boolean; added: number }
  | { ok: false; playlistId: string | null; reason: PlaylistFailureReason; added: number };

/** Adds the tracks one request at a time, stopping at the first failure. */
export async function addTracksToPlaylist(playlistId: string, tracks: readonly TrackView[]): Promise<AddToPlaylistOutcome> {
  let added = 0;
  for (const track of tracks) {
    const result = await addTrackToPlaylistAction({ playlistId, track: toPlaylistTrackInput(track) });
    if (!result.ok) return { ok: false, playlistId, reason: result.reason, added };
    added += 1;
  }
  return { ok: true, playlistId, created: false, added };
}

/** Creates the next "My Playlist #n" and adds the tracks to it. */
export async function addTracksToNewPlaylist(tracks: readonly TrackView[]): Promise<AddToPlaylistOutcome> {
  const created = await createPlaylistAction({ name: nextPlaylistName(useLibraryStore.getState().playlists) });
  if (!created.ok) return { ok: false, playlistId: null, reason: created.reason, added: 0 };
  const outcome = await addTracksToPlaylist(created.playlistId, tracks);
  return outcome.ok ? { ...outcome, created: true } : outcome;
}

export const createPlaylistFailedMessage = "Failed to create playlist";
export const addToPlaylistFailedMessage = "Couldn't add the song to the playlist";

/** "+ New playlist": the next free "My Playlist #n", then the song in it; a failure says so. */
export function addTrackToNewPlaylist(track: TrackView): Promise<void> {
  return addToNewPlaylist([track]);
}

/** "+ New playlist" of a song or an album: the next free "My Playlist #n", then the songs in it, in order; a failure says so. */
export async function addToNewPlaylist(tracks: readonly TrackView[]): Promise<void> {
  const outcome = await addTracksToNewPlaylist(tracks);
  const ui = useUIStore.getState();
  if (outcome.playlistId !== null) void reloadLibrary();
  if (outcome.ok) return;
  if (outcome.playlistId !== null) ui.showError(addToPlaylistFailedMessage);
  else ui.showError(outcome.reason === "duplicate_name" ? duplicatePlaylistNameMessage : createPlaylistFailedMessage);
}

/**
 * The submenu: "+ New playlist", then one item per playlist of the library. `tracks` is asked
 * for only when an item is chosen (an album's tracks are loaded then); each menu reports the
 * outcome in its own words.
 */
export function addToPlaylistMenuItem(
  tracks: () => readonly TrackView[] | Promise<readonly TrackView[]>,
  onDone?: (outcome: AddToPlaylistOutcome) => void,
): ContextMenuItem {
  const run = (add: (list: readonly TrackView[]) => Promise<AddToPlaylistOutcome>) => () => {
    void Promise.resolve(tracks())
      .then(add)
      .then((outcome) => onDone?.(outcome));
  };
  return {
    id: "add-to-playlist",
    label: "Add to playlist",
    icon: ListPlus,
    subItems: [
      { id: "new-playlist", label: "+ New playlist", onSelect: run(addTracksToNewPlaylist) },
      ...useLibraryStore.getState().playlists.map((playlist) => ({
        id: `playlist-${playlist.id}`,
        label: playlist.name,
        onSelect: run((list) => addTracksToPlaylist(playlist.id, list)),
      })),
    ],
  };
}
