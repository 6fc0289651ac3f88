import { Disc3, Link2, Pause, Play } from "lucide-react";
import { useUIStore } from "@/features/notify";
import { ContextMenu, MediaCard, useContextMenu, type ContextMenuItem } from "@/design";
import { bareId, copyLink, entityPath, useEntityPlayback } from "@/features/songs";
import { toggleAlbumSaveAction, writeFailureMessage, type ActionResult } from "../actions";
import { useLibraryStore, type LibraryAlbumEntry } from "../libraryStore";

export type EntityCardKind = "album" | "artist" | "playlist";

export interface EntityCardProps {
  kind: EntityCardKind;
  entityId: string;
  href: string;
  title: string;
  subtitle?: string | null;
  artworkUrl?: string | null;
  first4Artworks?: readonly string[] | null;
  shape?: "square" | "circle";
  className?: string;
}

export const albumSaveFailedMessage = "Couldn't update Your Library. Try again in a moment.";

/**
 * Saves or removes an album: the library changes at once; the toast waits for the service,
 * and a refusal puts the library back as it was and says so.
 */
export async function toggleAlbumSave(album: { entityId: string; title: string; artworkUrl: string | null }): Promise<void> {
  const library = useLibraryStore.getState();
  const bare = bareId(album.entityId);
  const removed = library.albums.filter((entry) => bareId(entry.id) === bare);
  const wasSaved = removed.length > 0;
  const added: LibraryAlbumEntry = { id: album.entityId, title: album.title, artworkUrl: album.artworkUrl, savedAt: new Date().toISOString() };
  library.setAlbums(wasSaved ? library.albums.filter((entry) => !removed.includes(entry)) : [added, ...library.albums]);

  const result = await toggleAlbumSaveAction({
    albumId: album.entityId,
    albumTitle: album.title,
    artworkUrl: album.artworkUrl,
    isSaved: wasSaved,
  }).catch((): ActionResult => ({ ok: false, reason: "network" }));

  const ui = useUIStore.getState();
  if (result.ok) {
    ui.showToast(wasSaved ? "Removed from Your Library" : "Added to Your Library", "success");
    return;
  }
  // Undo only this change, so a snapshot that arrived meanwhile is kept.
  const now = useLibraryStore.getState().albums;
  useLibraryStore
    .getState()
    .setAlbums(wasSaved ? [...removed.filter((entry) => !now.includes(entry)), ...now] : now.filter((entry) => entry !== added));
  ui.showError(writeFailureMessage(result, albumSaveFailedMessage));
}

/** The card of an album, artist or playlist: plays it as a whole and has a menu for it. */
export function EntityCard({ kind, entityId, href, title, subtitle, artworkUrl, first4Artworks, shape = "square", className }: EntityCardProps) {
  const playback = useEntityPlayback(kind, entityId);
  const menu = useContextMenu();
  const bare = bareId(entityId);
  const isSaved = useLibraryStore((state) => kind === "album" && state.albums.some((album) => bareId(album.id) === bare));

  const items = (): ContextMenuItem[] => {
    const list: ContextMenuItem[] = [
      {
        id: "play",
        label: playback.isCurrentContext ? "Pause" : "Play",
        icon: playback.isCurrentContext ? Pause : Play,
        onSelect: () => void playback.toggle(),
      },
    ];
    if (kind === "album")
      list.push({
        id: "save-to-library",
        label: isSaved ? "Remove from Your Library" : "Add to Your Library",
        icon: Disc3,
        onSelect: () => void toggleAlbumSave({ entityId, title, artworkUrl: artworkUrl ?? null }),
      });
    list.push({
      id: "copy",
      label: `Copy link to ${kind}`,
      icon: Link2,
      onSelect: () => void copyLink(entityPath(kind, entityId)),
    });
    return list;
  };

  return (
    <>
      <MediaCard
        href={href}
        title={title}
        subtitle={subtitle}
        artworkUrl={artworkUrl}
        first4Artworks={first4Artworks}
        shape={shape}
        className={className}
        isActive={playback.isCurrentContext}
        onPlay={() => void playback.toggle()}
        onRequestMenu={(event) => menu.open(event, items())}
      />
      <ContextMenu state={menu.state} onClose={menu.close} />
    </>
  );
}
