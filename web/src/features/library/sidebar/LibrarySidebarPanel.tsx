import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { Grid2x2, LayoutList, Library, List, Maximize2, Minimize2, Search, X, type LucideIcon } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent, type RefObject } from "react";
import { keptLibrarySnapshot, loadLibrarySnapshot } from "../api/library";
import { ContextMenu, cn, useContextMenu } from "@/design";
import { CreateFolderDialog, DeleteFolderDialog, DeletePlaylistDialog, EditPlaylistDialog, RenameFolderDialog } from "../components/LibraryDialogs";
import { CreateMenu, MenuButton, Popover } from "../components/CreateMenu";
import { movePlaylistToFolder, saveSidebarOrder } from "../libraryChanges";
import { librarySortOptions, type LibraryListItem } from "../libraryList";
import { isBlankLibrary, useLibraryStore, type LibraryViewMode } from "../libraryStore";
import { VirtualCells } from "../components/VirtualCells";
import { SidebarItem } from "./SidebarItem";
import { entryMenu, type SidebarDialog } from "./sidebarMenus";
import { canReorder, isPinnedItem, libraryFilterOptions, libraryViewOptions, likedSongsId, reorderedSidebarOrder, sidebarEntries } from "./sidebarList";

const noKeys: readonly string[] = [];

/** Below this width the side bar keeps only its header and entries. */
export const narrowSidebarPx = 150;

function useWidth(ref: RefObject<HTMLElement | null>): number | null {
  const [width, setWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const node = ref.current;
    if (!node || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry?.contentRect.width ?? null));
    observer.observe(node);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

const viewIcons: Record<LibraryViewMode, LucideIcon> = { compact: List, list: LayoutList, grid: Grid2x2 };

const isPointerEvent = (event: Event) => typeof PointerEvent !== "undefined" && event instanceof PointerEvent;

/** The click that ends a pointer drag must not also follow the dropped entry's link. */
function swallowNextClick() {
  const swallow = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
  };
  window.addEventListener("click", swallow, { capture: true, once: true });
  // A drag that ends without a click leaves nothing behind for the next press.
  window.addEventListener("pointerdown", () => window.removeEventListener("click", swallow, { capture: true }), { capture: true, once: true });
}

function SidebarDialogs({ dialog, onClose }: { dialog: SidebarDialog | null; onClose: () => void }) {
  return (
    <>
      <CreateFolderDialog isOpen={dialog?.kind === "create-folder"} onClose={onClose} />
      {dialog?.kind === "rename-folder" && <RenameFolderDialog isOpen onClose={onClose} folderId={dialog.folder.id} initialName={dialog.folder.name} />}
      {dialog?.kind === "delete-folder" && <DeleteFolderDialog isOpen onClose={onClose} folderId={dialog.folder.id} folderName={dialog.folder.name} />}
      {dialog?.kind === "edit-playlist" && (
        <EditPlaylistDialog
          isOpen
          onClose={onClose}
          playlistId={dialog.playlist.id}
          initialName={dialog.playlist.name}
          initialDescription={dialog.playlist.description ?? null}
          artworkUrl={dialog.playlist.artworkUrl ?? null}
          first4Artworks={dialog.playlist.first4Artworks}
        />
      )}
      {dialog?.kind === "delete-playlist" && <DeletePlaylistDialog isOpen onClose={onClose} playlistId={dialog.playlist.id} playlistName={dialog.playlist.name} />}
    </>
  );
}

/** "Your Library": the user's folders, playlists, albums and artists beside the main area. */
export function LibrarySidebarPanel() {
  const library = useLibraryStore();
  const [loading, setLoading] = useState(true);
  const [openMenu, setOpenMenu] = useState<"create" | "sort" | null>(null);
  const [searchOpen, setSearchOpen] = useState(library.searchQuery !== "");
  const [dialog, setDialog] = useState<SidebarDialog | null>(null);
  // The entry being dragged stays drawn while the list scrolls under it.
  const [dragging, setDragging] = useState<string | null>(null);
  const root = useRef<HTMLElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  const width = useWidth(root);
  const menu = useContextMenu();

  useEffect(() => {
    let live = true;
    void loadLibrarySnapshot()
      .then((snapshot) => {
        if (!live) return;
        // Without an answer (offline, a failing service) the side bar keeps what it shows, or,
        // when it shows nothing yet, the library last read or kept from the previous run.
        const shown = snapshot ?? (isBlankLibrary(useLibraryStore.getState()) ? keptLibrarySnapshot() : null);
        if (shown) useLibraryStore.getState().setSnapshot(shown);
      })
      .catch(() => undefined)
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (searchOpen) searchField.current?.focus();
  }, [searchOpen]);

  const { isCollapsed, isExpanded, filter, sortMode, searchQuery, likedTracksCount } = library;
  const entries = useMemo(
    () => sidebarEntries(library),
    // The lists and the view settings decide; the setters never change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [library.playlists, library.folders, library.albums, library.artists, library.sidebarOrder, filter, sortMode, searchQuery],
  );
  const reorderable = canReorder(library);
  const viewMode: LibraryViewMode = isExpanded ? "grid" : ((["compact", "list", "grid"].includes(library.viewMode) ? library.viewMode : "list") as LibraryViewMode);
  const showControls = !isCollapsed && (width === null || width >= narrowSidebarPx);
  const isGrid = viewMode === "grid" && !isCollapsed;
  const entryIds = useMemo(() => entries.map((entry) => entry.id), [entries]);
  const trimmed = searchQuery.trim();

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, {
      coordinateGetter: sortableKeyboardCoordinates,
      keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space", "Enter"] },
    }),
  );

  const onDragEnd = ({ active, over, activatorEvent }: DragEndEvent) => {
    setDragging(null);
    if (isPointerEvent(activatorEvent)) swallowNextClick();
    if (!over || active.id === over.id) return;
    const dragged = entries.find((entry) => entry.id === active.id);
    const target = entries.find((entry) => entry.id === over.id);
    if (!dragged || !target) return;
    if (dragged.type === "playlist" && target.type === "folder") {
      void movePlaylistToFolder(dragged.id, target, "Moved playlist to folder", "Couldn't move the playlist. Try again.");
      return;
    }
    if (!reorderable || isPinnedItem(dragged) || isPinnedItem(target)) return;
    const order = reorderedSidebarOrder(useLibraryStore.getState(), dragged.id, target.id);
    if (order) void saveSidebarOrder(order);
  };

  const requestMenu = (event: MouseEvent, item: LibraryListItem) => {
    const items = entryMenu(item, setDialog);
    if (items.length > 0) menu.open(event, items);
  };

  const closeSearch = () => {
    library.setSearchQuery("");
    setSearchOpen(false);
  };

  const sortLabel = librarySortOptions.find((option) => option.id === sortMode)?.label ?? "Custom order";
  const ViewIcon = viewIcons[viewMode];

  return (
    <nav ref={root} aria-label="Your Library" data-testid="library-sidebar" className="liquid-sidebar flex h-full flex-col overflow-hidden rounded-[12px]">
      <div className={cn("flex items-center gap-1 p-3 pb-2", isCollapsed && "flex-col")}>
        <button
          type="button"
          onClick={() => library.setCollapsed(!isCollapsed)}
          aria-label={isCollapsed ? "Open Your Library" : "Collapse Your Library"}
          aria-expanded={!isCollapsed}
          className="focus-ring flex min-w-0 flex-1 items-center gap-3 rounded-lg px-2 py-2 font-bold text-textMuted hover:text-textBase"
        >
          <Library aria-hidden size={24} className="shrink-0" />
          {!isCollapsed && <span className="truncate">Your Library</span>}
        </button>
        <CreateMenu
          open={openMenu === "create"}
          onToggle={() => setOpenMenu(openMenu === "create" ? null : "create")}
          onClose={() => setOpenMenu(null)}
          onCreateFolder={() => setDialog({ kind: "create-folder" })}
          align={isCollapsed ? "start" : "end"}
        />
        {!isCollapsed && (
          <button
            type="button"
            onClick={() => library.setExpanded(!isExpanded)}
            aria-label={isExpanded ? "Show less of Your Library" : "Show more of Your Library"}
            className="focus-ring hidden rounded-full p-2 text-textMuted hover:bg-white/8 hover:text-textBase md:block"
          >
            {isExpanded ? <Minimize2 aria-hidden size={18} /> : <Maximize2 aria-hidden size={18} />}
          </button>
        )}
      </div>

      {showControls && (
        <>
          <div role="toolbar" aria-label="Filter Your Library" className="flex items-center gap-2 overflow-x-auto px-3 pb-2">
            {filter !== "all" && (
              <button
                type="button"
                aria-label="Clear filter"
                onClick={() => library.setFilter("all")}
                className="focus-ring grid size-8 shrink-0 place-items-center rounded-full bg-white/8 hover:bg-white/14"
              >
                <X aria-hidden size={16} />
              </button>
            )}
            {libraryFilterOptions.map((option) => (
              <button
                key={option.id}
                type="button"
                aria-pressed={filter === option.id}
                onClick={() => library.setFilter(filter === option.id ? "all" : option.id)}
                className={cn(
                  "focus-ring shrink-0 rounded-full px-3 py-1.5 text-[13px] font-semibold",
                  filter === option.id ? "bg-textBase text-black" : "bg-white/8 hover:bg-white/14",
                )}
              >
                {option.label}
              </button>
            ))}
          </div>
          <div className="flex items-center justify-between gap-2 px-3 pb-1">
            {searchOpen ? (
              <div className="flex min-w-0 flex-1 items-center gap-2 rounded-md bg-white/8 px-2">
                <Search aria-hidden size={16} className="shrink-0 text-textMuted" />
                <input
                  ref={searchField}
                  type="search"
                  aria-label="Search in Your Library"
                  placeholder="Search in Your Library"
                  value={searchQuery}
                  onChange={(event) => library.setSearchQuery(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key === "Escape") {
                      event.preventDefault();
                      closeSearch();
                    }
                  }}
                  onBlur={() => searchQuery === "" && setSearchOpen(false)}
                  className="min-w-0 flex-1 bg-transparent py-1.5 text-sm outline-none placeholder:text-textMuted"
                />
                {searchQuery !== "" && (
                  <button type="button" aria-label="Clear search" onMouseDown={(event) => event.preventDefault()} onClick={closeSearch} className="focus-ring rounded-full p-1 text-textMuted hover:text-textBase">
                    <X aria-hidden size={14} />
                  </button>
                )}
              </div>
            ) : (
              <button
                type="button"
                aria-label="Search in Your Library"
                onClick={() => setSearchOpen(true)}
                className="focus-ring rounded-full p-2 text-textMuted hover:bg-white/8 hover:text-textBase"
              >
                <Search aria-hidden size={16} />
              </button>
            )}
            <Popover
              label="Sort and view"
              open={openMenu === "sort"}
              onToggle={() => setOpenMenu(openMenu === "sort" ? null : "sort")}
              onClose={() => setOpenMenu(null)}
              className="w-52"
              align="end"
              trigger={
                <>
                  <span className="text-[13px] font-semibold">{sortLabel}</span>
                  <ViewIcon aria-hidden size={16} />
                </>
              }
            >
              <p className="px-3 pt-1 pb-1 text-[11px] font-bold text-textMuted uppercase">Sort by</p>
              {librarySortOptions.map((option) => (
                <MenuButton key={option.id} label={option.label} checked={sortMode === option.id} onSelect={() => library.setSortMode(option.id)} />
              ))}
              <div role="separator" className="mx-2 my-1 h-px bg-white/10" />
              <p className="px-3 pt-1 pb-1 text-[11px] font-bold text-textMuted uppercase">View as</p>
              {libraryViewOptions.map((option) => (
                <MenuButton key={option.id} label={option.label} icon={viewIcons[option.id]} checked={library.viewMode === option.id} onSelect={() => library.setViewMode(option.id)} />
              ))}
            </Popover>
          </div>
        </>
      )}

      {/* The icon rail is narrow: its scroll bar must not push a picture into a sideways scroll. */}
      <div className={cn("min-h-0 flex-1 overflow-y-auto px-2 pb-2", isCollapsed && "overflow-x-hidden px-1")}>
        {loading && entries.length <= 1 ? (
          <ul aria-label="Loading Your Library" aria-busy className="flex flex-col gap-1">
            {Array.from({ length: 8 }, (_, index) => (
              <li key={index} className="flex items-center gap-3 p-2">
                <span className="size-12 shrink-0 animate-pulse rounded-md bg-white/8 motion-reduce:animate-none" />
                {!isCollapsed && <span className="h-3 flex-1 animate-pulse rounded bg-white/8 motion-reduce:animate-none" />}
              </li>
            ))}
          </ul>
        ) : entries.length === 0 ? (
          !isCollapsed && (
            <div className="flex flex-col items-start gap-3 px-2 py-6 text-sm text-textMuted">
              {trimmed !== "" ? (
                <>
                  <p>Nothing in Your Library matches “{trimmed}”.</p>
                  <button type="button" onClick={closeSearch} className="focus-ring rounded-full bg-white/8 px-3 py-1.5 font-semibold text-textBase hover:bg-white/14">
                    Clear search
                  </button>
                </>
              ) : (
                <p>Your library is empty</p>
              )}
            </div>
          )
        ) : (
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            onDragStart={({ active }: DragStartEvent) => setDragging(String(active.id))}
            onDragEnd={onDragEnd}
            onDragCancel={({ activatorEvent }) => {
              setDragging(null);
              if (isPointerEvent(activatorEvent)) swallowNextClick();
            }}
          >
            <SortableContext items={entryIds} strategy={verticalListSortingStrategy}>
              <VirtualCells
                aria-label="Your Library entries"
                items={entries}
                itemKey={(entry) => entry.id}
                minColumnWidth={isGrid ? (isExpanded ? 180 : 150) : undefined}
                gap={isGrid ? 4 : 0}
                // Grid cards: padding, a square picture, and two lines of text.
                estimateRowHeight={(columnWidth) => (isGrid ? columnWidth + 44 : !isCollapsed && viewMode === "compact" ? 52 : 64)}
                keepKeys={dragging === null ? noKeys : [dragging]}
                renderItem={(entry, _index, cell) => {
                  const pinned = isPinnedItem(entry);
                  const isLiked = entry.id === likedSongsId;
                  return (
                    <SidebarItem
                      key={entry.id}
                      item={entry}
                      cell={cell}
                      isCollapsed={isCollapsed}
                      viewMode={viewMode}
                      likedTracksCount={likedTracksCount}
                      canDrag={!pinned && !isLiked && (reorderable || entry.type === "playlist")}
                      canDrop={!isLiked && (entry.type === "folder" || (reorderable && !pinned))}
                      onRequestMenu={requestMenu}
                    />
                  );
                }}
              />
            </SortableContext>
          </DndContext>
        )}
      </div>
      <ContextMenu state={menu.state} onClose={menu.close} />
      <SidebarDialogs dialog={dialog} onClose={() => setDialog(null)} />
    </nav>
  );
}

