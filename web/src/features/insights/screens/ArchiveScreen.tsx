import { useEffect, useState } from "react";
import { ChevronLeft, ChevronRight, Heart, ListMusic, Loader2, Music2, PencilLine } from "lucide-react";
import { resolveArtworkUrl } from "@/api";
import type { ArchiveDay, ArchiveMonth } from "@/api/contracts";
import { AppLink, Modal, Skeleton, cn, useAppNavigate, useQueryParams } from "@/design";
import { entityPath } from "@/features/songs";
import { loadArchiveDay } from "../api/archiveDay";
import { loadArchiveMonth } from "../api/archiveMonth";
import { InAppLink, Tile, focusRing, localTime } from "../components/ui";
import { atNoonUtc, groupByDate, mondayOffset } from "../lib/dates";
import { clampMonthKey, daysInMonth, monthTitle, shiftMonthKey, toMonthKey } from "../lib/monthKeys";

type MonthState = { status: "loading" } | { status: "failed" } | { status: "ready"; data: ArchiveMonth };

const utc = (options: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat("en-GB", { ...options, timeZone: "UTC" });
const eventLabels = { liked: "Liked", playlist_created: "Made a playlist", playlist_updated: "Updated" } as const;
const eventIcons = { liked: Heart, playlist_created: ListMusic, playlist_updated: PencilLine } as const;

function DayArtwork({ urls }: { urls: readonly string[] }) {
  if (urls.length >= 4) {
    return (
      <span data-testid="day-mosaic" className="grid h-full w-full grid-cols-2 grid-rows-2">
        {urls.slice(0, 4).map((url, i) => (
          <img key={i} src={resolveArtworkUrl(url, 96)} alt="" className="h-full w-full object-cover" />
        ))}
      </span>
    );
  }
  return urls[0] ? <img data-testid="day-artwork" src={resolveArtworkUrl(urls[0], 192)} alt="" className="h-full w-full object-cover" /> : null;
}

function DayDialog({ date, onClose }: { date: string | null; onClose: () => void }) {
  const [day, setDay] = useState<ArchiveDay | null | "loading">("loading");
  useEffect(() => {
    if (date === null) return;
    let live = true;
    setDay("loading");
    void loadArchiveDay(date).then((answer) => live && setDay(answer));
    return () => {
      live = false;
    };
  }, [date]);
  const title = date ? utc({ weekday: "long", day: "numeric", month: "long", year: "numeric" }).format(atNoonUtc(date)) : "";
  return (
    <Modal isOpen={date !== null} onClose={onClose} title={title}>
      {day === "loading" ? (
        <div aria-label="Rewinding" role="status" className="flex flex-col gap-2">
          {Array.from({ length: 5 }, (_, i) => (
            <Skeleton key={i} className="h-12 w-full" />
          ))}
        </div>
      ) : day === null || day.tracks.length === 0 ? (
        <p className="text-textMuted">Nothing to show for this day.</p>
      ) : (
        <ol className="flex max-h-[60vh] flex-col overflow-y-auto">
          {day.tracks.map((t, i) => (
            <li key={`${t.playedAt}-${i}`}>
              <AppLink href={entityPath("track", t.providerTrackId)} className={cn("flex items-center gap-3 rounded-lg p-2 hover:bg-white/6", focusRing)}>
                <span className="w-12 text-caption text-textMuted">{localTime(t.playedAt)}</span>
                {t.artworkUrl ? <img src={resolveArtworkUrl(t.artworkUrl, 96)} alt="" className="h-10 w-10 rounded object-cover" /> : <Music2 size={20} aria-hidden="true" />}
                <span className="min-w-0">
                  <span className="block truncate text-textBright">{t.title}</span>
                  <span className="block truncate text-caption text-textMuted">{t.artistNames}</span>
                </span>
              </AppLink>
            </li>
          ))}
        </ol>
      )}
    </Modal>
  );
}

export function ArchiveScreen() {
  const now = new Date();
  const month = clampMonthKey(useQueryParams().get("month"), now);
  const navigate = useAppNavigate();
  const [state, setState] = useState<MonthState>({ status: "loading" });
  const [openDay, setOpenDay] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setState({ status: "loading" });
    loadArchiveMonth(month).then(
      (data) => live && setState({ status: "ready", data }),
      () => live && setState({ status: "failed" }),
    );
    return () => {
      live = false;
    };
  }, [month]);

  const data = state.status === "ready" ? state.data : null;
  const first = data?.firstPeriodKey ?? null;
  const canGoBack = first !== null && month > first;
  const canGoOn = month < toMonthKey(now);
  const go = (n: number) => navigate.replace(`/archive?month=${shiftMonthKey(month, n)}`);
  const days = daysInMonth(month);
  const today = now.toISOString().slice(0, 10);
  const byDate = new Map(data?.days.map((d) => [d.date, d]));
  const number = (n: number | undefined) => (n === undefined ? "—" : n.toLocaleString());

  return (
    <div className="mx-auto flex w-full max-w-5xl flex-col gap-6 px-6 py-8">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <span className="rounded-full bg-brand/15 px-3 py-1 text-caption font-semibold text-brand">Music archive</span>
          <h1 className="mt-2 text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">{monthTitle(month)}</h1>
        </div>
        <div className="flex gap-2">
          <button type="button" aria-label="Previous month" disabled={!canGoBack} onClick={() => go(-1)} className={cn("rounded-full bg-white/8 p-2 disabled:opacity-40", focusRing)}>
            <ChevronLeft size={18} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Next month" disabled={!canGoOn} onClick={() => go(1)} className={cn("rounded-full bg-white/8 p-2 disabled:opacity-40", focusRing)}>
            <ChevronRight size={18} aria-hidden="true" />
          </button>
        </div>
      </header>
      {state.status === "failed" ? (
        <p className="text-textMuted">Could not load this month. Try again in a moment.</p>
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            <Tile label="Minutes" value={number(data?.totals.minutes)} />
            <Tile label="Plays" value={number(data?.totals.plays)} />
            <Tile label="Days listening" value={data ? `${data.totals.activeDays}/${days}` : "—"} />
            <Tile label="Songs liked" value={number(data?.totals.likedCount)} />
          </div>
          <div role="group" aria-label={`${monthTitle(month)} calendar`} className="grid grid-cols-7 gap-1.5">
            {["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"].map((d) => (
              <div key={d} aria-hidden="true" className="text-center text-caption text-textMuted">
                {d}
              </div>
            ))}
            {Array.from({ length: mondayOffset(`${month}-01`) }, (_, i) => (
              <div key={`blank-${i}`} aria-hidden="true" />
            ))}
            {Array.from({ length: days }, (_, i) => {
              const date = `${month}-${String(i + 1).padStart(2, "0")}`;
              const day = byDate.get(date);
              const played = day !== undefined && day.plays > 0;
              const body = (
                <>
                  {played ? (
                    <span className="absolute inset-0 opacity-50">
                      <DayArtwork urls={day.artworkUrls} />
                    </span>
                  ) : null}
                  <span className="relative font-bold">{i + 1}</span>
                  {played ? <span className="relative hidden text-[10px] md:block">{day.minutes} min</span> : null}
                </>
              );
              const cell = cn(
                "relative flex aspect-square flex-col justify-between overflow-hidden rounded-lg p-1.5 text-left text-caption",
                played ? "bg-white/10 hover:bg-white/16" : "bg-white/4 text-textMuted",
                date === today && "outline outline-2 outline-brand",
              );
              return played ? (
                <button key={date} type="button" className={cn(cell, focusRing)} aria-label={`${date}: ${day.minutes} minutes, ${day.plays} plays`} onClick={() => setOpenDay(date)}>
                  {body}
                </button>
              ) : (
                <div key={date} className={cell} aria-label={`${date}: nothing played`} role="img">
                  {body}
                </div>
              );
            })}
          </div>
          {state.status === "loading" ? (
            <p role="status" className="flex items-center gap-2 text-textMuted">
              <Loader2 size={16} className="animate-spin motion-reduce:animate-none" aria-hidden="true" /> Gathering the month…
            </p>
          ) : data && data.totals.plays === 0 ? (
            <p className="text-textMuted">Nothing played this month.</p>
          ) : null}
          {data && data.events.length > 0 ? (
            <section className="flex flex-col gap-4">
              <h2 className="text-section font-bold text-textBright">Moments</h2>
              {groupByDate(data.events).map((group) => (
                <div key={group.date} className="flex flex-col gap-2">
                  <h3 className="text-caption font-semibold text-textMuted">{utc({ weekday: "short", day: "numeric", month: "short" }).format(atNoonUtc(group.date))}</h3>
                  <ul className="flex flex-col gap-1">
                    {group.items.map((event, i) => {
                      const Icon = eventIcons[event.type];
                      return (
                        <li key={`${event.at}-${i}`}>
                          <InAppLink href={event.href} className="flex items-center gap-3 rounded-lg p-2 hover:bg-white/6">
                            {event.artworkUrl ? (
                              <img src={resolveArtworkUrl(event.artworkUrl, 96)} alt="" className="h-10 w-10 rounded object-cover" />
                            ) : (
                              <Icon size={20} aria-hidden="true" />
                            )}
                            <span className="flex items-center gap-1 text-caption text-textMuted">
                              <Icon size={12} fill={event.type === "liked" ? "currentColor" : "none"} aria-hidden="true" />
                              {eventLabels[event.type]}
                            </span>
                            <span className="min-w-0">
                              <span className="block truncate text-textBright">{event.title}</span>
                              {event.subtitle ? <span className="block truncate text-caption text-textMuted">{event.subtitle}</span> : null}
                            </span>
                          </InAppLink>
                        </li>
                      );
                    })}
                  </ul>
                </div>
              ))}
            </section>
          ) : null}
        </>
      )}
      <DayDialog date={openDay} onClose={() => setOpenDay(null)} />
    </div>
  );
}
