import { Loader2, Music } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { resolveArtworkUrl } from "@/api";
import type { HealthTrack, PlaylistHealth } from "@/api/contracts";
import { cn, countNoun } from "@/design";
import { useUIStore } from "@/features/notify";
import { useFixPlaylistHealth, usePlaylistHealth } from "../api/playlistHealth";
import { InsightsNotice, InsightsSpinner } from "./InsightsStatus";

// A playlist's health check: its score, the songs it holds twice and the ones gone from the
// catalogue, and the clean-up that removes exactly those.

export const freshnessLabels = { fresh: "Fresh", steady: "Steady", stale: "Needs new music" } as const;

const ringRadius = 42;
const ringLength = 2 * Math.PI * ringRadius;

export const healthColour = (score: number) => (score >= 80 ? "text-brand" : score >= 55 ? "text-warning" : "text-negative");

/** The score as a ring that fills to score/100, in large digits over the word "health". */
export function HealthScoreRing({ score }: { score: number }) {
  // The arc grows from empty once it is on screen.
  const [shown, setShown] = useState(0);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setShown(score));
    return () => cancelAnimationFrame(frame);
  }, [score]);
  return (
    <div role="img" aria-label={`Health ${score} of 100`} className={cn("relative grid size-28 shrink-0 place-items-center", healthColour(score))}>
      <svg viewBox="0 0 100 100" className="absolute inset-0 -rotate-90" aria-hidden="true">
        <circle cx="50" cy="50" r={ringRadius} fill="none" stroke="currentColor" strokeOpacity={0.15} strokeWidth={8} />
        <circle
          cx="50"
          cy="50"
          r={ringRadius}
          fill="none"
          stroke="currentColor"
          strokeWidth={8}
          strokeLinecap="round"
          strokeDasharray={ringLength}
          strokeDashoffset={ringLength * (1 - shown / 100)}
          className="transition-[stroke-dashoffset] duration-900 ease-out motion-reduce:transition-none"
        />
      </svg>
      <span aria-hidden="true" className="flex flex-col items-center leading-none">
        <span className="text-3xl font-black">{score}</span>
        <span className="text-xs font-semibold text-textMuted">health</span>
      </span>
    </div>
  );
}

function HealthTrackRow({ track, mark }: { track: HealthTrack; mark?: "kept" | "extra" }) {
  return (
    <li className="flex min-w-0 items-center gap-3 py-1 text-sm">
      {track.artworkUrl ? (
        <img src={resolveArtworkUrl(track.artworkUrl, 96)} alt="" className="size-9 shrink-0 rounded object-cover" />
      ) : (
        <span aria-hidden className="grid size-9 shrink-0 place-items-center rounded bg-white/8 text-textMuted">
          <Music size={16} />
        </span>
      )}
      <span className="min-w-0 flex-1">
        <span className="block truncate font-semibold">{track.title}</span>
        <span className="block truncate text-textMuted">{track.artistNames}</span>
      </span>
      {mark && (
        <span className={cn("shrink-0 rounded-full px-2 py-0.5 text-xs font-semibold", mark === "kept" ? "bg-white/10 text-textBase" : "bg-negative/15 text-negative")}>{mark}</span>
      )}
    </li>
  );
}

function HealthSection({ title, className, children }: { title: string; className: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-2">
      <h3 className="text-sm font-bold">{title}</h3>
      <div className={cn("overflow-y-auto pr-1", className)}>{children}</div>
    </section>
  );
}

export function PlaylistHealthPanel({ playlistId, onChanged }: { playlistId: string; onChanged: () => void }) {
  const read = usePlaylistHealth(playlistId);
  const fixHealth = useFixPlaylistHealth(playlistId);
  const fixing = fixHealth.isPending;
  const health: PlaylistHealth | null | "loading" = read.isPending ? "loading" : (read.data ?? null);
  if (health === "loading") return <InsightsSpinner text="Checking every track…" />;
  if (health === null) return <InsightsNotice title="Could not check this playlist" text="Try again in a moment." />;

  const duplicates = health.duplicates.reduce((sum, group) => sum + group.tracks.length - 1, 0);
  const unavailable = health.unavailable.length;
  const played = Math.round(health.freshness.playedRecentlyRatio * 100);
  const fix = async (removeDuplicates: boolean, removeUnavailable: boolean) => {
    if (fixing) return;
    const result = await fixHealth.mutateAsync({ removeDuplicates, removeUnavailable });
    const ui = useUIStore.getState();
    if (!result) return ui.showError("Could not clean up this playlist");
    ui.showToast(result.removed === 0 ? "Nothing to remove" : `Removed ${result.removed} ${result.removed === 1 ? "track" : "tracks"}. A version was saved first.`, "success");
    onChanged();
  };
  const days = health.freshness.daysSinceLastAdd;
  const total = duplicates + unavailable;

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-5 rounded-xl bg-white/5 p-4">
        <HealthScoreRing score={health.score} />
        <dl className="grid flex-1 grid-cols-2 gap-2 text-sm">
          {(
            [
              ["Duplicates", duplicates],
              ["Unavailable", unavailable],
              ["Freshness", freshnessLabels[health.freshness.label]],
              ["You played", `${played}%`],
            ] as const
          ).map(([label, value]) => (
            <div key={label}>
              <dt className="text-textMuted">{label}</dt>
              <dd className="font-bold">{value}</dd>
            </div>
          ))}
        </dl>
      </div>
      <p className="text-sm text-textMuted">
        {days === null
          ? "Nothing has been added yet."
          : `Last song added ${days === 0 ? "today" : `${countNoun(days, "day")} ago`}, ${health.freshness.addedLast30Days} in the last 30 days. You played ${played}% of it in the last 90 days.`}
      </p>
      {health.duplicates.length > 0 && (
        <HealthSection title="Same song more than once" className="flex max-h-[12rem] flex-col gap-2">
          {health.duplicates.map((group) => (
            <ul key={group.key} aria-label={group.tracks[0]?.title ?? group.key} className="rounded-lg border border-white/10 px-3 py-1">
              {group.tracks.map((track, index) => (
                <HealthTrackRow key={track.playlistTrackId} track={track} mark={index === 0 ? "kept" : "extra"} />
              ))}
            </ul>
          ))}
        </HealthSection>
      )}
      {unavailable > 0 && (
        <HealthSection title="No longer available" className="max-h-[10rem]">
          <ul>
            {health.unavailable.map((track) => (
              <HealthTrackRow key={track.playlistTrackId} track={track} />
            ))}
          </ul>
        </HealthSection>
      )}
      {total === 0 ? (
        <p className="text-sm font-semibold">No duplicates or dead tracks.</p>
      ) : (
        health.canFix && (
          <div className="flex flex-wrap gap-2">
            <button type="button" disabled={fixing} onClick={() => void fix(duplicates > 0, unavailable > 0)} className="focus-ring flex items-center gap-2 rounded-full bg-brand px-4 py-2 text-sm font-bold text-black disabled:opacity-60">
              {fixing && <Loader2 aria-hidden size={16} className="animate-spin motion-reduce:animate-none" />}
              Clean up {total} {total === 1 ? "track" : "tracks"}
            </button>
            {duplicates > 0 && unavailable > 0 && (
              <button type="button" disabled={fixing} onClick={() => void fix(true, false)} className="focus-ring rounded-full border border-white/30 px-4 py-2 text-sm font-semibold disabled:opacity-60">
                Duplicates only
              </button>
            )}
          </div>
        )
      )}
    </div>
  );
}
