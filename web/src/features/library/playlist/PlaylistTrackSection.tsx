import { useMemo, useState } from "react";
import { bareTrackId } from "@/api";
import type { BlendPlaylistDetail, CatalogItem } from "@/api/contracts";
import { shownName } from "@/design";
import { useUIStore } from "@/features/notify";
import { catalogTrackView, EntityTrackList, TrackSortMenu, useSortedTrackOrder, useStoredSort } from "@/features/songs";
import { useRefreshPlaylist } from "../api/playlist";
import { reloadLibrary } from "../libraryStore";
import { writeFailureMessage } from "../actions";
import { addTrackToPlaylistAction, removeTrackFromPlaylistAction } from "../playlistActions";
import { PlaylistSuggestions } from "./PlaylistSuggestions";
import { addedAtLabel, rowsOf, withoutRow, type PlaylistDetail, type Rows } from "./playlistRows";

export const removeSongFailedMessage = "Couldn't remove the song. Try again.";

/** The songs of an own or shared playlist: sortable, removable where it may be edited, and the search that adds more. */
export function PlaylistTrackSection({ playlistId, detail, response }: { playlistId: string; detail: PlaylistDetail; response: BlendPlaylistDetail }) {
  // The rows follow each new answer; they are made while rendering, not in an effect, so that
  // a long list is built and laid out once.
  const [shown, setShown] = useState(() => ({ detail, rows: rowsOf(detail) }));
  let current = shown;
  if (shown.detail !== detail) {
    current = { detail, rows: rowsOf(detail) };
    setShown(current);
  }
  const rows = current.rows;
  const setRows = (change: (rows: Rows) => Rows) => setShown((last) => ({ detail: last.detail, rows: change(last.rows) }));
  const refreshPlaylist = useRefreshPlaylist(playlistId);
  const [sort, setSort] = useStoredSort(`playlist-sort:${playlistId}`, "custom");
  const order = useSortedTrackOrder(rows.tracks, rows.addedMs, sort);
  const picked = useMemo(() => {
    const pick = <T,>(list: readonly T[]) => order.map((index) => list[index]!);
    return { tracks: pick(rows.tracks), labels: pick(rows.labels), ids: pick(rows.ids) };
  }, [order, rows]);
  const canEdit = response.access.canEdit;
  const existing = useMemo(() => new Set(rows.tracks.map((track) => bareTrackId(track.id))), [rows.tracks]);

  const dropAt = (index: number) => setRows((current) => withoutRow(current, index));

  const remove = async (playlistTrackId: string) => {
    const index = rows.ids.indexOf(playlistTrackId);
    if (index >= 0) dropAt(index);
    const result = await removeTrackFromPlaylistAction({ playlistId, playlistTrackId }).catch((): { ok: false; reason: string } => ({ ok: false, reason: "internal_error" }));
    // A refused removal comes back with the reload; it is said, too.
    if (!result.ok) useUIStore.getState().showError(writeFailureMessage(result, removeSongFailedMessage));
    refreshPlaylist();
  };

  const add = async (item: CatalogItem) => {
    const now = Date.now();
    const tempId = `temp-${item.providerTrackId}-${now}`;
    setRows((current) => ({
      tracks: [...current.tracks, catalogTrackView(item)],
      labels: [...current.labels, addedAtLabel(now)],
      ids: [...current.ids, tempId],
      addedMs: [...current.addedMs, now],
    }));
    const result = await addTrackToPlaylistAction({
      playlistId,
      track: { providerTrackId: item.providerTrackId, title: item.title, artistNames: item.subtitle, durationMs: item.durationMs || 0, artworkUrl: item.artworkUrl },
    }).catch((): { ok: false; reason: string } => ({ ok: false, reason: "internal_error" }));
    if (result.ok) {
      await reloadLibrary();
      return;
    }
    // The song did not join: take its row back out and say so.
    setRows((current) => {
      const index = current.ids.indexOf(tempId);
      return index < 0 ? current : withoutRow(current, index);
    });
    useUIStore.getState().showError(writeFailureMessage(result, `Couldn't add ${item.title}. Try again.`));
  };

  return (
    <div className="flex flex-col gap-3">
      {rows.tracks.length > 1 && (
        <div className="flex justify-end">
          <TrackSortMenu sort={sort} onChange={setSort} />
        </div>
      )}
      <EntityTrackList
        variant="playlist"
        contextLabel={shownName(detail.name)}
        contextId={playlistId}
        tracks={picked.tracks}
        addedAtLabels={picked.labels}
        playlistTrackIds={picked.ids}
        onRemoveTrack={canEdit ? (id) => void remove(id) : undefined}
        emptyTitle="This playlist is empty"
        emptyDescription="Find songs for it below."
      />
      {canEdit && <PlaylistSuggestions suggestions={response.suggestions ?? []} existing={existing} onAdd={add} />}
    </div>
  );
}
