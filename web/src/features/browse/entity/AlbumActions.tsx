import { CheckCircle2, Disc3, Link2, ListEnd, ListPlus, MoreHorizontal, PlusCircle, Radio } from "lucide-react";
import type { MouseEvent } from "react";
import { originUrl, type TrackView } from "@/api";
import { cn, ContextMenu, useContextMenu, type ContextMenuItem } from "@/design";
import { copyToClipboard } from "@/design/artwork/clipboard";
import { useUIStore } from "@/features/notify";
import { addToNewPlaylist, addTrackToPlaylistAction, toggleAlbumSave, useLibraryStore } from "@/features/library";
import { DownloadCollectionButton } from "@/features/offline";
import { playlistTrackPayload } from "../components/TrackCard";
import { focusRing } from "../components/styles";
import { bareId, getPlayer, PlayEntityButton, segmentPath } from "@/features/songs";
import { startRadio } from "../radio/radio";

export interface AlbumActionsProps {
  albumId: string;
  title: string;
  tracks: TrackView[];
}

/** Adds the tracks one after the other, each awaited, so the playlist keeps album order. */
async function addAllTo(playlistId: string, tracks: TrackView[]): Promise<void> {
  for (const track of tracks) await addTrackToPlaylistAction({ playlistId, track: playlistTrackPayload(track) });
}

/** Where a menu opened from a button goes: under the button, also when opened by keyboard. */
export function menuAnchor(event: MouseEvent<HTMLElement>) {
  const rect = event.currentTarget.getBoundingClientRect();
  return { preventDefault: () => event.preventDefault(), clientX: rect.left, clientY: rect.bottom + 4 };
}

export function AlbumActions({ albumId, title, tracks }: AlbumActionsProps) {
  const menu = useContextMenu();
  const isSaved = useLibraryStore((state) => state.albums.some((album) => album.id === albumId));
  const artworkUrl = tracks[0]?.artworkUrl ?? null;
  const save = () => void toggleAlbumSave({ entityId: albumId, title, artworkUrl });

  const items = (): ContextMenuItem[] => {
    const playlists = useLibraryStore.getState().playlists;
    return [
      { id: "save-to-library", label: isSaved ? "Remove from Your Library" : "Add to Your Library", icon: Disc3, onSelect: save },
      {
        id: "playlist",
        label: "Add to playlist",
        icon: ListPlus,
        subItems: [
          {
            id: "new-playlist",
            label: "+ New playlist",
            onSelect: () => void addToNewPlaylist(tracks),
          },
          ...playlists.map((playlist) => ({
            id: `add-to-${playlist.id}`,
            label: playlist.name,
            onSelect: () => void addAllTo(playlist.id, tracks),
          })),
        ],
      },
      { id: "radio", label: "Go to album radio", icon: Radio, onSelect: () => void startRadio("album", albumId) },
      {
        id: "queue",
        label: "Add to queue",
        icon: ListEnd,
        onSelect: () => {
          const player = getPlayer();
          for (const track of tracks) player.addToQueue(track);
        },
      },
      {
        id: "copy",
        label: "Copy link to album",
        icon: Link2,
        onSelect: () =>
          void copyToClipboard(originUrl(segmentPath("album", bareId(albumId)))).then((copied) => {
            if (copied) useUIStore.getState().showToast("Link copied to clipboard", "success");
          }),
      },
    ];
  };

  return (
    <>
      <PlayEntityButton kind="album" entityId={albumId} entityName={title} preloadedTracks={tracks} />
      <DownloadCollectionButton collectionKey={`album:${albumId}`} kind="album" title={title} artworkUrl={artworkUrl} tracks={tracks} />
      <button
        type="button"
        aria-label={isSaved ? "Remove from Your Library" : "Save to Your Library"}
        aria-pressed={isSaved}
        onClick={save}
        className={cn("rounded-full p-1 text-textMuted hover:text-textBright", focusRing)}
      >
        {isSaved ? <CheckCircle2 aria-hidden className="size-8 text-brand" /> : <PlusCircle aria-hidden className="size-8" />}
      </button>
      <button
        type="button"
        aria-label={`More options for ${title}`}
        aria-haspopup="menu"
        onClick={(event) => menu.open(menuAnchor(event), items())}
        className={cn("rounded-full p-1 text-textMuted hover:text-textBright", focusRing)}
      >
        <MoreHorizontal aria-hidden className="size-8" />
      </button>
      <ContextMenu state={menu.state} onClose={menu.close} />
    </>
  );
}
