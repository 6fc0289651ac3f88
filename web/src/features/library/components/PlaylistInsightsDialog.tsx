import { Loader2 } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import type { PlaylistActivityPage, PlaylistSnapshotsResponse } from "@/api/contracts";
import { cn, Modal } from "@/design";
import { inputClassName } from "@/design/FormMessage";
import { useUIStore } from "@/features/notify";
import { usePlaylistVersions, useRestorePlaylistVersion, useSavePlaylistVersion } from "../api/playlistVersions";
import { playlistActivityAction } from "../intelligence/libraryIntelligence";
import { usePlaylistChanged } from "../playlistChanges";
import { InsightsNotice as Notice, InsightsSpinner as Spinner } from "./InsightsStatus";
import { PlaylistHealthPanel } from "./PlaylistHealthPanel";

// A playlist's health check with clean-up, its saved versions and its activity log.

export const snapshotReasonLabels: Record<string, string> = {
  manual: "Saved by hand",
  auto: "Saved before an edit",
  before_restore: "Saved before a restore",
  before_fix: "Saved before a clean-up",
};
export const activityOperationLabels: Record<string, string> = {
  created: "created the playlist",
  renamed: "renamed it",
  description_changed: "changed the description",
  artwork_changed: "changed the cover",
  visibility_changed: "changed who can see it",
  tracks_added: "added",
  tracks_removed: "removed",
  tracks_reordered: "moved songs",
  collaborator_added: "added a collaborator",
  collaborator_removed: "removed a collaborator",
  collaborator_role_changed: "changed a role",
  restored: "restored a",
};

const steps: [number, Intl.RelativeTimeFormatUnit][] = [
  [60, "second"],
  [60, "minute"],
  [24, "hour"],
  [7, "day"],
  [4.35, "week"],
  [12, "month"],
  [Number.POSITIVE_INFINITY, "year"],
];

export function relativeTimeLabel(time: string, now = Date.now()): string {
  const at = Date.parse(time);
  if (!Number.isFinite(at)) return new Date(time).toLocaleDateString();
  let value = -Math.round((now - at) / 1000);
  const format = new Intl.RelativeTimeFormat(undefined, { numeric: "auto" });
  for (const [limit, unit] of steps) {
    if (Math.abs(value) < limit) return format.format(Math.round(value), unit);
    value /= limit;
  }
  return format.format(Math.round(value), "year");
}

const minutesText = (ms: number) => {
  const minutes = Math.round(ms / 60_000);
  return minutes >= 60 ? `${Math.floor(minutes / 60)} hr ${minutes % 60} min` : `${minutes} min`;
};

const RunningSpinner = () => <Loader2 aria-hidden data-running size={14} className="animate-spin motion-reduce:animate-none" />;

function VersionsPanel({ playlistId, onChanged }: { playlistId: string; onChanged: () => void }) {
  const read = usePlaylistVersions(playlistId);
  const saveVersion = useSavePlaylistVersion(playlistId);
  const restoreVersion = useRestorePlaylistVersion(playlistId);
  const list: PlaylistSnapshotsResponse | null | "loading" = read.isPending ? "loading" : (read.data ?? null);
  const [name, setName] = useState("");
  const running = saveVersion.isPending || restoreVersion.isPending;
  const restoring = restoreVersion.isPending ? restoreVersion.variables : null;
  if (list === "loading") return <Spinner text="Loading versions…" />;
  if (list === null) return <Notice title="Versions are for editors" text="Only people who can edit this playlist see its saved versions." />;

  const ui = useUIStore.getState();
  const save = async (event: FormEvent) => {
    event.preventDefault();
    const answer = await saveVersion.mutateAsync(name.trim() === "" ? null : name.trim());
    if (!answer) return ui.showError("Could not save a version");
    setName("");
    ui.showToast("Version saved", "success");
  };
  const restore = async (snapshotId: string) => {
    const answer = await restoreVersion.mutateAsync(snapshotId);
    if (!answer) return ui.showError("Could not restore that version");
    ui.showToast(`Restored ${answer.trackCount} tracks. The previous list was saved.`, "success");
    onChanged();
  };

  return (
    <div className="flex flex-col gap-3">
      <form onSubmit={(event) => void save(event)} className="flex gap-2">
        <input aria-label="Version name" className={inputClassName()} placeholder="Name this version (optional)" value={name} onChange={(event) => setName(event.target.value.slice(0, 60))} />
        <button type="submit" disabled={running} aria-busy={saveVersion.isPending} className="focus-ring flex items-center gap-2 rounded-full bg-brand px-4 py-2 text-sm font-bold text-black disabled:opacity-60">
          {saveVersion.isPending && <RunningSpinner />}
          Save
        </button>
      </form>
      {list.snapshots.length === 0 ? (
        <Notice title="No versions yet" text="Tarvello saves one automatically before you remove or move songs." />
      ) : (
        <ul className="flex max-h-[22rem] flex-col gap-1 overflow-y-auto">
          {list.snapshots.map((snapshot) => (
            <li key={snapshot.id} className="flex items-center gap-3 rounded-lg bg-white/4 p-3 text-sm">
              <span className="min-w-0 flex-1">
                <span className="block font-semibold">{snapshot.label ?? snapshotReasonLabels[snapshot.reason] ?? snapshot.reason}</span>
                <span className="block text-textMuted">
                  {relativeTimeLabel(snapshot.createdAt)} · {snapshot.trackCount} tracks · {minutesText(snapshot.totalDurationMs)}
                  {snapshot.createdByName !== null && ` · ${snapshot.createdByName}`}
                </span>
                {(snapshot.addedSince > 0 || snapshot.removedSince > 0) && (
                  <span className="block text-textMuted">
                    Since then: {snapshot.addedSince > 0 && `+${snapshot.addedSince}`}
                    {snapshot.addedSince > 0 && snapshot.removedSince > 0 && " / "}
                    {snapshot.removedSince > 0 && `\u2212${snapshot.removedSince}`}
                  </span>
                )}
              </span>
              <button
                type="button"
                disabled={running}
                aria-busy={restoring === snapshot.id}
                onClick={() => void restore(snapshot.id)}
                className="focus-ring flex items-center gap-2 rounded-full border border-white/30 px-3 py-1.5 font-semibold disabled:opacity-60"
              >
                {restoring === snapshot.id && <RunningSpinner />}
                Restore
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function ActivityPanel({ playlistId }: { playlistId: string }) {
  const [page, setPage] = useState<PlaylistActivityPage | null | "loading">("loading");
  const [loadingMore, setLoadingMore] = useState(false);
  // The first page last read: each read replaces the list.
  const firstPage = useRef<PlaylistActivityPage | null>(null);
  const loadFirst = useCallback(
    () =>
      playlistActivityAction(playlistId, null).then(
        (answer) => {
          firstPage.current = answer;
          setPage(answer);
        },
        () => setPage((current) => (current === "loading" ? null : current)),
      ),
    [playlistId],
  );
  useEffect(() => void loadFirst(), [loadFirst]);
  usePlaylistChanged((change) => change.playlistId === playlistId && void loadFirst());
  if (page === "loading") return <Spinner text="Loading activity…" />;
  if (page === null) return <Notice title="Activity unavailable" text="Try again in a moment." />;
  if (page.entries.length === 0) return <Notice title="No changes yet" text="Additions, removals and restores show up here." />;

  const more = async () => {
    if (!page.nextCursor) return;
    setLoadingMore(true);
    let cursor: string | null = page.nextCursor;
    let next: PlaylistActivityPage | null = null;
    while (cursor !== null) {
      const base = firstPage.current;
      next = await playlistActivityAction(playlistId, cursor).catch(() => null);
      if (firstPage.current === base) break;
      // The first page was read again while this one loaded (a live change) and replaced the
      // list. The service's cursor is an offset: one taken before the change points one entry
      // further than the list now ends, so the entry the change pushed off the first page would
      // be in neither. The older page is asked for again from where the new first page ends.
      cursor = firstPage.current?.nextCursor ?? null;
      next = null;
    }
    setLoadingMore(false);
    if (!next) return;
    // The older entries go under what is shown now, each once.
    setPage((current) => {
      if (current === "loading" || current === null) return current;
      const shown = new Set(current.entries.map((entry) => entry.id));
      return { entries: [...current.entries, ...next.entries.filter((entry) => !shown.has(entry.id))], nextCursor: next.nextCursor };
    });
  };

  return (
    <div className="flex flex-col gap-2">
      <ul className="flex max-h-[24rem] flex-col gap-1 overflow-y-auto">
        {page.entries.map((entry) => {
          const actor = entry.actorName ?? "Someone";
          const verb = activityOperationLabels[entry.operation] ?? entry.operation.replaceAll("_", " ");
          const object = entry.trackTitle ?? entry.detail ?? (entry.operation.startsWith("tracks_") ? "a song" : null);
          return (
            <li key={entry.id} className="flex gap-3 rounded-lg p-2 text-sm">
              {entry.actorAvatarUrl ? (
                <img src={entry.actorAvatarUrl} alt="" className="size-8 rounded-full object-cover" />
              ) : (
                <span aria-hidden className="grid size-8 place-items-center rounded-full bg-white/10 font-bold">
                  {actor.charAt(0).toUpperCase()}
                </span>
              )}
              <span className="min-w-0">
                <span className="block">
                  <b>{actor}</b> {verb}
                  {object && (
                    <>
                      {" "}
                      <b>{object}</b>
                    </>
                  )}
                  {entry.trackArtistNames && ` · ${entry.trackArtistNames}`}
                </span>
                <span className="block text-textMuted">
                  {relativeTimeLabel(entry.createdAt)} · {entry.trackCountAfter} tracks after
                </span>
              </span>
            </li>
          );
        })}
      </ul>
      {page.nextCursor && (
        <button type="button" disabled={loadingMore} onClick={() => void more()} className="focus-ring w-full rounded-full border border-white/20 py-2 text-sm font-semibold disabled:opacity-60">
          {loadingMore ? "Loading…" : "Show older"}
        </button>
      )}
    </div>
  );
}

const tabs = ["Health", "Versions", "Activity"] as const;
type Tab = (typeof tabs)[number];

export function PlaylistInsightsDialog({ playlistId, open, onClose, onChanged }: { playlistId: string; open: boolean; onClose: () => void; onChanged: () => void }) {
  const [tab, setTab] = useState<Tab>("Health");
  const buttons = useRef<Partial<Record<Tab, HTMLButtonElement | null>>>({});
  const [highlight, setHighlight] = useState<{ left: number; width: number } | null>(null);
  // The highlight sits under the selected tab and slides to the next one (at once with reduced motion).
  useLayoutEffect(() => {
    const button = open ? buttons.current[tab] : null;
    if (button) setHighlight({ left: button.offsetLeft, width: button.offsetWidth });
  }, [open, tab]);
  const panels: Record<Tab, ReactNode> = {
    Health: <PlaylistHealthPanel playlistId={playlistId} onChanged={onChanged} />,
    Versions: <VersionsPanel playlistId={playlistId} onChanged={onChanged} />,
    Activity: <ActivityPanel playlistId={playlistId} />,
  };
  return (
    <Modal isOpen={open} onClose={onClose} title="Playlist insights" className="max-w-[40rem]">
      <div className="relative mb-4 flex gap-2">
        {highlight && (
          <span
            aria-hidden
            data-tab-highlight
            className="absolute top-0 left-0 h-full rounded-full bg-textBase transition-[transform,width] duration-400 ease-out motion-reduce:transition-none"
            style={{ width: highlight.width, transform: `translateX(${highlight.left}px)` }}
          />
        )}
        {tabs.map((name) => (
          <button
            key={name}
            ref={(element) => {
              buttons.current[name] = element;
            }}
            type="button"
            aria-pressed={tab === name}
            onClick={() => setTab(name)}
            className={cn(
              "focus-ring relative rounded-full px-4 py-1.5 text-sm font-semibold transition-colors duration-400 motion-reduce:transition-none",
              tab === name ? cn("text-black", !highlight && "bg-textBase") : "bg-white/8 hover:bg-white/14",
            )}
          >
            {name}
          </button>
        ))}
      </div>
      {open && panels[tab]}
    </Modal>
  );
}
