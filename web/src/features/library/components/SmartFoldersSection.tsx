import { AnimatePresence, motion } from "framer-motion";
import { FolderTree, Loader2 } from "lucide-react";
import { useState } from "react";
import type { SmartFolder, SmartFolderDimension } from "@/api/contracts";
import { AppLink, CardGridSkeleton, cn, CollectionArtwork, Modal, countNoun } from "@/design";
import { useUIStore } from "@/features/notify";
import { playlistPath } from "@/features/songs";
import { useAutoOrganize, useSmartFolders } from "../api/smartFolders";
import { reloadLibrary, useLibraryStore } from "../libraryStore";

// Smart folders: the service's grouping of the user's playlists by genre, language, mood or
// artist, and the one step that files each group into a folder.

export const smartFolderDimensions: readonly { id: SmartFolderDimension; label: string; empty: string }[] = [
  { id: "genre", label: "Genre", empty: "Not enough to go on yet. Add more songs to your playlists." },
  { id: "language", label: "Language", empty: "No playlist leans clearly towards one language yet." },
  { id: "mood", label: "Mood", empty: "Not enough to go on yet. Add more songs to your playlists." },
  { id: "artist", label: "Artist", empty: "No playlist is mostly one artist." },
];

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
const eligible = (groups: readonly SmartFolder[]) => groups.filter((group) => group.playlistIds.length >= 2);

function GroupTile({ group, open, onToggle }: { group: SmartFolder; open: boolean; onToggle: () => void }) {
  const art = group.artworkUrls.length >= 4 ? { first4Artworks: group.artworkUrls.slice(0, 4) } : { artworkUrl: group.artworkUrls[0] ?? null };
  return (
    <button
      type="button"
      aria-expanded={open}
      onClick={onToggle}
      className={cn("focus-ring liquid-card flex flex-col gap-2 rounded-xl bg-elevated p-3 text-left hover:bg-highlight", open && "ring-2 ring-brand")}
    >
      {art.first4Artworks || art.artworkUrl ? (
        <CollectionArtwork {...art} className="aspect-square w-full rounded-lg" />
      ) : (
        <span aria-hidden className="grid aspect-square w-full place-items-center rounded-lg bg-white/8 text-textMuted">
          <FolderTree size={36} />
        </span>
      )}
      <span className="truncate font-bold">{group.label}</span>
      <span className="text-sm text-textMuted">{plural(group.playlistIds.length, "playlist", "playlists")}</span>
    </button>
  );
}

function OpenGroup({ group }: { group: SmartFolder }) {
  const playlists = useLibraryStore((state) => state.playlists);
  return (
    <motion.ul
      aria-label={group.label}
      initial={{ opacity: 0, y: -8 }}
      animate={{ opacity: 1, y: 0 }}
      exit={{ opacity: 0, y: -8 }}
      transition={{ duration: 0.45 }}
      className="flex flex-col gap-1 rounded-xl bg-white/4 p-2"
    >
      {group.playlistIds.map((id) => {
        const entry = playlists.find((playlist) => playlist.id === id);
        return (
          <li key={id}>
            <AppLink href={playlistPath(id)} className="focus-ring flex items-center gap-3 rounded-lg p-2 hover:bg-white/8">
              <CollectionArtwork artworkUrl={entry?.artworkUrl ?? entry?.first4Artworks?.[0] ?? null} className="size-10 shrink-0 rounded" />
              <span className="min-w-0">
                <span className="block truncate font-semibold">{entry?.name ?? "Playlist"}</span>
                <span className="block text-sm text-textMuted">{entry ? countNoun(entry.trackCount, "song") : "Saved playlist"}</span>
              </span>
            </AppLink>
          </li>
        );
      })}
    </motion.ul>
  );
}

export function SmartFoldersSection() {
  const read = useSmartFolders();
  const autoOrganize = useAutoOrganize();
  const [dimension, setDimension] = useState<SmartFolderDimension>("genre");
  const [openKey, setOpenKey] = useState<string | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const running = autoOrganize.isPending;

  // What was shown stays on screen while a marked grouping is read again.
  const state = read.data ? { status: "ready" as const, folders: read.data } : read.isError ? { status: "failed" as const } : { status: "loading" as const };

  if (state.status === "failed") return null;
  if (state.status === "ready" && state.folders.playlistCount < 2) return null;

  const groups = state.status === "ready" ? state.folders[dimension] : [];
  const ready = eligible(groups);
  const tab = smartFolderDimensions.find((entry) => entry.id === dimension)!;
  const openGroup = groups.find((group) => group.key === openKey) ?? null;

  const organize = async () => {
    const result = await autoOrganize.mutateAsync(dimension);
    setDialogOpen(false);
    const ui = useUIStore.getState();
    if (!result) {
      ui.showError("Could not organize your library");
      return;
    }
    const added = result.folders.reduce((sum, folder) => sum + folder.added, 0);
    ui.showToast(`${plural(result.folders.length, "folder", "folders")} ready, ${added} playlists filed`, "success");
    await reloadLibrary();
  };

  return (
    <section aria-label="Smart folders" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-xs font-bold tracking-wide text-brand uppercase">Smart</p>
          <h2 className="text-xl font-bold">Smart folders</h2>
        </div>
        <div className="flex items-center gap-3">
          <AppLink href="/archive" className="focus-ring rounded text-sm font-semibold text-textMuted hover:text-textBase hover:underline">
            Music archive
          </AppLink>
          <button
            type="button"
            disabled={ready.length === 0}
            onClick={() => setDialogOpen(true)}
            className="focus-ring rounded-full bg-brand px-4 py-2 text-sm font-bold text-black disabled:opacity-40"
          >
            Auto-organize
          </button>
        </div>
      </div>
      <div role="tablist" aria-label="Group playlists by" className="flex flex-wrap gap-2">
        {smartFolderDimensions.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={dimension === entry.id}
            onClick={() => {
              setDimension(entry.id);
              setOpenKey(null);
            }}
            className={cn("focus-ring rounded-full px-3 py-1.5 text-[13px] font-semibold", dimension === entry.id ? "bg-textBase text-black" : "bg-white/8 hover:bg-white/14")}
          >
            {entry.label}
            {state.status === "ready" && <span className="ml-1.5 opacity-70">{state.folders[entry.id].length}</span>}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={tab.label}>
        {state.status === "loading" ? (
          <CardGridSkeleton count={5} />
        ) : groups.length === 0 ? (
          <p className="rounded-xl border border-dashed border-white/15 p-6 text-sm text-textMuted">{tab.empty}</p>
        ) : (
          <div className="flex flex-col gap-3">
            <div className="grid grid-cols-[repeat(auto-fill,minmax(150px,1fr))] gap-3">
              {groups.map((group) => (
                <GroupTile key={group.key} group={group} open={openKey === group.key} onToggle={() => setOpenKey(openKey === group.key ? null : group.key)} />
              ))}
            </div>
            <AnimatePresence>{openGroup && <OpenGroup key={openGroup.key} group={openGroup} />}</AnimatePresence>
          </div>
        )}
      </div>
      <Modal isOpen={dialogOpen} onClose={() => setDialogOpen(false)} title={`Auto-organize by ${tab.label.toLowerCase()}`} className="max-w-[30rem]">
        <p className="text-sm text-textMuted">
          Creates a folder for each group with two or more playlists, or adds to a folder with the same name. Nothing is deleted, and playlists stay where they are too.
        </p>
        <ul className="my-4 flex max-h-64 flex-col gap-1 overflow-y-auto">
          {ready.map((group) => (
            <li key={group.key} className="flex justify-between rounded-lg bg-white/4 px-3 py-2 text-sm">
              <span className="font-semibold">{group.label}</span>
              <span className="text-textMuted">{group.playlistIds.length} playlists</span>
            </li>
          ))}
        </ul>
        <div className="flex justify-end gap-2">
          <button type="button" onClick={() => setDialogOpen(false)} className="focus-ring rounded-full px-4 py-2 text-sm font-semibold hover:bg-white/8">
            Cancel
          </button>
          <button
            type="button"
            disabled={running}
            onClick={() => void organize()}
            className="focus-ring flex items-center gap-2 rounded-full bg-brand px-4 py-2 text-sm font-bold text-black disabled:opacity-60"
          >
            {running && <Loader2 aria-hidden size={16} className="animate-spin motion-reduce:animate-none" />}
            Create {plural(ready.length, "folder", "folders")}
          </button>
        </div>
      </Modal>
    </section>
  );
}
