import { CheckCircle2, Disc3, Link2, ListEnd, MoreHorizontal, PlusCircle, Radio } from "lucide-react";
import type { MouseEvent } from "react";
import type { TrackView } from "@/api";
import { cn, ContextMenu, useContextMenu, type ContextMenuItem } from "@/design";
import { addToPlaylistMenuItem, toggleAlbumSave, useLibraryStore } from "@/features/library";
import { DownloadCollectionButton } from "@/features/offline";
import { focusRing } from "../components/styles";
import { bareId, copyLink, getPlayer, PlayEntityButton, segmentPath } from "@/features/songs";
import { startRadio } from "../radio/radio";

export interface AlbumActionsProps {
  albumId: string;
  title: string;
  tracks: TrackView[];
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
    return [
      { id: "save-to-library", label: isSaved ? "Remove from Your Library" : "Add to Your Library", icon: Disc3, onSelect: save },
      addToPlaylistMenuItem(() => tracks),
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
        onSelect: () => void copyLink(segmentPath("album", bareId(albumId))),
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
