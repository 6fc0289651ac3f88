import { Loader2, Music } from "lucide-react";
import { useId, useState, type FormEvent } from "react";
import { resolveArtworkUrl } from "@/api";
import type { ImportJob, SpotifyPlaylist } from "@/api/contracts";
import { AppLink, cn } from "@/design";
import { playlistPath } from "@/features/songs";
import { inputClassName } from "@/design/FormMessage";
import { importHeadlines, importHistoryLabels, importJobErrorMessage, importJobProgress, isFinalImport, lookUp } from "./importActions";

const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** A job's creation day in UTC ("Mar 4, 2026"); empty when the date does not parse. */
export function importDate(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  return `${months[date.getUTCMonth()]} ${date.getUTCDate()}, ${date.getUTCFullYear()}`;
}


const pillButton =
  "inline-flex items-center justify-center gap-2 rounded-full px-4 py-2 text-sm font-semibold outline-none focus-visible:ring-2 focus-visible:ring-brandBright disabled:cursor-not-allowed disabled:opacity-50";

export function ImportJobCard({ job, onDismiss }: { job: ImportJob; onDismiss: () => void }) {
  const final = isFinalImport(job);
  const progress = importJobProgress(job);
  const headline = lookUp(importHeadlines, job.status);
  const error = importJobErrorMessage(job.errorCode);
  return (
    <section aria-label={`Import of ${job.spotifyPlaylistName}`} className="flex flex-col gap-3 rounded-[16px] bg-white/4 p-5 ring-1 ring-white/8">
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          {headline && <p className={cn("text-xs font-semibold tracking-wide uppercase", job.status === "failed" ? "text-negative" : "text-brandBright")}>{headline}</p>}
          <h3 className="truncate text-lg font-bold">{job.spotifyPlaylistName}</h3>
        </div>
        {final && (
          <div className="flex shrink-0 gap-2">
            {job.targetPlaylistId && (
              <AppLink href={playlistPath(job.targetPlaylistId)} className={cn(pillButton, "bg-textBase text-black")}>
                Open playlist
              </AppLink>
            )}
            <button type="button" onClick={onDismiss} className={cn(pillButton, "ring-1 ring-white/15")}>
              Dismiss
            </button>
          </div>
        )}
      </div>
      <div className="flex items-center gap-3 text-sm">
        <div role="progressbar" aria-label="Import progress" aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress} className="h-2 flex-1 overflow-hidden rounded-full bg-white/10">
          <div className="h-full rounded-full bg-brandBright transition-[width] duration-500 motion-reduce:transition-none" style={{ width: `${progress}%` }} />
        </div>
        <span className="w-12 text-right tabular-nums">{progress}%</span>
      </div>
      <p className="text-sm text-textMuted">
        {job.processedTracks} / {job.totalTracks} tracks processed
      </p>
      <dl className="grid grid-cols-3 gap-2 text-center text-sm">
        {[
          ["Matched", job.matchedTracks],
          ["Unavailable", job.unmatchedTracks],
          ["Failed", job.failedTracks],
        ].map(([label, value]) => (
          <div key={label} className="rounded-[10px] bg-white/4 py-2">
            <dt className="text-xs text-textMuted">{label}</dt>
            <dd className="font-bold tabular-nums">{value}</dd>
          </div>
        ))}
      </dl>
      {error && <p className="text-sm text-negative">{error}</p>}
      {!final && <p className="text-xs text-textMuted">You can leave this page — the import continues in the background.</p>}
    </section>
  );
}

export function ImportHistory({ jobs }: { jobs: readonly ImportJob[] }) {
  if (jobs.length === 0) return null;
  return (
    <section aria-labelledby="import-history-heading" className="flex flex-col gap-3">
      <h2 id="import-history-heading" className="text-xl font-bold">
        Import history
      </h2>
      <ul className="divide-y divide-white/6 rounded-[16px] bg-white/4 ring-1 ring-white/8">
        {jobs.map((job) => {
          const error = importJobErrorMessage(job.errorCode);
          return (
            <li key={job.id} className="flex items-center gap-4 px-4 py-3">
              <div className="min-w-0 flex-1">
                <p className="truncate font-semibold">{job.spotifyPlaylistName}</p>
                <p className="text-xs text-textMuted">
                  {importDate(job.createdAtIso)} · {job.matchedTracks} matched · {job.unmatchedTracks} unavailable
                  {job.failedTracks > 0 && ` · ${job.failedTracks} failed`}
                </p>
                {error && <p className="text-xs text-negative">{error}</p>}
              </div>
              <span className="shrink-0 rounded-full bg-white/8 px-2.5 py-1 text-xs font-semibold">{lookUp(importHistoryLabels, job.status) ?? job.status}</span>
              {job.targetPlaylistId && (
                <AppLink href={playlistPath(job.targetPlaylistId)} className={cn(pillButton, "px-3 py-1 ring-1 ring-white/15")}>
                  Open
                </AppLink>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export interface ImportFormTexts {
  label: string;
  field: string;
  placeholder: string;
  button: string;
  hint: string;
}

/** One text and a button; submits the trimmed text, ignoring an empty one and repeats while busy. */
export function ImportInputForm({ texts, onSubmit }: { texts: ImportFormTexts; onSubmit: (text: string) => Promise<boolean> }) {
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const id = useId();
  async function submit(event: FormEvent) {
    event.preventDefault();
    const value = text.trim();
    if (value === "" || busy) return;
    setBusy(true);
    const cleared = await onSubmit(value);
    setBusy(false);
    if (cleared) setText("");
  }
  return (
    <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-2">
      <p className="text-sm font-semibold">{texts.label}</p>
      <div className="flex gap-2">
        <label htmlFor={id} className="sr-only">
          {texts.field}
        </label>
        <input id={id} value={text} onChange={(event) => setText(event.target.value)} placeholder={texts.placeholder} className={inputClassName()} />
        <button type="submit" disabled={busy} aria-busy={busy} className={cn(pillButton, "shrink-0 bg-textBase px-5 text-black")}>
          {busy && <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />}
          {texts.button}
        </button>
      </div>
      <p className="text-xs text-textMuted">{texts.hint}</p>
    </form>
  );
}

export type PlaylistCardState = "idle" | "starting" | "importing" | "imported" | "failed";

const cardLabels: Record<PlaylistCardState, string> = { idle: "Import", starting: "Starting", importing: "Importing", imported: "Imported", failed: "Retry" };

export function SpotifyPlaylistCard({
  playlist,
  state,
  anyStarting,
  onImport,
}: {
  playlist: SpotifyPlaylist;
  state: PlaylistCardState;
  anyStarting: boolean;
  onImport: () => void;
}) {
  const disabled = anyStarting || state === "starting" || state === "importing" || state === "imported";
  return (
    <li className="flex flex-col gap-3 rounded-[16px] bg-white/4 p-3 ring-1 ring-white/8">
      {playlist.imageUrl ? (
        <img src={resolveArtworkUrl(playlist.imageUrl)} alt="" className="aspect-square w-full rounded-[10px] object-cover" />
      ) : (
        <div className="flex aspect-square w-full items-center justify-center rounded-[10px] bg-white/8">
          <Music aria-hidden="true" className="h-10 w-10 text-textMuted" />
        </div>
      )}
      <div className="min-w-0">
        <p className="truncate font-semibold">{playlist.name}</p>
        <p className="truncate text-xs text-textMuted">
          {[playlist.ownerName, `${playlist.trackCount} ${playlist.trackCount === 1 ? "track" : "tracks"}`].filter(Boolean).join(" · ")}
        </p>
      </div>
      <button
        type="button"
        disabled={disabled}
        onClick={onImport}
        aria-label={`${cardLabels[state]} ${playlist.name}`}
        className={cn(pillButton, state === "imported" ? "bg-white/8" : "bg-textBase text-black")}
      >
        {(state === "starting" || state === "importing") && <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" />}
        {cardLabels[state]}
      </button>
    </li>
  );
}
