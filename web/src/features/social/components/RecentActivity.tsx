import { Music, Play } from "lucide-react";
import { ownTrackKey, resolveArtworkUrl } from "@/api";
import type { FriendActivityEntry } from "@/api/contracts";
import { cn, Section } from "@/design";
import { formatDuration, isJamControlDenied, usePlayerStore, type Track } from "@/features/player";
import { activityAge } from "../format";

function entryTrack(entry: FriendActivityEntry): Track {
  return {
    id: ownTrackKey(entry.trackId),
    title: entry.trackTitle,
    artists: entry.artistNames.map((name, index) => ({ id: `${entry.trackId}-${index}`, name })),
    albumId: null,
    albumTitle: null,
    artworkUrl: entry.artworkUrl,
    durationMs: entry.durationMs,
    isExplicit: false,
  };
}

function ActivityRow({ entry, nowMs }: { entry: FriendActivityEntry; nowMs: number }) {
  const nowPlayingId = usePlayerStore((s) => s.nowPlaying?.id ?? null);
  const controlDenied = usePlayerStore(isJamControlDenied);
  const isHere = nowPlayingId === entry.trackId;
  return (
    <li className="flex items-center gap-3 rounded-xl px-2 py-2 hover:bg-white/4">
      {entry.artworkUrl ? (
        <img src={resolveArtworkUrl(entry.artworkUrl, 96)} alt="" className="h-10 w-10 shrink-0 rounded object-cover" />
      ) : (
        <span aria-hidden="true" className="flex h-10 w-10 shrink-0 items-center justify-center rounded bg-white/8 text-textMuted">
          <Music className="h-5 w-5" />
        </span>
      )}
      <div className="min-w-0 flex-1">
        <p className="truncate font-semibold text-textBright">{entry.actorName}</p>
        <p className={cn("truncate text-caption", isHere ? "text-brand" : "text-textMuted")}>
          {entry.trackTitle} · {entry.artistNames.join(", ")}
        </p>
      </div>
      <span className="shrink-0 text-caption tabular-nums text-textMuted">
        {entry.isPlaying ? activityAge(nowMs - entry.occurredAtMs) : formatDuration(entry.positionMs)}
      </span>
      <button
        type="button"
        aria-label={`Play ${entry.trackTitle}`}
        disabled={controlDenied}
        onClick={() => usePlayerStore.getState().playTrack(entryTrack(entry))}
        className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-white/8 hover:bg-white/15 disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-brand"
      >
        <Play className="h-4 w-4" aria-hidden="true" />
      </button>
    </li>
  );
}

export function RecentActivity({ entries, nowMs }: { entries: readonly FriendActivityEntry[]; nowMs: number }) {
  return (
    <Section title="Recent activity" description="Only people who share their activity with you appear here.">
      {entries.length === 0 ? (
        <p className="text-caption text-textMuted">Nothing yet. Activity appears when friends who share their listening are playing something.</p>
      ) : (
        <ul className="flex flex-col" aria-label="Recent activity">
          {entries.map((entry) => (
            <ActivityRow key={`${entry.actorId}-${entry.occurredAtMs}`} entry={entry} nowMs={nowMs} />
          ))}
        </ul>
      )}
    </Section>
  );
}
