import { useEffect, useState } from "react";
import { CalendarDays, ChevronLeft, ChevronRight, Play, Shuffle, SkipForward } from "lucide-react";
import { resolveArtworkUrl, type TrackView } from "@/api";
import type { TimeMachineGranularity, TimeMachineResponse } from "@/api/contracts";
import { AppLink, Skeleton, cn, useAppNavigate, useQueryParams } from "@/design";
import { getPlayer } from "@/features/songs";
import { loadTimeMachine } from "../api/timeMachine";
import { ArtistAvatar, Tile, focusRing, localTime, namedTrackView } from "../components/ui";
import { TravelDatePicker } from "../components/TravelDatePicker";
import { datesBetween, localToday, mondayOffset, onThisDay, readTravelParams, shuffled, travelTitle } from "../lib/dates";

const travelTrackView = (t: { providerTrackId: string; title: string; artistNames: string[]; artworkUrl: string | null; durationMs: number }) =>
  namedTrackView(t.providerTrackId, t);

type TravelState = { status: "loading" } | { status: "failed" } | { status: "ready"; data: TimeMachineResponse };

const granularityTabs: { value: TimeMachineGranularity; label: string }[] = [
  { value: "day", label: "Day" },
  { value: "week", label: "Week" },
  { value: "month", label: "Month" },
  { value: "year", label: "Year" },
];

function TravelSkeleton() {
  return (
    <div role="status" aria-label="Travelling" className="flex flex-col gap-4">
      <Skeleton className="h-40 w-full" />
      <div className="grid grid-cols-3 gap-3">
        {[0, 1, 2].map((i) => (
          <Skeleton key={i} className="h-20" />
        ))}
      </div>
      {Array.from({ length: 6 }, (_, i) => (
        <Skeleton key={i} className="h-12 w-full" />
      ))}
    </div>
  );
}

export function TimeMachineScreen() {
  const params = useQueryParams();
  const today = localToday();
  const { granularity, date } = readTravelParams(params.get("g"), params.get("date"), today);
  const navigate = useAppNavigate();
  const [state, setState] = useState<TravelState>({ status: "loading" });

  useEffect(() => {
    let current = true;
    setState({ status: "loading" });
    loadTimeMachine(granularity, date, today).then(
      (data) => current && setState({ status: "ready", data }),
      () => current && setState({ status: "failed" }),
    );
    // An answer for parameters that changed meanwhile is dropped.
    return () => {
      current = false;
    };
  }, [granularity, date, today]);

  const travel = (g: TimeMachineGranularity, d: string) => navigate.replace(`/time-machine?g=${g}&date=${encodeURIComponent(d)}`);
  const data = state.status === "ready" ? state.data : null;
  const title = data ? travelTitle(data.granularity, data.start) : travelTitle(granularity, date);
  const context = { type: "playlist" as const, id: "time-machine", label: `Time Machine · ${title}` };
  const play = (tracks: TrackView[], index = 0) => tracks[index] && getPlayer().playTrack(tracks[index], { context, contextTracks: tracks });

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-6 py-8">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <span className="rounded-full bg-brand/15 px-3 py-1 text-caption font-semibold text-brand">Time Machine</span>
          <h1 className="mt-2 text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">{title}</h1>
        </div>
        <div className="flex items-center gap-2">
          <button type="button" aria-label="Earlier" disabled={!data?.previousDate} onClick={() => data?.previousDate && travel(granularity, data.previousDate)} className={cn("rounded-full bg-white/8 p-2 disabled:opacity-40", focusRing)}>
            <ChevronLeft size={18} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Later" disabled={!data?.nextDate} onClick={() => data?.nextDate && travel(granularity, data.nextDate)} className={cn("rounded-full bg-white/8 p-2 disabled:opacity-40", focusRing)}>
            <ChevronRight size={18} aria-hidden="true" />
          </button>
          <TravelDatePicker value={date} min={data?.firstDate ?? null} max={today} onChange={(d) => travel(granularity, d)} icon={CalendarDays} />
        </div>
      </header>

      <div className="flex flex-wrap items-center gap-2">
        <div role="tablist" aria-label="Span" className="flex rounded-full bg-white/6 p-1">
          {granularityTabs.map((tab) => (
            <button
              key={tab.value}
              type="button"
              role="tab"
              aria-selected={tab.value === granularity}
              onClick={() => travel(tab.value, date)}
              className={cn("rounded-full px-3 py-1 text-sm", tab.value === granularity ? "bg-white/15 text-textBright" : "text-textMuted", focusRing)}
            >
              {tab.label}
            </button>
          ))}
        </div>
        <button type="button" onClick={() => travel(granularity, today)} className={cn("rounded-full bg-white/8 px-3 py-1 text-sm", focusRing)}>
          Today
        </button>
        {data?.firstDate ? (
          <button type="button" onClick={() => travel("day", data.firstDate!)} className={cn("rounded-full bg-white/8 px-3 py-1 text-sm", focusRing)}>
            Your first day
          </button>
        ) : null}
        {granularity === "day"
          ? onThisDay(date, data?.firstDate ?? null).map((chip) => (
              <button key={chip.date} type="button" onClick={() => travel("day", chip.date)} className={cn("rounded-full bg-brand/15 px-3 py-1 text-sm text-brand", focusRing)}>
                {chip.year}
              </button>
            ))
          : null}
        <AppLink href="/dna" className={cn("ml-auto text-sm font-semibold text-textMuted hover:text-textBright", focusRing)}>
          Music DNA →
        </AppLink>
      </div>

      {state.status === "loading" ? (
        <TravelSkeleton />
      ) : state.status === "failed" ? (
        <p className="text-textMuted">Could not open this moment. Try again in a moment.</p>
      ) : data!.totals.plays === 0 ? (
        <div className="rounded-3xl border border-white/8 bg-white/4 px-6 py-14 text-center">
          <p className="text-feature font-bold text-textBright">Silence on this {data!.granularity}</p>
          <p className="text-textMuted">
            {data!.firstDate === null ? "Play something and it will be here to come back to." : "Nothing was played here. Step through time with the arrows, or pick a date."}
          </p>
        </div>
      ) : (
        <TravelResults data={data!} onTravel={travel} onPlay={play} />
      )}
    </div>
  );
}

function TravelResults({
  data,
  onTravel,
  onPlay,
}: {
  data: TimeMachineResponse;
  onTravel: (g: TimeMachineGranularity, d: string) => void;
  onPlay: (tracks: TrackView[], index?: number) => void;
}) {
  const { totals, granularity } = data;
  const maxMinutes = Math.max(1, ...data.timeline.map((t) => t.minutes));
  const heading = granularity === "day" ? "Through the day" : granularity === "year" ? "Month by month" : "Day by day";
  const top = data.topTracks.map(travelTrackView);
  const history = data.history.map(travelTrackView);
  const axis = data.timeline.length > 0 ? [data.timeline[0], data.timeline[Math.floor(data.timeline.length / 2)], data.timeline.at(-1)!] : [];
  return (
    <>
      <div className="grid grid-cols-3 gap-3 md:grid-cols-6">
        <Tile label="Minutes" value={totals.minutes.toLocaleString()} />
        <Tile label="Plays" value={totals.plays.toLocaleString()} />
        <Tile label="Songs" value={totals.uniqueTracks.toLocaleString()} />
        <Tile label="Artists" value={totals.uniqueArtists.toLocaleString()} />
        <Tile label="Days" value={granularity === "day" ? "1" : String(totals.activeDays)} />
        <Tile label="Skipped" value={`${Math.round(totals.skipRate * 100)}%`} />
      </div>

      <section className="flex flex-col gap-2">
        <h2 className="text-section font-bold text-textBright">{heading}</h2>
        <div className="flex h-32 items-end gap-[2px]">
          {data.timeline.map((entry) => {
            const pct = (entry.minutes / maxMinutes) * 100;
            const target = granularity === "year" ? () => onTravel("month", `${entry.key}-01`) : granularity === "day" ? null : () => onTravel("day", entry.key);
            return (
              <button
                key={entry.key}
                type="button"
                title={`${entry.label}: ${entry.minutes} min`}
                aria-label={`${entry.label}: ${entry.minutes} min`}
                disabled={entry.minutes === 0 || target === null}
                onClick={target ?? undefined}
                className={cn("flex-1 rounded-t", entry.minutes > 0 ? "bg-brand/70 hover:bg-brand" : "bg-white/10", focusRing)}
                style={{ height: `${entry.minutes > 0 ? Math.max(3, pct) : 1}%` }}
              />
            );
          })}
        </div>
        <div className="flex justify-between text-caption text-textMuted">
          {axis.map((a, i) => (
            <span key={i}>{a.label}</span>
          ))}
        </div>
      </section>

      {granularity === "year" ? <YearGrid data={data} onOpen={(d) => onTravel("day", d)} /> : null}

      <div className="grid gap-6 lg:grid-cols-[2fr_1fr]">
        <section className="flex flex-col gap-3">
          <div className="flex items-center justify-between">
            <h2 className="text-section font-bold text-textBright">Most played</h2>
            <div className="flex gap-2">
              <button type="button" onClick={() => onPlay(top)} className={cn("flex items-center gap-1 rounded-full bg-brand px-4 py-2 text-sm font-semibold text-black", focusRing)}>
                <Play size={14} aria-hidden="true" /> Play all
              </button>
              <button type="button" onClick={() => onPlay(shuffled(top))} className={cn("flex items-center gap-1 rounded-full bg-white/8 px-4 py-2 text-sm", focusRing)}>
                <Shuffle size={14} aria-hidden="true" /> Shuffle
              </button>
            </div>
          </div>
          <ol>
            {data.topTracks.slice(0, 25).map((t, i) => (
              <li key={`${t.providerTrackId}-${i}`}>
                <button type="button" onClick={() => onPlay(top, i)} className={cn("group flex w-full items-center gap-3 rounded-lg p-2 text-left hover:bg-white/6", focusRing)}>
                  <span className="w-6 text-center text-caption text-textMuted">
                    <span className="group-hover:hidden">{i + 1}</span>
                    <Play size={12} className="hidden group-hover:inline" aria-hidden="true" />
                  </span>
                  {t.artworkUrl ? <img src={resolveArtworkUrl(t.artworkUrl, 96)} alt="" className="h-10 w-10 rounded object-cover" /> : <span className="h-10 w-10 rounded bg-white/8" />}
                  <span className="min-w-0 flex-1">
                    <span className="block truncate text-textBright">{t.title}</span>
                    <span className="block truncate text-caption text-textMuted">{t.artistNames.join(", ")}</span>
                  </span>
                  <span className="text-caption text-textMuted">{t.plays}×</span>
                </button>
              </li>
            ))}
          </ol>
        </section>
        <aside className="flex flex-col gap-6">
          <section className="flex flex-col gap-2">
            <h2 className="text-section font-bold text-textBright">Artists</h2>
            <ol className="flex flex-col gap-2">
              {data.topArtists.slice(0, 8).map((a, i) => (
                <li key={a.name} className="flex items-center gap-3">
                  <span className="w-5 text-caption text-textMuted">{i + 1}</span>
                  <ArtistAvatar name={a.name} imageUrl={a.imageUrl} size={36} />
                  <span className="min-w-0 flex-1 truncate text-textBright">{a.name}</span>
                  <span className="text-caption text-textMuted">{a.minutes} min</span>
                </li>
              ))}
            </ol>
          </section>
          {data.topGenres.length > 0 ? (
            <section className="flex flex-col gap-2">
              <h2 className="text-section font-bold text-textBright">Genres</h2>
              <ul className="flex flex-wrap gap-2">
                {data.topGenres.map((g) => (
                  <li key={g.slug} className="rounded-full bg-white/8 px-3 py-1 text-caption text-textBright">
                    {g.name} {Math.round(g.share * 100)}%
                  </li>
                ))}
              </ul>
            </section>
          ) : null}
        </aside>
      </div>

      {data.history.length > 0 ? (
        <section className="flex flex-col gap-2">
          <h2 className="text-section font-bold text-textBright">Every play, in order</h2>
          <ol>
            {data.history.map((h, i) => (
              <li key={`${h.playedAt}-${i}`}>
                <button type="button" onClick={() => onPlay(history, i)} className={cn("flex w-full items-center gap-3 rounded-lg p-2 text-left hover:bg-white/6", focusRing)}>
                  <span className="w-12 text-caption text-textMuted">{localTime(h.playedAt)}</span>
                  {h.artworkUrl ? <img src={resolveArtworkUrl(h.artworkUrl, 96)} alt="" className="h-8 w-8 rounded object-cover" /> : <span className="h-8 w-8 rounded bg-white/8" />}
                  <span className="min-w-0 flex-1 truncate text-textBright">
                    {h.title} <span className="text-textMuted">· {h.artistNames.join(", ")}</span>
                  </span>
                  {h.skipped ? (
                    <span className="flex items-center gap-1 text-caption text-textMuted">
                      <SkipForward size={12} aria-hidden="true" /> skipped
                    </span>
                  ) : null}
                </button>
              </li>
            ))}
          </ol>
        </section>
      ) : null}
    </>
  );
}

function YearGrid({ data, onOpen }: { data: TimeMachineResponse; onOpen: (date: string) => void }) {
  const minutes = new Map(data.days.map((d) => [d.date, d.minutes]));
  const dates = datesBetween(data.start, data.end);
  const max = Math.max(1, ...data.days.map((d) => d.minutes));
  const blanks = mondayOffset(data.start);
  return (
    <section aria-label="Every day of the year" className="grid grid-flow-col grid-rows-7 gap-[3px] overflow-x-auto">
      {Array.from({ length: blanks }, (_, i) => (
        <span key={`b${i}`} className="h-3 w-3" />
      ))}
      {dates.map((d) => {
        const m = minutes.get(d) ?? 0;
        return (
          <button
            key={d}
            type="button"
            title={`${d}: ${m} min`}
            aria-label={`${d}, ${m} minutes`}
            onClick={() => onOpen(d)}
            className={cn("h-3 w-3 rounded-sm", focusRing)}
            style={{ background: m === 0 ? "rgba(255,255,255,0.05)" : `rgba(30, 215, 96, ${0.18 + 0.82 * Math.sqrt(m / max)})` }}
          />
        );
      })}
    </section>
  );
}
