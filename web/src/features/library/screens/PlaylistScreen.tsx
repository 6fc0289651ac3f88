import { Ellipsis } from "lucide-react";
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { useParams } from "react-router";
import { toTrackView } from "@/api";
import type { BlendPlaylistDetail } from "@/api/contracts";
import { ContextMenu, ErrorPanel, isNotFound, QueryView, shownName, useAppNavigate, useContextMenu } from "@/design";
import { usePlaylistQuery, useRefreshPlaylist } from "../api/playlist";
import { useUIStore } from "@/features/notify";
import { DownloadCollectionButton } from "@/features/offline";
import { describePlaylistActivity } from "@/features/player";
import { EntityHeader, EntityTrackList, PlayEntityButton, ShuffleEntityButton } from "@/features/songs";
import { BlendOwnerSlot } from "../components/BlendOwnerSlot";
import { collectionLengthText } from "../collectionLength";
import { CreateFolderDialog, DeletePlaylistDialog, EditPlaylistDialog } from "../components/LibraryDialogs";
import { PlaylistInsightsDialog } from "../components/PlaylistInsightsDialog";
import { useLibraryStore } from "../libraryStore";
import { playlistGoneMessage } from "../addToPlaylist";
import { describeOthersChanges, playlistDeletedOperation, usePlaylistChanged, type PlaylistChange } from "../playlistChanges";
import { PlaylistDetailsDialog } from "../playlist/PlaylistDetailsDialog";
import { isPlaylistUuid, playlistMenuItems, type PlaylistDialog } from "../playlist/playlistMenu";
import type { PlaylistDetail } from "../playlist/playlistRows";
import { PlaylistTrackSection } from "../playlist/PlaylistTrackSection";
import { SavePlaylistButton } from "../playlist/SavePlaylistButton";
import { usePlaylistDetailsSave } from "../playlist/usePlaylistDetailsSave";

// One playlist (or blend): its header, actions, songs and the songs suggested for it.

function PlaylistView({ playlistId, response, detail }: { playlistId: string; response: BlendPlaylistDetail; detail: PlaylistDetail }) {
  const blend = response.blend ?? null;
  const owner = blend === null && response.access.canManageVisibility;
  const tracks = useMemo(() => detail.entries.map((entry) => toTrackView(entry.track)), [detail]);
  const entry = useLibraryStore((state) => state.playlists.find((playlist) => playlist.id === playlistId) ?? null);
  const folders = useLibraryStore((state) => state.folders);
  const [dialog, setDialog] = useState<PlaylistDialog>("none");
  const details = usePlaylistDetailsSave(playlistId, { name: detail.name, description: detail.description });
  const header = details.header;
  const menu = useContextMenu();
  const navigate = useAppNavigate();
  const refreshPlaylist = useRefreshPlaylist(playlistId);
  // The name in the buttons' labels, the player's context and the download: never blank.
  const name = shownName(detail.name);

  usePlaylistChanged((change: PlaylistChange, myUserId: string | null, batch: readonly PlaylistChange[]) => {
    if (change.playlistId !== playlistId || change.operation === playlistDeletedOperation) return;
    refreshPlaylist();
    const sentence = describeOthersChanges(batch, myUserId, describePlaylistActivity);
    if (sentence !== null) useUIStore.getState().showToast(sentence, "success");
  });

  // A refused save opens the dialog again with what was typed, unless another one is open by then.
  const saveDetails = (typedName: string, description: string | null) =>
    void details.save(typedName, description, () => setDialog("none")).then((outcome) => {
      if (outcome === "refused") setDialog((open) => (open === "none" ? "details" : open));
    });
  const closeDetails = () => {
    details.dismiss();
    setDialog("none");
  };

  const artworks = detail.entries.map((row) => row.track.artworkUrl).filter((url): url is string => typeof url === "string" && url !== "").slice(0, 4);
  const length = collectionLengthText(detail.trackCount, detail.totalDurationMs);
  const meta = blend ? [length] : [detail.ownerDisplayName ?? "Unknown", length];

  return (
    <div className="flex flex-col gap-6 px-4 pb-8 md:px-8">
      <EntityHeader
        tintSeed={playlistId}
        eyebrow={blend ? "Blend" : "Playlist"}
        title={header.name}
        description={blend ? blend.description : header.description}
        artworkUrl={detail.artworkUrl}
        first4Artworks={artworks}
        shape="square"
        meta={meta}
        ownerSlot={
          blend ? <BlendOwnerSlot participants={blend.participants} tasteMatchPercent={blend.tasteMatchPercent} /> : undefined
        }
        onEditClick={owner ? () => setDialog("details") : undefined}
      />
      {/* Positioned, so it is drawn over the header's colour wash that reaches down behind it. */}
      <div className="relative flex items-center gap-4">
        <PlayEntityButton kind="playlist" entityId={playlistId} entityName={name} preloadedTracks={tracks} />
        <ShuffleEntityButton kind="playlist" entityId={playlistId} entityName={name} preloadedTracks={tracks} />
        <DownloadCollectionButton collectionKey={`playlist:${playlistId}`} kind="playlist" title={name} artworkUrl={tracks[0]?.artworkUrl ?? null} tracks={tracks} />
        {response.access.canSave && <SavePlaylistButton playlistId={playlistId} name={name} initiallySaved={response.isSaved} />}
        <button
          type="button"
          aria-label={`More options for ${name}`}
          onClick={(event: MouseEvent) => menu.open(event, playlistMenuItems({ playlistId, tracks, owner, entry, folders, navigate, setDialog }))}
          className="focus-ring grid size-10 place-items-center rounded-full text-textMuted hover:text-textBase"
        >
          <Ellipsis aria-hidden size={24} />
        </button>
      </div>
      {blend ? (
        <EntityTrackList
          variant="blend"
          contextLabel={name}
          contextId={playlistId}
          tracks={tracks}
          addedByLabels={detail.entries.map((row) => blend.addedByLabels[row.playlistTrackId] ?? "Someone")}
          emptyTitle="This Blend is still building"
          emptyDescription="Once everyone has some listening history, the shared tracks appear here."
        />
      ) : (
        <PlaylistTrackSection playlistId={playlistId} detail={detail} response={response} />
      )}
      <ContextMenu state={menu.state} onClose={menu.close} />
      {owner && (
        <PlaylistDetailsDialog
          open={dialog === "details"}
          name={(details.draft ?? header).name}
          description={(details.draft ?? header).description}
          saving={details.saving}
          error={details.draft?.error}
          onClose={closeDetails}
          onSave={saveDetails}
        />
      )}
      {entry && dialog === "edit" && (
        <EditPlaylistDialog isOpen onClose={() => setDialog("none")} playlistId={playlistId} initialName={entry.name} initialDescription={entry.description ?? null} artworkUrl={entry.artworkUrl ?? null} first4Artworks={entry.first4Artworks} />
      )}
      {entry && dialog === "delete" && <DeletePlaylistDialog isOpen onClose={() => setDialog("none")} playlistId={playlistId} playlistName={entry.name} />}
      <CreateFolderDialog isOpen={dialog === "folder"} onClose={() => setDialog("none")} />
      {isPlaylistUuid(playlistId) && <PlaylistInsightsDialog playlistId={playlistId} open={dialog === "insights"} onClose={() => setDialog("none")} onChanged={refreshPlaylist} />}
    </div>
  );
}

export function PlaylistScreen() {
  const id = useParams().id ?? "";
  const query = usePlaylistQuery(id);
  const detail = query.data?.detail ?? null;
  const [deletedId, setDeletedId] = useState<string | null>(null);
  usePlaylistChanged((change) => {
    if (change.playlistId !== id || change.operation !== playlistDeletedOperation) return;
    setDeletedId(id);
    useUIStore.getState().showError(playlistGoneMessage);
  });
  // The service no longer has it (deleted elsewhere, or a stale link): it leaves the side bar too.
  const notFound = isNotFound(query.error);
  useEffect(() => {
    if (notFound) useLibraryStore.getState().removePlaylist(id);
  }, [notFound, id]);
  if (deletedId === id || notFound) return <ErrorPanel message={playlistGoneMessage} offerHome />;
  return (
    <QueryView isLoading={query.isLoading} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
      {query.data && detail && <PlaylistView key={id} playlistId={id} response={query.data} detail={detail} />}
    </QueryView>
  );
}
