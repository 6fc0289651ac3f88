import { ListPlus } from "lucide-react";
import type { TrackView } from "@/api";
import { nameInSentence, shownName, type ContextMenuItem } from "@/design";
import { useUIStore } from "@/features/notify";
import { duplicatePlaylistNameMessage } from "./createPlaylist";
import { writeFailureMessage } from "./actions";
import { reloadLibrary, useLibraryStore } from "./libraryStore";
import { addTrackToPlaylistAction, createPlaylistAction, toPlaylistTrackInput, type PlaylistFailureReason } from "./playlistActions";
import { nextPlaylistName } from "./playlistNames";

// The "Add to playlist" submenu of every track and album menu.

export type AddToPlaylistOutcome =
  | { ok: true; playlistId: string; created: boolean; added: number }
  | { ok: false; playlistId: string | null; reason: PlaylistFailureReason; added: number; retryAfterSeconds?: number };

/** Adds the tracks one request at a time, stopping at the first failure. */
export async function addTracksToPlaylist(playlistId: string, tracks: readonly TrackView[]): Promise<AddToPlaylistOutcome> {
  let added = 0;
  for (const track of tracks) {
    const result = await addTrackToPlaylistAction({ playlistId, track: toPlaylistTrackInput(track) });
    if (!result.ok) return { ok: false, playlistId, reason: result.reason, added, ...(result.retryAfterSeconds !== undefined ? { retryAfterSeconds: result.retryAfterSeconds } : {}) };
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
export const playlistGoneMessage = "This playlist is no longer available.";

/**
 * How an add went, in words: the playlist it went to; or a song that did not go in (the playlist
 * gone, which also leaves the side bar, or too many changes at once), or a playlist that could
 * not be made.
 */
export function reportAddToPlaylist(outcome: AddToPlaylistOutcome): void {
  const ui = useUIStore.getState();
  if (outcome.ok) {
    const playlist = useLibraryStore.getState().playlists.find((entry) => entry.id === outcome.playlistId);
    ui.showToast(playlist ? `Added to ${nameInSentence(playlist.name)}` : "Added to playlist", "success");
    return;
  }
  if (outcome.playlistId === null) {
    ui.showError(outcome.reason === "duplicate_name" ? duplicatePlaylistNameMessage : writeFailureMessage(outcome, createPlaylistFailedMessage));
    return;
  }
  if (outcome.reason === "not_found") {
    useLibraryStore.getState().removePlaylist(outcome.playlistId);
    ui.showError(playlistGoneMessage);
    return;
  }
  ui.showError(writeFailureMessage(outcome, addToPlaylistFailedMessage));
}

/** "+ New playlist": the next free "My Playlist #n", then the songs in it, in order; a failure says so. */
export async function addToNewPlaylist(tracks: readonly TrackView[]): Promise<void> {
  reportAddToPlaylist(await addToFreshPlaylist(tracks));
}

/** Creates the next "My Playlist #n" with the tracks in it, and has the side bar show it at once. */
async function addToFreshPlaylist(tracks: readonly TrackView[]): Promise<AddToPlaylistOutcome> {
  const outcome = await addTracksToNewPlaylist(tracks);
  if (outcome.playlistId !== null) void reloadLibrary();
  return outcome;
}

/** {@link addToNewPlaylist} of one song. */
export function addTrackToNewPlaylist(track: TrackView): Promise<void> {
  return addToNewPlaylist([track]);
}

/**
 * The "Add to playlist" submenu of every song, album and card menu: "+ New playlist" (the next
 * free name, shown in the side bar at once), then one item per playlist of the library.
 * `tracks` is asked for only when an item is chosen (an album's tracks are loaded then); the
 * outcome is reported in the menu's own words when it gives `onDone`, else as a failure only.
 */
export function addToPlaylistMenuItem(
  tracks: () => readonly TrackView[] | Promise<readonly TrackView[]>,
  onDone: (outcome: AddToPlaylistOutcome) => void = reportAddToPlaylist,
): ContextMenuItem {
  const run = (add: (list: readonly TrackView[]) => Promise<AddToPlaylistOutcome>) => () => {
    void Promise.resolve(tracks()).then(add).then(onDone);
  };
  return {
    id: "playlist",
    label: "Add to playlist",
    icon: ListPlus,
    subItems: [
      { id: "new-playlist", label: "+ New playlist", onSelect: run(addToFreshPlaylist) },
      ...useLibraryStore.getState().playlists.map((playlist) => ({
        id: `add-to-${playlist.id}`,
        label: shownName(playlist.name),
        onSelect: run((list) => addTracksToPlaylist(playlist.id, list)),
      })),
    ],
  };
}
