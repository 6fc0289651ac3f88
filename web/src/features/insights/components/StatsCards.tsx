import { useMemo } from "react";
import { Compass, Dna, Music2, Repeat, Sparkles, TrendingDown, TrendingUp } from "lucide-react";
import { bareTrackId, resolveArtworkUrl } from "@/api";
import type { StatsArtist, StatsQueryResponse, StatsTrack } from "@/api/contracts";
import { AppLink, EmptyState, cn } from "@/design";
import {
  formatSessionLength,
  heatLevel,
  heatmapCells,
  hourLabel,
  hourSummary,
  personaOf,
  personaSentence,
  shiftBadge,
  streaks,
  weekdayNames,
} from "../lib/stats";
import { entityPath } from "@/features/songs";
import { Card, focusRing } from "./ui";

const bareId = (id: string | null) => (id ? bareTrackId(id) : "");
const artistHref = (id: string | null) => (bareId(id) ? entityPath("artist", bareId(id)) : "#");
const initials = (name: string) => name.slice(0, 2).toUpperCase();
const smallImage = (url: string | null) => (url ? resolveArtworkUrl(url.replace("50x50", "150x150")) : null);

export function StatCard({ label, value, hint, icon: Icon }: { label: string; value: string; hint?: string; icon?: typeof Music2 }) {
  return (
    <div className="flex flex-col gap-1 rounded-2xl border border-white/8 bg-white/4 p-4">
      <span className="flex items-center gap-2 text-caption text-textMuted">
        {Icon ? <Icon size={14} aria-hidden="true" /> : null}
        {label}
      </span>
      <span className="text-feature font-bold text-textBright">{value}</span>
      {hint ? <span className="text-caption text-textMuted">{hint}</span> : null}
    </div>
  );
}

export function InsightLinks() {
  const links = [
    { href: "/dna", title: "Music DNA Evolution", text: "Your genres over the months as a landscape you can turn, with how your mood, discovery and habits moved.", icon: Dna },
    { href: "/time-machine", title: "Time Machine", text: "Travel to any day, week, month or year and hear what you were playing then.", icon: Compass },
    { href: "/radio", title: "Radio & recommendations", text: "Your endless stations, their tuning, and how familiar, varied or new your recommendations are.", icon: Sparkles },
  ];
  return (
    <nav aria-label="Deeper insights" className="grid gap-3 md:grid-cols-3">
      {links.map(({ href, title, text, icon: Icon }) => (
        <AppLink key={href} href={href} className={cn("flex flex-col gap-2 rounded-2xl border border-white/8 bg-white/4 p-4 hover:bg-white/8", focusRing)}>
          <Icon size={18} className="text-brand" aria-hidden="true" />
          <span className="font-bold text-textBright">{title}</span>
          <span className="text-caption text-textMuted">{text}</span>
        </AppLink>
      ))}
    </nav>
  );
}

export function HourOfDayCard({ hours }: { hours: readonly number[] }) {
  const summary = hourSummary(hours);
  const max = Math.max(1, ...hours);
  return (
    <Card title="When You Listen">
      <p className="font-bold text-textBright">You're mostly {summary.listener}.</p>
      <p className="text-caption text-textMuted">
        {summary.share}% of your listening happens between {summary.range}.
      </p>
      <div className="flex h-24 items-end gap-0.5" aria-hidden="true">
        {hours.map((count, hour) => {
          const pct = (count / max) * 100;
          const tone = count === max && count > 0 ? "bg-brand" : pct > 50 ? "bg-brand/60" : pct > 20 ? "bg-brand/30" : "bg-white/10";
          return <div key={hour} title={hourLabel(hour)} className={cn("flex-1 rounded-t", tone)} style={{ height: `${Math.max(4, pct)}%` }} />;
        })}
      </div>
      <div className="flex justify-between text-caption text-textMuted">
        {["12 AM", "6 AM", "12 PM", "6 PM", "11 PM"].map((t) => (
          <span key={t}>{t}</span>
        ))}
      </div>
    </Card>
  );
}

export function SessionCards({ stats }: { stats: StatsQueryResponse }) {
  return (
    <div className="grid gap-3 sm:grid-cols-3">
      <StatCard label="Total Sessions" value={String(stats.sessions.count)} />
      <StatCard label="Average Session" value={formatSessionLength(stats.sessions.averageMs)} />
      <Card title="Peak Times">
        <dl className="grid grid-cols-2 gap-2 text-caption">
          <dt className="text-textMuted">Most Active Day</dt>
          <dd className="text-textBright">{weekdayNames[stats.timeAnalysis.mostActiveWeekday] ?? "—"}</dd>
          <dt className="text-textMuted">Most Active Hour</dt>
          <dd className="text-textBright">{hourLabel(stats.timeAnalysis.mostActiveHour)}</dd>
        </dl>
      </Card>
    </div>
  );
}

export function ListeningStyleCard({ style }: { style: StatsQueryResponse["listeningStyle"] }) {
  return (
    <Card title="Your Listening Style">
      <p className="text-feature font-bold text-textBright">{style.discoveryRate > 30 ? "Explorer" : "Loyalist"}</p>
      <p className="text-caption text-textMuted">
        You discovered {style.newArtists} new artists this period
        {style.genresExplored > 0 ? ` and listened across ${style.genresExplored} genres` : ""}.
      </p>
      <dl className="grid grid-cols-2 gap-2 text-caption">
        <div>
          <dt className="text-textMuted">New Artists</dt>
          <dd className="font-bold text-textBright">{style.newArtists}</dd>
        </div>
        {style.genresExplored > 0 ? (
          <div>
            <dt className="text-textMuted">Genres Explored</dt>
            <dd className="font-bold text-textBright">{style.genresExplored}</dd>
          </div>
        ) : null}
        <div title="Percentage of artists you listened to this period that you hadn't heard in the previous period.">
          <dt className="text-textMuted">Discovery Rate</dt>
          <dd className="font-bold text-textBright">{Math.round(style.discoveryRate)}%</dd>
        </div>
        <div>
          <dt className="text-textMuted">Repeat Rate</dt>
          <dd className="font-bold text-textBright">{Math.round(style.repeatRate)}%</dd>
        </div>
      </dl>
    </Card>
  );
}

export function MusicDnaCard({ stats }: { stats: StatsQueryResponse }) {
  const persona = personaOf(stats.musicDNA.primaryArchetype);
  const rates = {
    completion: Math.round(stats.musicDNA.evidence.completionRate ?? 0),
    skip: Math.round(stats.musicDNA.evidence.skipRate ?? 0),
    discovery: Math.round(stats.listeningStyle.discoveryRate ?? 0),
    repeat: Math.round(stats.listeningStyle.repeatRate ?? 0),
  };
  const secondary = stats.musicDNA.secondaryArchetype;
  return (
    <Card title="Music DNA" className="relative overflow-hidden">
      <Dna size={120} className="pointer-events-none absolute -right-4 -top-4 opacity-10" style={{ color: persona.color }} aria-hidden="true" />
      <p className="text-feature font-bold" style={{ color: persona.color }}>
        {persona.label}
      </p>
      <p className="text-caption text-textMuted">{personaSentence(persona.key, rates)}</p>
      <dl className="grid grid-cols-2 gap-1 text-caption">
        {[
          ["Completion rate", rates.completion],
          ["Skip rate", rates.skip],
          ["Repeat listening", rates.repeat],
          ["Discovery rate", rates.discovery],
        ].map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-textMuted">{label}</dt>
            <dd className="text-right text-textBright">{value}%</dd>
          </div>
        ))}
        {secondary ? (
          <div className="contents">
            <dt className="text-textMuted">Secondary</dt>
            <dd className="text-right text-textBright">{personaOf(secondary).label}</dd>
          </div>
        ) : null}
      </dl>
    </Card>
  );
}

const levelClass = ["bg-white/6", "bg-brand/30", "bg-brand/60", "bg-brand/80", "bg-brand"];
const shortMonthDay = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric" });

export function ListeningHeatmap({ data }: { data: StatsQueryResponse["heatmap"] }) {
  const cells = useMemo(() => heatmapCells(data, new Date()), [data]);
  const max = Math.max(1, ...cells.map((c) => c.msPlayed));
  const { longest, current } = streaks(cells);
  const weeks = Array.from({ length: Math.ceil(cells.length / 7) }, (_, w) => cells.slice(w * 7, w * 7 + 7));
  return (
    <Card title="Listening Heatmap">
      {/* Focusable, so that the year can be scrolled by keyboard where the window is narrow. */}
      <div className={cn("flex gap-[3px] overflow-x-auto pb-1", focusRing)} role="group" aria-label="Listening by day over the last year" tabIndex={0}>
        {weeks.map((week) => (
          <div key={week[0].key} className="flex flex-col gap-[3px]">
            {week.map((cell) => {
              const label = `${shortMonthDay.format(cell.date)}: ${Math.floor(cell.msPlayed / 60_000)} mins (${cell.plays} plays)`;
              return <div key={cell.key} role="img" data-date={cell.key} title={label} aria-label={label} className={cn("h-3 w-3 rounded-sm", levelClass[heatLevel(cell.msPlayed, max)])} />;
            })}
          </div>
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3 text-caption text-textMuted">
        <span>
          Longest Streak: <strong className="text-textBright">{longest} days</strong>
        </span>
        <span>
          Current Streak: <strong className="text-textBright">{current} days</strong>
        </span>
        <span className="flex items-center gap-1" aria-hidden="true">
          Less
          {levelClass.map((c) => (
            <span key={c} className={cn("h-3 w-3 rounded-sm", c)} />
          ))}
          More
        </span>
      </div>
    </Card>
  );
}

function ArtistRow({ artist, trailing }: { artist: StatsArtist; trailing: React.ReactNode }) {
  const image = smallImage(artist.imageUrl);
  return (
    <li>
      <AppLink href={artistHref(artist.providerArtistId)} className={cn("flex items-center gap-3 rounded-lg p-2 hover:bg-white/6", focusRing)}>
        {image ? (
          <img src={image} alt="" className="h-10 w-10 rounded-full object-cover" />
        ) : (
          <span className="flex h-10 w-10 items-center justify-center rounded-full bg-white/10 text-caption font-bold">{initials(artist.name)}</span>
        )}
        <span className="min-w-0 flex-1 truncate text-textBright">{artist.name}</span>
        {trailing}
      </AppLink>
    </li>
  );
}

export function NewDiscoveriesCard({ discoveries, totalCount }: { discoveries: StatsArtist[]; totalCount: number }) {
  if (discoveries.length === 0) return <EmptyState compact icon={Compass} title="No New Discoveries" description="Try exploring new genres or radios!" />;
  return (
    <Card title="New Discoveries">
      <p className="text-caption text-textMuted">Artists you've recently started listening to.</p>
      <ul>
        {discoveries.map((a) => (
          <ArtistRow key={a.name} artist={a} trailing={<span className="text-caption text-textMuted">{Math.round((a.msPlayed ?? 0) / 60_000)} min</span>} />
        ))}
      </ul>
      <p className="text-caption text-textMuted">{totalCount} new artists discovered</p>
    </Card>
  );
}

export function OnRepeatCard({ tracks }: { tracks: StatsTrack[] }) {
  if (tracks.length === 0) return <EmptyState compact icon={Repeat} title="No tracks on repeat" description="Listen to some songs multiple times!" />;
  return (
    <Card title="On Repeat">
      <p className="text-caption text-textMuted">The songs you couldn't stop playing.</p>
      <ol>
        {tracks.map((t, i) => (
          <li key={`${t.providerTrackId}-${i}`}>
            <AppLink href={entityPath("track", t.providerTrackId)} className={cn("flex items-center gap-3 rounded-lg p-2 hover:bg-white/6", focusRing)}>
              <span className="w-6 text-caption text-textMuted">{String(i + 1).padStart(2, "0")}</span>
              {t.artworkUrl ? (
                <img src={resolveArtworkUrl(t.artworkUrl)} alt="" className="h-10 w-10 rounded object-cover" />
              ) : (
                <span className="flex h-10 w-10 items-center justify-center rounded bg-white/10">?</span>
              )}
              <span className="min-w-0 flex-1">
                <span className="block truncate text-textBright">{t.title}</span>
                <span className="block truncate text-caption text-textMuted">{t.artistNames.join(", ")}</span>
              </span>
              <span className="text-right text-caption text-textMuted">
                <span className="block">{t.playCount} plays</span>
                {t.replayCount !== null ? <span className="block">{t.replayCount} replays</span> : null}
              </span>
            </AppLink>
          </li>
        ))}
      </ol>
    </Card>
  );
}

export function TasteShiftCard({ taste }: { taste: StatsQueryResponse["tasteEvolution"] }) {
  const { risingArtists, decliningArtists } = taste;
  if (risingArtists.length === 0 && decliningArtists.length === 0) {
    return <EmptyState compact icon={TrendingUp} title="No significant shifts yet" description="We need more listening history across different periods to detect trends." />;
  }
  const list = (artists: StatsArtist[], rising: boolean) => (
    <ul>
      {artists.map((a) => (
        <ArtistRow
          key={a.name}
          artist={a}
          trailing={<span className={cn("rounded-full px-2 py-0.5 text-caption font-bold", rising ? "bg-brand/15 text-brand" : "bg-negative/15 text-negative")}>{shiftBadge(a)}</span>}
        />
      ))}
    </ul>
  );
  return (
    <Card>
      {risingArtists.length > 0 ? (
        <>
          <h3 className="flex items-center gap-2 font-bold text-textBright">
            <TrendingUp size={16} aria-hidden="true" /> Rising Artists
          </h3>
          {list(risingArtists, true)}
        </>
      ) : null}
      {risingArtists.length > 0 && decliningArtists.length > 0 ? <hr className="border-white/8" /> : null}
      {decliningArtists.length > 0 ? (
        <>
          <h3 className="flex items-center gap-2 font-bold text-textBright">
            <TrendingDown size={16} aria-hidden="true" /> Cooled Off
          </h3>
          {list(decliningArtists, false)}
        </>
      ) : null}
    </Card>
  );
}
