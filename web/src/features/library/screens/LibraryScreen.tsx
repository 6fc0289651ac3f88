import { Heart, History, Import, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { VirtualCells, type CellPlacement } from "../components/VirtualCells";
import { useLibraryQuery } from "../api/library";
import type { LibraryResponse } from "@/api/contracts";
import { useParams } from "react-router";
import { AppLink, cn, MediaCard, QueryView, countNoun } from "@/design";
import { playlistPath, segmentPath } from "@/features/songs";
import { EntityCard } from "../cards/EntityCard";
import { CreateFolderDialog } from "../components/LibraryDialogs";
import { CreateMenu } from "../components/CreateMenu";
import { SmartFoldersSection } from "../components/SmartFoldersSection";

// The whole library on one page, and one folder's playlists.

type Playlist = LibraryResponse["playlists"][number];

/** Pinned first, then by name in the reader's language; equal entries keep their order. */
export function pinnedFirstByName<T extends { name: string; isPinned: boolean }>(list: readonly T[]): T[] {
  return [...list].sort((a, b) => (a.isPinned === b.isPinned ? a.name.localeCompare(b.name) : a.isPinned ? -1 : 1));
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export const libraryFilters = [
  { id: "playlists", label: "Playlists" },
  { id: "folders", label: "Folders" },
  { id: "albums", label: "Albums" },
  { id: "artists", label: "Artists" },
] as const;

type LibraryScreenFilter = (typeof libraryFilters)[number]["id"] | "all";

function playlistSubtitle(playlist: Playlist): string {
  const songs = countNoun(playlist.trackCount, "song");
  if (playlist.isCollaborative) return `Collaborative · ${songs}`;
  return playlist.isOwned ? `By you · ${songs}` : `Shared · ${songs}`;
}

/**
 * A grid of cards, columns of at least 160 px: only the rows near the view are drawn, so a
 * library of thousands costs what a screenful does.
 */
function CardGrid<T extends { id: string }>({ label, items, card }: { label: string; items: readonly T[]; card: (item: T) => ReactNode }) {
  return (
    <VirtualCells
      aria-label={label}
      items={items}
      itemKey={(item) => item.id}
      minColumnWidth={160}
      gap={12}
      // A square artwork above two lines of text.
      estimateRowHeight={(columnWidth) => columnWidth + 72}
      renderItem={(item, _index, cell) => <GridCell key={item.id} cell={cell}>{card(item)}</GridCell>}
    />
  );
}

function GridCell({ cell, children }: { cell: CellPlacement; children: ReactNode }) {
  const { ref, ...attributes } = cell;
  return (
    <li ref={ref} {...attributes}>
      {children}
    </li>
  );
}

export function LibrarySection<T extends { id: string }>({
  title,
  empty,
  items,
  card,
}: {
  title: string;
  empty: string;
  items: readonly T[];
  card: (item: T) => ReactNode;
}) {
  const count = items.length;
  return (
    <section aria-label={title} className="flex flex-col gap-3">
      <h2 className="flex items-baseline gap-2 text-xl font-bold">
        {title}
        {count > 0 && <span className="text-sm font-semibold text-textMuted">{count}</span>}
      </h2>
      {count === 0 ? <p className="rounded-xl border border-dashed border-white/15 p-6 text-sm text-textMuted">{empty}</p> : <CardGrid label={title} items={items} card={card} />}
    </section>
  );
}

function playlistCard(subtitle: (playlist: Playlist) => string) {
  return function PlaylistCard(playlist: Playlist) {
    return (
      <EntityCard
        kind="playlist"
        entityId={playlist.id}
        href={playlistPath(playlist.id)}
        title={playlist.name}
        subtitle={subtitle(playlist)}
        artworkUrl={playlist.artworkUrl}
        first4Artworks={playlist.first4Artworks}
        className="w-full"
      />
    );
  };
}

function ShortcutTile({ href, title, text, icon: Icon }: { href: string; title: string; text: string; icon: typeof History }) {
  return (
    <AppLink href={href} className="focus-ring liquid-card flex items-center gap-3 rounded-xl bg-elevated p-4 hover:bg-highlight">
      <span className="grid size-11 shrink-0 place-items-center rounded-lg bg-white/8">
        <Icon aria-hidden size={20} />
      </span>
      <span className="min-w-0">
        <span className="block font-bold">{title}</span>
        <span className="block truncate text-sm text-textMuted">{text}</span>
      </span>
    </AppLink>
  );
}

function LibraryOverview({ library }: { library: LibraryResponse }) {
  const [filter, setFilter] = useState<LibraryScreenFilter>("all");
  const [menuOpen, setMenuOpen] = useState(false);
  const [folderOpen, setFolderOpen] = useState(false);
  const shows = (section: LibraryScreenFilter) => filter === "all" || filter === section;
  const saved = library.playlists.length + library.folders.length + library.albums.length + library.artists.length;

  return (
    <div className="flex flex-col gap-8 px-4 py-6 md:px-8">
      <header className="flex items-center justify-between gap-4">
        <div>
          <h1 className="text-3xl font-black tracking-tight">Your Library</h1>
          <p className="mt-1 text-sm text-textMuted">
            {saved} saved · {countNoun(library.likedTracksCount, "liked song")}
          </p>
        </div>
        <CreateMenu open={menuOpen} onToggle={() => setMenuOpen(!menuOpen)} onClose={() => setMenuOpen(false)} onCreateFolder={() => setFolderOpen(true)} align="end" />
      </header>

      <div role="toolbar" aria-label="Filter your library" className="flex flex-wrap items-center gap-2">
        {filter !== "all" && (
          <button type="button" aria-label="Clear filter" onClick={() => setFilter("all")} className="focus-ring grid size-8 place-items-center rounded-full bg-white/8 hover:bg-white/14">
            <X aria-hidden size={16} />
          </button>
        )}
        {libraryFilters.map((option) => (
          <button
            key={option.id}
            type="button"
            aria-pressed={filter === option.id}
            onClick={() => setFilter(filter === option.id ? "all" : option.id)}
            className={cn("focus-ring rounded-full px-3 py-1.5 text-[13px] font-semibold", filter === option.id ? "bg-textBase text-black" : "bg-white/8 hover:bg-white/14")}
          >
            {option.label}
          </button>
        ))}
      </div>

      {filter === "all" && (
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <AppLink
            href="/liked"
            className="focus-ring col-span-2 row-span-1 flex min-h-28 flex-col justify-end gap-1 rounded-xl bg-[linear-gradient(135deg,#4f2dd8_0%,#7b5cf0_45%,#9fd8c9_120%)] p-5 text-white lg:row-span-2"
          >
            <Heart aria-hidden size={28} fill="currentColor" />
            <span className="text-2xl font-black">Liked Songs</span>
            <span className="text-sm font-semibold text-white/85">{plural(library.likedTracksCount, "song", "songs")}</span>
          </AppLink>
          <ShortcutTile href="/recents" title="Recently played" text="Pick up where you left off" icon={History} />
          <ShortcutTile href="/import" title="Import" text="Bring your playlists over" icon={Import} />
        </div>
      )}

      {shows("playlists") && (
        <LibrarySection
          title="Playlists"
          items={pinnedFirstByName(library.playlists)}
          empty="Playlists you own or collaborate on will appear here."
          card={playlistCard(playlistSubtitle)}
        />
      )}
      {shows("folders") && <SmartFoldersSection />}
      {shows("folders") && (
        <LibrarySection
          title="Folders"
          items={pinnedFirstByName(library.folders)}
          empty="Your playlist folders will appear here."
          // A folder is no playlist: its card only leads to it.
          card={(folder) => (
            <MediaCard href={segmentPath("folder", folder.id)} title={folder.name} subtitle={`Folder · ${plural(folder.playlistIds.length, "playlist", "playlists")}`} className="w-full" />
          )}
        />
      )}
      {shows("albums") && (
        <LibrarySection
          title="Saved albums"
          items={library.albums}
          empty="Albums you save will appear here."
          card={(album) => (
            <EntityCard kind="album" entityId={album.id} href={segmentPath("album", album.id)} title={album.title} subtitle="Album" artworkUrl={album.artworkUrl} className="w-full" />
          )}
        />
      )}
      {shows("artists") && (
        <LibrarySection
          title="Following"
          items={pinnedFirstByName(library.artists)}
          empty="Artists you follow will appear here."
          card={(artist) => (
            <EntityCard
              kind="artist"
              entityId={artist.id}
              href={segmentPath("artist", artist.id)}
              title={artist.name}
              subtitle="Artist"
              artworkUrl={artist.imageUrl}
              shape="circle"
              className="w-full"
            />
          )}
        />
      )}
      <CreateFolderDialog isOpen={folderOpen} onClose={() => setFolderOpen(false)} />
    </div>
  );
}

export function LibraryScreen() {
  const query = useLibraryQuery();
  return (
    // A failed read keeps the library loaded before (in this run or kept from the last) on screen.
    <QueryView isLoading={query.isLoading} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
      {query.data && <LibraryOverview library={query.data} />}
    </QueryView>
  );
}

export function FolderScreen() {
  const id = useParams().id ?? "";
  const query = useLibraryQuery();
  const folder = query.data?.folders.find((entry) => entry.id === id) ?? null;
  const inFolder = new Set(folder?.playlistIds ?? []);
  const playlists = (query.data?.playlists ?? []).filter((playlist) => inFolder.has(playlist.id));
  return (
    // A failed read keeps the library loaded before (in this run or kept from the last) on screen.
    <QueryView isLoading={query.isLoading} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
      <div className="flex flex-col gap-6 px-4 py-6 md:px-8">
        <header>
          <p className="text-sm font-semibold text-textMuted">Folder</p>
          <h1 className="text-3xl font-black tracking-tight">{folder?.name ?? "Folder"}</h1>
        </header>
        <LibrarySection
          title="Playlists"
          items={playlists}
          empty="Move playlists into this folder from the sidebar."
          card={playlistCard((playlist) => countNoun(playlist.trackCount, "song"))}
        />
      </div>
    </QueryView>
  );
}

