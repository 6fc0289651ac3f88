import { useId, useMemo, useState, type ReactNode } from "react";
import { resolveArtworkUrl } from "@/api";
import { AppLink, DownloadProgressRing } from "@/design";
import { EntityTrackList } from "@/features/songs";
import type { BlockReason } from "../downloadManager";
import { useDownloadState } from "../hooks/useDownloadState";
import { useFreeBytes } from "../hooks/useFreeBytes";
import {
  downloadCounts,
  formatBytes,
  isDownloaded,
  totalDownloadedBytes,
  type OfflineCollection,
  type OfflineSettings,
  type OfflineTrackEntry,
} from "../offlineIndex";
import { getDownloadManager } from "../offlineStore";

export const maxListedRows = 100;
/** The progress ring assumes a song of this size: the manager keeps only the bytes received. */
export const nominalSongBytes = 8_000_000;

const blockedWarnings: Record<BlockReason, string> = {
  offline: "Waiting for a connection to carry on downloading.",
  wifi: "Waiting for Wi-Fi.",
  storage_full: "This computer is nearly full. Free up space or remove downloads.",
};

export const nothingDownloadedText =
  "Nothing downloaded yet. Use the download button on an album, a playlist or Liked Songs, or choose Download in a song's menu.";
export const removeAllQuestion = "Remove every downloaded song from this computer?";

const focusRing = "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand";

type Row = [id: string, entry: OfflineTrackEntry];

const newestFirst = (a: { addedAt: number }, b: { addedAt: number }) => b.addedAt - a.addedAt;

export function collectionPath({ kind, key }: Pick<OfflineCollection, "kind" | "key">): string {
  return kind === "liked" ? "/liked" : `/${kind}/${key.slice(key.indexOf(":") + 1)}`;
}

/** Downloaded share of downloaded + free, in percent; at least 2 when above 0. */
export function storageBarPercent(downloaded: number, free: number | null): number {
  if (free === null || downloaded + free <= 0) return 0;
  const share = (downloaded / (downloaded + free)) * 100;
  return share > 0 ? Math.max(2, share) : 0;
}

export function DownloadsScreen() {
  const started = useDownloadState((state) => state.started);
  const index = useDownloadState((state) => state.index);
  const blocked = useDownloadState((state) => state.blocked);

  const counts = useMemo(() => downloadCounts(index), [index]);
  const total = useMemo(() => totalDownloadedBytes(index), [index]);
  // Asked again when the done songs change and when the user checks the space again.
  const [spaceChecks, setSpaceChecks] = useState(0);
  const free = useFreeBytes(`${counts.done}:${spaceChecks}`);
  const lists = useMemo(() => {
    const rows: Row[] = Object.entries(index.tracks).sort(([, a], [, b]) => newestFirst(a, b));
    return {
      downloading: rows.filter(([, entry]) => entry.state === "downloading" || entry.state === "queued"),
      failed: rows.filter(([, entry]) => entry.state === "failed"),
      done: rows.filter(([, entry]) => entry.state === "done"),
      collections: Object.values(index.collections).sort(newestFirst),
    };
  }, [index]);
  const doneTracks = useMemo(() => lists.done.map(([, entry]) => entry.track), [lists]);

  if (!started) {
    return (
      <section aria-labelledby="downloads-heading" aria-busy="true" className="mx-auto flex max-w-4xl flex-col gap-6 p-6">
        <h1 id="downloads-heading" className="text-3xl font-bold">
          Downloads
        </h1>
        <p role="status" className="text-textMuted">
          Loading your downloads…
        </p>
        <div aria-hidden="true" className="h-32 animate-pulse rounded-xl bg-white/5 motion-reduce:animate-none" />
      </section>
    );
  }

  const manager = getDownloadManager();
  const isEmpty = Object.keys(index.tracks).length === 0;
  const barPercent = storageBarPercent(total, free);

  const removeEverything = () => {
    if (window.confirm(removeAllQuestion)) void manager.removeAll();
  };

  return (
    <section aria-labelledby="downloads-heading" className="mx-auto flex max-w-4xl flex-col gap-8 p-6">
      <header className="flex flex-col gap-2">
        <span className="w-fit rounded-full bg-white/10 px-3 py-1 text-xs font-semibold uppercase tracking-wide text-textMuted">
          On this computer
        </span>
        <h1 id="downloads-heading" className="text-3xl font-bold">
          Downloads
        </h1>
      </header>

      <div className="flex flex-col gap-3 rounded-xl bg-white/5 p-5">
        <p className="text-4xl font-bold" data-testid="downloads-total">
          {formatBytes(total)}
        </p>
        <p className="text-sm text-textMuted" data-testid="downloads-count">
          {counts.done} {counts.done === 1 ? "song" : "songs"}
          {free !== null && ` • ${formatBytes(free)} free`}
        </p>
        <div
          role="progressbar"
          aria-label="Space used by downloads"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(barPercent)}
          className="h-2 overflow-hidden rounded-full bg-white/10"
        >
          <div className="h-full rounded-full bg-brand" style={{ width: `${barPercent}%` }} />
        </div>
        {blocked && (
          <div className="flex flex-wrap items-center gap-x-4 gap-y-2">
            <p role="status" className="text-sm text-amber-300">
              {blockedWarnings[blocked]}
            </p>
            {blocked === "storage_full" && (
              <button
                type="button"
                onClick={() => {
                  setSpaceChecks((n) => n + 1);
                  void manager.recheckSpace();
                }}
                className={`rounded-full border border-white/30 px-4 py-1.5 text-sm font-semibold hover:border-white ${focusRing}`}
              >
                Try again
              </button>
            )}
          </div>
        )}
      </div>

      <SettingsSwitches settings={index.settings} />

      {lists.downloading.length > 0 && (
        <EntryList title={`Downloading • ${lists.downloading.length}`} rows={lists.downloading} />
      )}

      {lists.failed.length > 0 && (
        <EntryList
          title={`Failed • ${lists.failed.length}`}
          rows={lists.failed}
          action={
            <button
              type="button"
              onClick={() => manager.retryFailed()}
              className={`rounded-full border border-white/30 px-4 py-1.5 text-sm font-semibold hover:border-white ${focusRing}`}
            >
              Retry all
            </button>
          }
        />
      )}

      {lists.collections.length > 0 && (
        <section aria-labelledby="downloads-collections" className="flex flex-col gap-3">
          <h2 id="downloads-collections" className="text-xl font-bold">
            Albums and playlists
          </h2>
          <ul className="flex flex-col gap-1">
            {lists.collections.map((collection) => (
              <CollectionRow key={collection.key} collection={collection} />
            ))}
          </ul>
        </section>
      )}

      {lists.done.length > 0 && (
        <section aria-labelledby="downloads-songs" className="flex flex-col gap-3">
          <h2 id="downloads-songs" className="text-xl font-bold">
            Downloaded songs • {lists.done.length}
          </h2>
          <EntityTrackList tracks={doneTracks} contextLabel="Downloads" variant="track" />
        </section>
      )}

      {isEmpty ? (
        <p className="rounded-xl bg-white/5 p-6 text-center text-textMuted">{nothingDownloadedText}</p>
      ) : (
        <div>
          <button
            type="button"
            onClick={removeEverything}
            className={`rounded-full border border-red-400/60 px-5 py-2 text-sm font-semibold text-red-300 hover:border-red-300 ${focusRing}`}
          >
            Remove all downloads
          </button>
        </div>
      )}
    </section>
  );
}

const switches: { key: "offlineMode" | "backupEnabled"; label: string; hint: (settings: OfflineSettings) => string }[] = [
  {
    key: "offlineMode",
    label: "Offline Mode",
    hint: () => "Play only downloaded songs, even with a connection. Others are dimmed.",
  },
  {
    key: "backupEnabled",
    label: "Offline Backup",
    hint: ({ backupLimit }) =>
      `Also keep the ${backupLimit} songs you played last and queued next, so a dropped connection never stops the music.`,
  },
];

function SettingsSwitches({ settings }: { settings: OfflineSettings }) {
  return (
    <div className="flex flex-col divide-y divide-white/10 rounded-xl bg-white/5">
      {switches.map((item) => (
        <SettingSwitch
          key={item.key}
          label={item.label}
          hint={item.hint(settings)}
          checked={settings[item.key]}
          onChange={(value) => getDownloadManager().updateSettings({ [item.key]: value })}
        />
      ))}
    </div>
  );
}

function SettingSwitch({ label, hint, checked, onChange }: { label: string; hint: string; checked: boolean; onChange(value: boolean): void }) {
  const id = useId();
  return (
    <div className="flex items-center justify-between gap-6 p-4">
      <div className="flex flex-col gap-1">
        <span id={`${id}-label`} className="font-semibold">
          {label}
        </span>
        <span id={`${id}-hint`} className="text-sm text-textMuted">
          {hint}
        </span>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-hint`}
        onClick={() => onChange(!checked)}
        className={`relative h-6 w-11 shrink-0 rounded-full transition-colors motion-reduce:transition-none ${checked ? "bg-brand" : "bg-white/25"} ${focusRing}`}
      >
        <span
          aria-hidden="true"
          className={`absolute top-0.5 left-0.5 size-5 rounded-full bg-white transition-transform motion-reduce:transition-none ${checked ? "translate-x-5" : ""}`}
        />
      </button>
    </div>
  );
}

function EntryList({ title, rows, action }: { title: string; rows: Row[]; action?: ReactNode }) {
  const headingId = useId();
  return (
    <section aria-labelledby={headingId} className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-4">
        <h2 id={headingId} className="text-xl font-bold">
          {title}
        </h2>
        {action}
      </div>
      <ul className="flex flex-col gap-1">
        {rows.slice(0, maxListedRows).map(([id, entry]) => (
          <EntryRow key={id} id={id} entry={entry} />
        ))}
      </ul>
    </section>
  );
}

function Artwork({ url, className = "" }: { url: string | null; className?: string }) {
  const src = url ? resolveArtworkUrl(url) : null;
  return src ? (
    <img src={src} alt="" loading="lazy" className={`size-10 shrink-0 rounded object-cover ${className}`} />
  ) : (
    <div aria-hidden="true" className={`size-10 shrink-0 rounded bg-white/10 ${className}`} />
  );
}

function EntryRow({ id, entry }: { id: string; entry: OfflineTrackEntry }) {
  const received = useDownloadState((state) => state.progress.get(id));
  const { track, state } = entry;
  let status: ReactNode;
  if (state === "failed") status = <span className="text-red-300">{entry.error || "Could not be downloaded."}</span>;
  else if (state === "downloading") status = received === undefined ? "Starting…" : `${formatBytes(received)} downloaded`;
  else status = "Waiting";

  return (
    <li className="group flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-white/5 focus-within:bg-white/5">
      <Artwork url={track.artworkUrl} />
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="truncate font-medium">{track.title}</span>
        <span className="truncate text-sm text-textMuted">{status}</span>
      </div>
      {state === "downloading" && (
        <DownloadProgressRing size={24} fraction={Math.min(0.95, (received ?? 0) / nominalSongBytes)} className="text-textMuted" />
      )}
      <button
        type="button"
        onClick={() => void getDownloadManager().removeTracks([id])}
        aria-label={`Remove ${track.title}`}
        className={`rounded-full px-3 py-1 text-sm text-textMuted opacity-0 hover:text-textBase group-hover:opacity-100 focus-visible:opacity-100 ${focusRing}`}
      >
        Remove
      </button>
    </li>
  );
}

function CollectionRow({ collection }: { collection: OfflineCollection }) {
  const doneCount = useDownloadState((state) => collection.trackIds.filter((id) => isDownloaded(state.index, id)).length);
  return (
    <li className="flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-white/5 focus-within:bg-white/5">
      <AppLink
        href={collectionPath(collection)}
        aria-label={`Open ${collection.title}`}
        className={`flex min-w-0 flex-1 items-center gap-3 rounded ${focusRing}`}
      >
        {collection.artworkUrl ? (
          <Artwork url={collection.artworkUrl} className="size-12" />
        ) : (
          <div
            aria-hidden="true"
            className="flex size-12 shrink-0 items-center justify-center rounded bg-gradient-to-br from-violet-700 to-indigo-300 text-lg"
          >
            ♥
          </div>
        )}
        <span className="flex min-w-0 flex-col">
          <span className="truncate font-medium">{collection.title}</span>
          <span className="text-sm text-textMuted">
            {doneCount} of {collection.trackIds.length} downloaded
          </span>
        </span>
      </AppLink>
      <button
        type="button"
        onClick={() => void getDownloadManager().removeCollection(collection.key)}
        aria-label={`Remove ${collection.title}`}
        className={`rounded-full px-3 py-1 text-sm text-textMuted hover:text-textBase ${focusRing}`}
      >
        Remove
      </button>
    </li>
  );
}
