import { Ellipsis, Heart, Loader2 } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type FormEvent, type MouseEvent } from "react";
import { useParams } from "react-router";
import { apiEndpoints, bareTrackId, toTrackView, usePlaylistQuery, type TrackView } from "@/api";
import type { BlendPlaylistDetail, CatalogItem } from "@/api/contracts";
import { cn, ContextMenu, Modal, QueryView, useAppNavigate, useContextMenu, type ContextMenuItem } from "@/design";
import { inputClassName } from "@/design/FormMessage";
import {
  catalogTrackView,
  copyLink,
  EntityHeader,
  EntityTrackList,
  PlayEntityButton,
  playlistPath,
  ShuffleEntityButton,
  TrackSortMenu,
  trackRowServices,
  useSortedTrackOrder,
  useStoredSort,
} from "@/features/songs";
import { useUIStore } from "@/features/notify";
import { DownloadCollectionButton } from "@/features/offline";
import { describePlaylistActivity, usePlayerStore } from "@/features/player";
import { BlendOwnerSlot } from "../components/BlendOwnerSlot";
import { collectionLengthText } from "../collectionLength";
import { CreateFolderDialog, DeletePlaylistDialog, EditPlaylistDialog } from "../components/LibraryDialogs";
import { PlaylistInsightsDialog } from "../components/PlaylistInsightsDialog";
import {
  folderOf,
  movePlaylistToFolder,
  removePlaylistFromFolder,
  togglePlaylistPin,
  togglePlaylistVisibility,
  toggleTasteExclusion,
} from "../libraryChanges";
import { reloadLibrary, useLibraryStore } from "../libraryStore";
import { usePlaylistChanged, type PlaylistChange } from "../playlistChanges";
import { addTrackToPlaylistAction, copyPlaylistAction, removeTrackFromPlaylistAction, renamePlaylistAction, toggleSavedPlaylist } from "../playlistActions";

// One playlist (or blend): its header, actions, songs and the songs suggested for it.

type Detail = NonNullable<BlendPlaylistDetail["detail"]>;


const addedAtFormat = new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric", year: "numeric" });
const addedAtLabel = (ms: number) => (Number.isFinite(ms) ? addedAtFormat.format(ms) : "");
const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
export const isPlaylistUuid = (id: string) => uuidPattern.test(id);

export const saveFailureMessages: Record<string, string> = {
  not_found: "This playlist is no longer available.",
  owner: "You already own this playlist.",
  rate_limited: "Too many changes at once. Try again in a moment.",
  unauthenticated: "Your session expired. Sign in again.",
};

function SavePlaylistButton({ playlistId, name, initiallySaved }: { playlistId: string; name: string; initiallySaved: boolean }) {
  const [saved, setSaved] = useState(initiallySaved);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const navigate = useAppNavigate();
  const toggle = async () => {
    if (busy) return;
    const before = saved;
    setSaved(!before);
    setError(null);
    setBusy(true);
    const result = await toggleSavedPlaylist({ playlistId }).catch(() => ({ ok: false as const, reason: "internal_error" }));
    setBusy(false);
    if (!result.ok) {
      setSaved(before);
      setError(saveFailureMessages[result.reason] ?? "That change could not be saved.");
      return;
    }
    setSaved(result.isSaved);
    await reloadLibrary();
    navigate.refresh();
  };
  return (
    <div className="flex flex-col">
      <button
        type="button"
        aria-pressed={saved}
        aria-label={saved ? `Remove ${name} from your library` : `Save ${name} to your library`}
        title={saved ? "Remove from your library" : "Save to your library"}
        onClick={() => void toggle()}
        className="focus-ring grid size-10 place-items-center rounded-full text-textMuted hover:text-textBase"
      >
        {busy ? <Loader2 aria-hidden size={24} className="animate-spin motion-reduce:animate-none" /> : <Heart aria-hidden size={26} className={cn(saved && "text-brand")} fill={saved ? "currentColor" : "none"} />}
      </button>
      {error && (
        <p role="alert" className="text-xs text-negative">
          {error}
        </p>
      )}
    </div>
  );
}

function PlaylistDetailsDialog({
  open,
  name,
  description,
  saving,
  onClose,
  onSave,
}: {
  open: boolean;
  name: string;
  description: string | null;
  /** An earlier save is still on its way: no second one may start. */
  saving: boolean;
  onClose: () => void;
  onSave: (name: string, description: string | null) => void;
}) {
  const [draftName, setDraftName] = useState(name);
  const [draftDescription, setDraftDescription] = useState(description ?? "");
  useEffect(() => {
    if (!open) return;
    setDraftName(name);
    setDraftDescription(description ?? "");
  }, [open, name, description]);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (draftName.trim() === "" || saving) return;
    const text = draftDescription.trim();
    onSave(draftName.trim(), text === "" ? null : text);
  };
  return (
    <Modal isOpen={open} onClose={onClose} title="Edit details" className="max-w-[30rem]">
      <form onSubmit={submit} className="flex flex-col gap-3">
        <input aria-label="Name" className={inputClassName()} placeholder="Add a name" maxLength={120} value={draftName} onChange={(event) => setDraftName(event.target.value)} />
        <textarea aria-label="Description" className={cn(inputClassName(), "min-h-24")} placeholder="Add an optional description" maxLength={300} value={draftDescription} onChange={(event) => setDraftDescription(event.target.value)} />
        <button type="submit" disabled={draftName.trim() === "" || saving} className="focus-ring self-end rounded-full bg-brand px-5 py-2 text-sm font-bold text-black disabled:opacity-50">
          {saving ? "Saving..." : "Save"}
        </button>
      </form>
    </Modal>
  );
}

interface Rows {
  tracks: TrackView[];
  labels: string[];
  ids: string[];
  addedMs: number[];
}

function rowsOf(detail: Detail): Rows {
  const addedMs = detail.entries.map((entry) => Date.parse(entry.addedAt));
  return {
    tracks: detail.entries.map((entry) => toTrackView(entry.track)),
    labels: addedMs.map(addedAtLabel),
    ids: detail.entries.map((entry) => entry.playlistTrackId),
    addedMs,
  };
}

function PlaylistSuggestions({ suggestions, existing, onAdd }: { suggestions: readonly CatalogItem[]; existing: ReadonlySet<string>; onAdd: (item: CatalogItem) => Promise<void> }) {
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<CatalogItem[] | null>(null);
  const [searching, setSearching] = useState(false);
  const [adding, setAdding] = useState<ReadonlySet<string>>(new Set());
  const latest = useRef(0);
  const trimmed = query.trim();

  useEffect(() => {
    if (trimmed === "") {
      setResults(null);
      setSearching(false);
      return;
    }
    const ticket = ++latest.current;
    const timer = setTimeout(() => {
      setSearching(true);
      apiEndpoints
        .search(trimmed)
        .then((result) => (result.ok ? result.value.tracks : []))
        .then((tracks) =>
          tracks.map(
            (hit): CatalogItem => ({
              provider: "tarvello",
              providerTrackId: hit.providerId,
              entityType: "track",
              title: hit.title,
              subtitle: hit.subtitle,
              artistNames: hit.artists.map((artist) => artist.name),
              albumTitle: null,
              artworkUrl: hit.artworkUrl,
              durationMs: hit.durationMs,
              releaseYear: null,
              language: null,
              permaUrl: null,
            }),
          ),
        )
        .catch(() => [])
        .then((items) => {
          // A late answer to an older query must not replace the newer one's.
          if (ticket !== latest.current) return;
          setResults(items);
          setSearching(false);
        });
    }, 500);
    return () => clearTimeout(timer);
  }, [trimmed]);

  const list = trimmed === "" ? suggestions : (results ?? []);
  const add = async (item: CatalogItem) => {
    setAdding((current) => new Set(current).add(item.providerTrackId));
    await onAdd(item);
    setAdding((current) => {
      const next = new Set(current);
      next.delete(item.providerTrackId);
      return next;
    });
  };

  return (
    <section aria-label="Suggestions" className="mt-8 flex flex-col gap-3">
      <h2 className="text-xl font-bold">Let&apos;s find something for your playlist</h2>
      <input type="search" aria-label="Search for songs" placeholder="Search for songs" value={query} onChange={(event) => setQuery(event.target.value)} className={cn(inputClassName(), "max-w-sm")} />
      {searching ? (
        <p role="status" className="text-sm text-textMuted">
          Searching...
        </p>
      ) : trimmed !== "" && list.length === 0 ? (
        <p className="text-sm text-textMuted">No results found for &quot;{query}&quot;</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {list.map((item) => {
            const added = existing.has(item.providerTrackId);
            const busy = adding.has(item.providerTrackId);
            return (
              <li key={item.providerTrackId} className="flex items-center gap-3 rounded-lg p-2 hover:bg-white/5">
                {item.artworkUrl ? <img src={item.artworkUrl} alt="" className="size-10 rounded object-cover" /> : <span aria-hidden className="size-10 rounded bg-white/8" />}
                <span className="min-w-0 flex-1">
                  <span className="block truncate font-semibold">{item.title}</span>
                  <span className="block truncate text-sm text-textMuted">{item.subtitle}</span>
                </span>
                <button
                  type="button"
                  disabled={added || busy}
                  aria-label={`${added ? "Added" : busy ? "Adding..." : "Add"} ${item.title}`}
                  onClick={() => void add(item)}
                  className="focus-ring rounded-full border border-white/30 px-4 py-1.5 text-sm font-semibold hover:border-white disabled:opacity-50"
                >
                  {added ? "Added" : busy ? "Adding..." : "Add"}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

function PlaylistTrackSection({ playlistId, detail, response }: { playlistId: string; detail: Detail; response: BlendPlaylistDetail }) {
  const [rows, setRows] = useState<Rows>(() => rowsOf(detail));
  const navigate = useAppNavigate();
  useEffect(() => setRows(rowsOf(detail)), [detail]);
  const [sort, setSort] = useStoredSort(`playlist-sort:${playlistId}`, "custom");
  const order = useSortedTrackOrder(rows.tracks, rows.addedMs, sort);
  const pick = <T,>(list: readonly T[]) => order.map((index) => list[index]!);
  const canEdit = response.access.canEdit;
  const existing = useMemo(() => new Set(rows.tracks.map((track) => bareTrackId(track.id))), [rows.tracks]);

  const dropAt = (index: number) =>
    setRows((current) => ({
      tracks: current.tracks.filter((_, at) => at !== index),
      labels: current.labels.filter((_, at) => at !== index),
      ids: current.ids.filter((_, at) => at !== index),
      addedMs: current.addedMs.filter((_, at) => at !== index),
    }));

  const remove = async (playlistTrackId: string) => {
    const index = rows.ids.indexOf(playlistTrackId);
    if (index >= 0) dropAt(index);
    await removeTrackFromPlaylistAction({ playlistId, playlistTrackId }).catch(() => null);
    navigate.refresh();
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
    }).catch(() => ({ ok: false as const, reason: "internal_error" }));
    if (result.ok) {
      await reloadLibrary();
      return;
    }
    // The song did not join: take its row back out and say so.
    setRows((current) => {
      const index = current.ids.indexOf(tempId);
      if (index < 0) return current;
      return {
        tracks: current.tracks.filter((_, at) => at !== index),
        labels: current.labels.filter((_, at) => at !== index),
        ids: current.ids.filter((_, at) => at !== index),
        addedMs: current.addedMs.filter((_, at) => at !== index),
      };
    });
    useUIStore.getState().showError(`Couldn't add ${item.title}. Try again.`);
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
        contextLabel={detail.name}
        contextId={playlistId}
        tracks={pick(rows.tracks)}
        addedAtLabels={pick(rows.labels)}
        playlistTrackIds={pick(rows.ids)}
        onRemoveTrack={canEdit ? (id) => void remove(id) : undefined}
        emptyTitle="This playlist is empty"
        emptyDescription="Find songs for it below."
      />
      {canEdit && <PlaylistSuggestions suggestions={response.suggestions ?? []} existing={existing} onAdd={add} />}
    </div>
  );
}

type OpenDialog = "none" | "edit" | "delete" | "folder" | "details" | "insights";

function PlaylistView({ playlistId, response, detail }: { playlistId: string; response: BlendPlaylistDetail; detail: Detail }) {
  const blend = response.blend ?? null;
  const owner = blend === null && response.access.canManageVisibility;
  const tracks = useMemo(() => detail.entries.map((entry) => toTrackView(entry.track)), [detail]);
  const entry = useLibraryStore((state) => state.playlists.find((playlist) => playlist.id === playlistId) ?? null);
  const folders = useLibraryStore((state) => state.folders);
  const [dialog, setDialog] = useState<OpenDialog>("none");
  const [header, setHeader] = useState({ name: detail.name, description: detail.description });
  useEffect(() => setHeader({ name: detail.name, description: detail.description }), [detail.name, detail.description]);
  const menu = useContextMenu();
  const navigate = useAppNavigate();

  usePlaylistChanged((change: PlaylistChange, myUserId: string | null) => {
    if (change.playlistId !== playlistId) return;
    navigate.refresh();
    if (change.actorId !== null && change.actorId !== myUserId) {
      useUIStore.getState().showToast(describePlaylistActivity(change), "success");
    }
  });

  // One details save at a time: a later one could otherwise be overtaken by an earlier one's
  // answer, and a failed earlier one would put back a name older than the later save's.
  const [savingDetails, setSavingDetails] = useState(false);
  const savingDetailsRef = useRef(false);
  const saveDetails = async (name: string, description: string | null) => {
    if (savingDetailsRef.current) return;
    savingDetailsRef.current = true;
    setSavingDetails(true);
    const before = header;
    setHeader({ name, description });
    setDialog("none");
    const result = await renamePlaylistAction({ playlistId, name, description }).catch(() => ({ ok: false }));
    savingDetailsRef.current = false;
    setSavingDetails(false);
    if (result.ok) {
      await reloadLibrary();
      return;
    }
    // The shown name and description go back to what the service still holds.
    setHeader(before);
    window.alert("Failed to save changes. Please try again.");
  };

  const folder = folderOf(playlistId, folders);
  const items = (): ContextMenuItem[] => {
    const list: ContextMenuItem[] = [
      { id: "radio", label: "Go to playlist radio", onSelect: () => void trackRowServices().startRadio("playlist", playlistId) },
      { id: "dna", label: "Playlist DNA", onSelect: () => navigate.push(`${playlistPath(playlistId)}/dna`) },
      { id: "add_to_queue", label: "Add to queue", onSelect: () => tracks.length > 0 && usePlayerStore.getState().enqueueTracks(tracks, "user") },
    ];
    if (isPlaylistUuid(playlistId)) list.push({ id: "insights", label: "Health, versions & activity", onSelect: () => setDialog("insights") });
    if (owner && entry) {
      list.push(
        { id: "edit", label: "Edit details", onSelect: () => setDialog("edit") },
        { id: "delete", label: "Delete", destructive: true, onSelect: () => setDialog("delete") },
        { id: "toggle-visibility", label: entry.visibility === "public" ? "Make private" : "Make public", onSelect: () => void togglePlaylistVisibility(entry) },
      );
    }
    if (entry) {
      list.push({ id: "exclude-taste", label: entry.excludeFromTaste ? "Include in taste profile" : "Exclude from taste profile", onSelect: () => void toggleTasteExclusion(entry) });
    }
    list.push({
      id: "save-copy",
      label: "Save a copy",
      onSelect: () =>
        void copyPlaylistAction({ playlistId }).then(async (result) => {
          if (!result.ok) return useUIStore.getState().showError("Couldn't save a copy. Try again.");
          await reloadLibrary();
          useUIStore.getState().showToast("Saved a copy to your library", "success");
        }),
    });
    if (entry) list.push({ id: "pin", label: entry.isPinned ? "Unpin playlist" : "Pin playlist", onSelect: () => void togglePlaylistPin(entry) });
    if (folder) list.push({ id: "remove-folder", label: "Remove from folder", onSelect: () => void removePlaylistFromFolder(playlistId, folder) });
    if (entry) {
      list.push({
        id: "move-folder",
        label: "Move to folder",
        subItems: [
          ...folders.map((target) => ({ id: `folder-${target.id}`, label: target.name, onSelect: () => void movePlaylistToFolder(playlistId, target) })),
          { id: "new-folder", label: "+ Create folder", onSelect: () => setDialog("folder") },
        ],
      });
    }
    list.push({ id: "sep", label: "", separator: true }, { id: "copy", label: "Copy link to playlist", onSelect: () => void copyLink(playlistPath(playlistId)) });
    return list;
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
        <PlayEntityButton kind="playlist" entityId={playlistId} entityName={detail.name} preloadedTracks={tracks} />
        <ShuffleEntityButton kind="playlist" entityId={playlistId} entityName={detail.name} preloadedTracks={tracks} />
        <DownloadCollectionButton collectionKey={`playlist:${playlistId}`} kind="playlist" title={detail.name} artworkUrl={tracks[0]?.artworkUrl ?? null} tracks={tracks} />
        {response.access.canSave && <SavePlaylistButton playlistId={playlistId} name={detail.name} initiallySaved={response.isSaved} />}
        <button
          type="button"
          aria-label={`More options for ${detail.name}`}
          onClick={(event: MouseEvent) => menu.open(event, items())}
          className="focus-ring grid size-10 place-items-center rounded-full text-textMuted hover:text-textBase"
        >
          <Ellipsis aria-hidden size={24} />
        </button>
      </div>
      {blend ? (
        <EntityTrackList
          variant="blend"
          contextLabel={detail.name}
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
      {owner && <PlaylistDetailsDialog open={dialog === "details"} name={header.name} description={header.description} saving={savingDetails} onClose={() => setDialog("none")} onSave={(name, description) => void saveDetails(name, description)} />}
      {entry && dialog === "edit" && (
        <EditPlaylistDialog isOpen onClose={() => setDialog("none")} playlistId={playlistId} initialName={entry.name} initialDescription={entry.description ?? null} artworkUrl={entry.artworkUrl ?? null} first4Artworks={entry.first4Artworks} />
      )}
      {entry && dialog === "delete" && <DeletePlaylistDialog isOpen onClose={() => setDialog("none")} playlistId={playlistId} playlistName={entry.name} />}
      <CreateFolderDialog isOpen={dialog === "folder"} onClose={() => setDialog("none")} />
      {isPlaylistUuid(playlistId) && <PlaylistInsightsDialog playlistId={playlistId} open={dialog === "insights"} onClose={() => setDialog("none")} onChanged={() => navigate.refresh()} />}
    </div>
  );
}

export function PlaylistScreen() {
  const id = useParams().id ?? "";
  const query = usePlaylistQuery(id);
  const detail = query.data?.detail ?? null;
  return (
    <QueryView isLoading={query.isLoading} error={query.error} onRetry={() => void query.refetch()}>
      {query.data && detail && <PlaylistView key={id} playlistId={id} response={query.data} detail={detail} />}
    </QueryView>
  );
}
