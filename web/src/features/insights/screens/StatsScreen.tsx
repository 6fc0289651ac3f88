import { useCallback, useRef, useState } from "react";
import { Check, ChevronDown, Clock, Disc3, Music2, Users } from "lucide-react";
import type { StatsPeriod, StatsTrack } from "@/api/contracts";
import { useStatsQuery } from "../api/stats";
import { EmptyState, QueryView, Section, cn, useAppNavigate, usePathname, useQueryParams } from "@/design";
import { EntityCard } from "@/features/library";
import { entityPath, EntityTrackList } from "@/features/songs";
import {
  HourOfDayCard,
  InsightLinks,
  ListeningHeatmap,
  ListeningStyleCard,
  MusicDnaCard,
  NewDiscoveriesCard,
  OnRepeatCard,
  SessionCards,
  StatCard,
  TasteShiftCard,
} from "../components/StatsCards";
import { focusRing, namedTrackView, useDismiss } from "../components/ui";
import { formatListeningTime, parseStatsPeriod, statsPeriods } from "../lib/stats";

export const statsTrackView = (t: StatsTrack) => namedTrackView(t.providerTrackId, t);

export function StatsPeriodPicker({ currentPeriod }: { currentPeriod: StatsPeriod }) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const navigate = useAppNavigate();
  const pathname = usePathname();
  const params = useQueryParams();
  useDismiss(open, ref, useCallback(() => setOpen(false), []));
  const current = statsPeriods.find((p) => p.value === currentPeriod)!;
  const choose = (value: StatsPeriod) => {
    setOpen(false);
    if (value === currentPeriod) return;
    const next = new URLSearchParams(params);
    next.set("period", value);
    navigate.push(`${pathname}?${next.toString()}`);
  };
  return (
    <div ref={ref} className="relative">
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className={cn("flex items-center gap-2 rounded-full bg-white/8 px-4 py-2 text-sm font-semibold text-textBright hover:bg-white/12", focusRing)}
      >
        {current.label}
        <ChevronDown size={16} aria-hidden="true" />
      </button>
      {open ? (
        <ul role="listbox" aria-label="Period" className="absolute right-0 z-20 mt-2 w-40 rounded-xl border border-white/10 bg-neutral-900 p-1 shadow-xl">
          {statsPeriods.map((p) => (
            <li key={p.value} role="option" aria-selected={p.value === currentPeriod}>
              <button type="button" onClick={() => choose(p.value)} className={cn("flex w-full items-center justify-between rounded-lg px-3 py-2 text-left text-sm hover:bg-white/8", focusRing)}>
                {p.label}
                {p.value === currentPeriod ? <Check size={14} aria-hidden="true" /> : null}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

const deltaHint = (delta: number) => `${delta.toFixed(0)}% vs previous period`;

export function StatsScreen() {
  const period = parseStatsPeriod(useQueryParams().get("period"));
  const query = useStatsQuery(period);
  const stats = query.data;
  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-10 px-6 py-8">
      <header className="flex flex-col gap-2 rounded-3xl bg-gradient-to-br from-brand/25 to-transparent p-6">
        <span className="text-caption font-semibold uppercase tracking-wide text-textMuted">Profile Overview</span>
        <div className="flex flex-wrap items-center justify-between gap-3">
          <h1 className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">Your Listening Stats</h1>
          <StatsPeriodPicker currentPeriod={period} />
        </div>
        <p className="text-textMuted">Deep personal music intelligence driven by your history.</p>
        {stats ? (
          <p className="text-caption text-textMuted">
            Updated {new Date(stats.generatedAt).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" })}
          </p>
        ) : null}
      </header>
      <InsightLinks />
      <QueryView isLoading={query.isPending} error={query.error} hasData={query.data !== undefined} onRetry={() => void query.refetch()}>
        {stats ? (
          <>
            <Section title="What You Listen To">
              <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
                <StatCard label="Listening time" icon={Clock} value={formatListeningTime(stats.overview.totalMsPlayed)} hint={deltaHint(stats.comparisons.msPlayedDelta)} />
                <StatCard label="Tracks played" icon={Music2} value={stats.overview.plays.toLocaleString()} hint={deltaHint(stats.comparisons.playsDelta)} />
                <StatCard label="Distinct artists" icon={Users} value={stats.overview.uniqueArtists.toLocaleString()} hint="Unique artists across this period." />
                <StatCard label="Distinct tracks" icon={Disc3} value={stats.overview.uniqueTracks.toLocaleString()} hint="Unique songs across this period." />
              </div>
            </Section>
            <Section title="Top Tracks" description="Ranked by plays in the selected period.">
              {stats.topMusic.tracks.length === 0 ? (
                <EmptyState compact icon={Music2} title="No track data yet" />
              ) : (
                <EntityTrackList tracks={stats.topMusic.tracks.map(statsTrackView)} contextLabel="Top Tracks" variant="track" />
              )}
            </Section>
            <Section title="Top Artists" description="Ranked by time listened.">
              <div className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-6">
                {stats.topMusic.artists.slice(0, 6).map((a) => (
                  <EntityCard
                    key={a.name}
                    kind="artist"
                    shape="circle"
                    entityId={a.providerArtistId ?? ""}
                    href={entityPath("artist", a.providerArtistId ?? "")}
                    title={a.name}
                    subtitle={formatListeningTime(a.msPlayed ?? 0)}
                    artworkUrl={a.imageUrl?.replace("50x50", "500x500") ?? null}
                  />
                ))}
              </div>
            </Section>
            <Section title="How You Listen">
              <div className="grid gap-4 lg:grid-cols-2">
                <HourOfDayCard hours={stats.timeAnalysis.hours} />
                <SessionCards stats={stats} />
                <ListeningStyleCard style={stats.listeningStyle} />
                <MusicDnaCard stats={stats} />
              </div>
              <ListeningHeatmap data={stats.heatmap} />
            </Section>
            <Section title="How Your Taste Moves">
              <div className="grid gap-4 lg:grid-cols-2">
                <NewDiscoveriesCard discoveries={stats.newDiscoveries} totalCount={stats.listeningStyle.newArtists} />
                <OnRepeatCard tracks={stats.onRepeat} />
              </div>
              <TasteShiftCard taste={stats.tasteEvolution} />
            </Section>
          </>
        ) : null}
      </QueryView>
    </div>
  );
}
