import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Disc3, Folder, Heart, ListMusic, Pin, User } from "lucide-react";
import { useCallback, type CSSProperties, type MouseEvent, type ReactElement } from "react";
import { AppLink, CollectionArtwork, cn, Img, Tooltip, usePathname } from "@/design";
import { resolveArtworkUrl } from "@/api";
import { ArtistContextMenu } from "../artists/ArtistContextMenu";
import type { LibraryListItem } from "../libraryList";
import type { LibraryViewMode } from "../libraryStore";
import type { CellPlacement } from "../components/VirtualCells";
import { isLikedSongs, isPinnedItem, itemSubtitle, itemTarget, libraryItemName } from "./sidebarList";

export interface SidebarItemProps {
  item: LibraryListItem;
  isCollapsed: boolean;
  viewMode: LibraryViewMode;
  likedTracksCount: number;
  /** Whether the entry may be picked up, and whether others may be dropped on it. */
  canDrag: boolean;
  canDrop: boolean;
  onRequestMenu: (event: MouseEvent, item: LibraryListItem) => void;
  /** Its place in the drawn part of the list. */
  cell: CellPlacement;
}

/** Liked Songs' own tile: a white heart on the violet gradient, in either theme. */
export function LikedSongsArt({ className }: { className?: string }) {
  return (
    <span aria-hidden className={cn("grid place-items-center bg-[linear-gradient(135deg,#4f2dd8_0%,#7b5cf0_45%,#9fd8c9_120%)] text-[#fff]", className)}>
      <Heart className="size-1/2" fill="currentColor" />
    </span>
  );
}

const kindIcons = { playlist: ListMusic, folder: Folder, album: Disc3, artist: User } as const;

function Picture({ item, className }: { item: LibraryListItem; className: string }) {
  if (isLikedSongs(item)) return <LikedSongsArt className={cn("rounded-md", className)} />;
  if (item.type === "playlist") {
    return <CollectionArtwork artworkUrl={item.artworkUrl} first4Artworks={item.first4Artworks} className={cn("rounded-md", className)} />;
  }
  const url = item.type === "album" ? item.artworkUrl : item.type === "artist" ? item.imageUrl : null;
  const round = item.type === "artist" ? "rounded-full" : "rounded-md";
  if (url) return <Img src={resolveArtworkUrl(url, 160)} alt="" draggable={false} className={cn("object-cover", round, className)} />;
  const Icon = kindIcons[item.type];
  return (
    <span aria-hidden className={cn("grid place-items-center bg-white/8 text-textMuted", round, className)}>
      <Icon className="size-1/2" />
    </span>
  );
}

/** One entry of the side bar: a link to its page that can be dragged and has a menu. */
export function SidebarItem({ item, isCollapsed, viewMode, likedTracksCount, canDrag, canDrop, onRequestMenu, cell }: SidebarItemProps) {
  const pathname = usePathname();
  const target = itemTarget(item);
  const current = pathname === target;
  const name = libraryItemName(item);
  const subtitle = itemSubtitle(item, likedTracksCount);
  const pinned = isPinnedItem(item);
  const sortable = useSortable({ id: item.id, disabled: { draggable: !canDrag, droppable: !canDrop } });
  // The link keeps its own role and tab stop; Space picks it up (see the keyboard sensor). Only a
  // movable entry says it is sortable: a fixed one (Liked Songs, pinned entries) is a plain link,
  // never announced as disabled, since it still opens its page.
  const { role: _role, tabIndex: _tabIndex, "aria-disabled": _disabled, ...sortableAttributes } = sortable.attributes;
  const dragAttributes = canDrag ? sortableAttributes : {};
  const { setNodeRef } = sortable;
  const { ref: measureRef, style: place, ...cellAttributes } = cell;
  const setRefs = useCallback(
    (node: HTMLElement | null) => {
      setNodeRef(node);
      measureRef?.(node);
    },
    [setNodeRef, measureRef],
  );
  const style: CSSProperties = {
    ...place,
    transform: CSS.Translate.toString(sortable.transform),
    transition: sortable.transition,
    opacity: sortable.isDragging ? 0.5 : undefined,
  };
  const isGrid = viewMode === "grid" && !isCollapsed;
  const showPin = pinned && (isLikedSongs(item) || item.type !== "album");

  const body = (
    <AppLink
      href={target}
      aria-current={current ? "page" : undefined}
      aria-label={isCollapsed ? name : undefined}
      // The browser's own drag of a link would take over from the pointer drag.
      draggable={false}
      onContextMenu={item.type === "artist" ? undefined : (event: MouseEvent) => onRequestMenu(event, item)}
      {...dragAttributes}
      {...(canDrag ? sortable.listeners : {})}
      className={cn(
        "focus-ring flex min-w-0 rounded-lg outline-none hover:bg-white/8",
        current && "bg-white/10",
        isCollapsed ? "justify-center p-1" : isGrid ? "flex-col gap-2 p-2" : viewMode === "compact" ? "items-center gap-3 px-2 py-1.5" : "items-center gap-3 p-2",
      )}
    >
      <Picture
        item={item}
        className={cn("shrink-0", isCollapsed ? "size-12 max-w-none" : isGrid ? "aspect-square w-full" : viewMode === "compact" ? "size-10" : "size-12")}
      />
      {!isCollapsed && (
        <span className="min-w-0 flex-1">
          <span dir="auto" className={cn("block truncate text-sm font-semibold", current ? "text-brand" : item.type === "playlist" && pinned ? "text-primary" : "text-textBase")}>
            {name}
          </span>
          {viewMode !== "compact" && (
            <span className="flex items-center gap-1 truncate text-xs text-textMuted">
              {showPin && <Pin aria-label="Pinned" className="size-3 shrink-0 text-brand" fill="currentColor" />}
              {subtitle}
            </span>
          )}
        </span>
      )}
    </AppLink>
  );

  const wrapped: ReactElement =
    item.type === "artist" ? (
      <ArtistContextMenu artistId={item.id.slice("artist:".length)} artistName={item.name} imageUrl={item.imageUrl} isPinned={item.isPinned}>
        {body}
      </ArtistContextMenu>
    ) : (
      body
    );

  return (
    <li ref={setRefs} style={style} data-entry-id={item.id} {...cellAttributes}>
      {isCollapsed ? <Tooltip content={name} side="right">{wrapped}</Tooltip> : wrapped}
    </li>
  );
}
