import { useEffect, useRef } from "react";
import { ChevronLeft, ChevronRight, Music2, TrendingDown, TrendingUp } from "lucide-react";
import { largeArtworkWidth, resolveArtworkUrl } from "@/api";
import type { CapsuleMonth, CapsulePayload } from "@/api/contracts";
import { useCapsuleQuery } from "../api/capsule";
import { useCapsuleMonthsQuery } from "../api/capsuleMonths";
import { AppLink, QueryView, cn, countNoun, useQueryParams } from "@/design";
import { chipMinutes, PendingPanel, readyPayload } from "../components/capsule";
import { focusRing } from "../components/ui";
import { adjacentMonths, capsulePath, clampMonthKey, monthLabel, monthTitle } from "../lib/monthKeys";

function CapsuleMonthNav({ periodKey, months }: { periodKey: string; months: CapsuleMonth[] }) {
  const { older, newer } = adjacentMonths(
    months.map((m) => m.periodKey),
    periodKey,
  );
  const stripRef = useRef<HTMLOListElement>(null);
  useEffect(() => {
    const chip = stripRef.current?.querySelector<HTMLElement>('[aria-current="page"]');
    chip?.scrollIntoView?.({ behavior: "smooth", inline: "center", block: "nearest" });
  }, [periodKey]);
  const navButton = (key: string | null, label: string, Icon: typeof ChevronLeft) =>
    key ? (
      <AppLink href={capsulePath(key)} aria-label={label} className={cn("rounded-full bg-white/8 p-2 hover:bg-white/12", focusRing)}>
        <Icon size={18} aria-hidden="true" />
      </AppLink>
    ) : (
      <span aria-label={label} aria-disabled="true" role="link" className="rounded-full bg-white/4 p-2 opacity-40">
        <Icon size={18} aria-hidden="true" />
      </span>
    );
  return (
    <nav aria-label="Months" className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        {navButton(older, "Previous month", ChevronLeft)}
        <h1 className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">{monthTitle(periodKey)}</h1>
        {navButton(newer, "Next month", ChevronRight)}
      </div>
      {months.length > 1 ? (
        <ol ref={stripRef} className="flex gap-2 overflow-x-auto pb-1">
          {months.map((m, i) => {
            const { month, year } = monthLabel(m.periodKey, "short");
            const showYear = i === 0 || months[i - 1].periodKey.slice(0, 4) !== m.periodKey.slice(0, 4);
            const current = m.periodKey === periodKey;
            return (
              <li key={m.periodKey} className="shrink-0">
                <AppLink
                  href={capsulePath(m.periodKey)}
                  aria-current={current ? "page" : undefined}
                  className={cn("flex flex-col rounded-xl px-3 py-2 text-caption", current ? "bg-brand text-black" : "bg-white/6 text-textBase hover:bg-white/10", focusRing)}
                >
                  <span className="font-bold">{showYear ? `${month} ${year}` : month}</span>
                  <span>{chipMinutes(m.minutes)}</span>
                </AppLink>
              </li>
            );
          })}
        </ol>
      ) : null}
    </nav>
  );
}

function NothingPlayedYet() {
  return (
    <div className="rounded-3xl border border-white/8 bg-white/4 px-6 py-14 text-center">
      <p className="text-feature font-bold text-textBright">Nothing played this month yet</p>
      <p className="text-caption text-textMuted">Your capsule fills in as you listen.</p>
    </div>
  );
}

function CapsuleOverview({ periodKey, payload }: { periodKey: string; payload: CapsulePayload }) {
  if (payload.minutes === 0 && payload.topTrack === null) return <NothingPlayedYet />;
  const base = `/capsule/${encodeURIComponent(periodKey)}`;
  const artistImage = payload.topArtist?.imageUrl ? resolveArtworkUrl(payload.topArtist.imageUrl, largeArtworkWidth) : null;
  const tile = cn("relative flex min-h-40 flex-col justify-end overflow-hidden rounded-3xl border border-white/8 bg-white/4 p-5 hover:bg-white/8", focusRing);
  const backdrop = (url: string | null) => (url ? <img src={url} alt="" className="absolute inset-0 h-full w-full object-cover opacity-25" /> : null);
  const delta = payload.rankDelta;
  return (
    <div className="flex flex-col gap-4">
      <AppLink href={`${base}/time-listened`} className={tile}>
        <span className="text-caption text-textMuted">Time listened</span>
        <span className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">{countNoun(payload.minutes, "minute")}</span>
      </AppLink>
      <div className="grid gap-4 sm:grid-cols-2">
        <AppLink href={`${base}/artists`} className={tile}>
          {backdrop(artistImage)}
          <span className="relative text-caption text-textMuted">Top Artist</span>
          <span className="relative flex items-center gap-2 text-feature font-bold text-textBright">
            {payload.topArtist?.name ?? "Unknown"}
            {delta?.trend === "up" ? (
              <span className="flex items-center gap-1 rounded-full bg-brand/20 px-2 text-caption text-brand">
                <TrendingUp size={12} aria-label="Up" />
                {delta.positions}
              </span>
            ) : delta?.trend === "down" ? (
              <span className="flex items-center gap-1 rounded-full bg-negative/20 px-2 text-caption text-negative">
                <TrendingDown size={12} aria-label="Down" />
                {delta.positions}
              </span>
            ) : null}
          </span>
        </AppLink>
        <AppLink href={`${base}/tracks`} className={tile}>
          {backdrop(payload.topTrack?.artworkUrl ? resolveArtworkUrl(payload.topTrack.artworkUrl, largeArtworkWidth) : null)}
          <span className="relative text-caption text-textMuted">Top Track</span>
          <span className="relative text-feature font-bold text-textBright">{payload.topTrack?.title ?? "Unknown"}</span>
        </AppLink>
      </div>
      {payload.insights[0] && artistImage ? (
        <div className="relative flex h-[400px] items-end overflow-hidden rounded-3xl">
          <img src={artistImage} alt="" className="absolute inset-0 h-full w-full object-cover" />
          <p className="relative w-full bg-gradient-to-t from-black/80 to-transparent p-6 text-feature font-bold text-white">{payload.insights[0]}</p>
        </div>
      ) : null}
    </div>
  );
}

function EarlierCapsuleCard({ month }: { month: CapsuleMonth }) {
  const { month: name, year } = monthLabel(month.periodKey);
  const image = month.topArtistImageUrl ?? month.topTrackArtworkUrl;
  return (
    <AppLink href={capsulePath(month.periodKey)} className={cn("relative flex aspect-square flex-col justify-end overflow-hidden rounded-2xl bg-white/6 p-3 hover:bg-white/10", focusRing)}>
      {image ? (
        <img src={resolveArtworkUrl(image, 256)} alt="" className="absolute inset-0 h-full w-full object-cover opacity-40" />
      ) : (
        <Music2 size={32} className="absolute right-3 top-3 text-textMuted" aria-hidden="true" />
      )}
      <span className="relative text-caption text-textMuted">{year}</span>
      <span className="relative font-bold text-textBright">{name}</span>
      <span className="relative text-caption text-textBase">{chipMinutes(month.minutes)}</span>
      <span className="relative truncate text-caption text-textMuted">{month.status === "ready" ? (month.topArtistName ?? "") : "Being prepared"}</span>
    </AppLink>
  );
}

export function CapsuleScreen() {
  const periodKey = clampMonthKey(useQueryParams().get("period"), new Date());
  const capsule = useCapsuleQuery(periodKey);
  const monthList = useCapsuleMonthsQuery();
  const months = monthList.data?.months ?? [];
  // No month with any listening at all: there is nothing to cook, whatever the month's own answer says.
  const noHistory = monthList.isSuccess && months.length === 0;
  const payload = readyPayload(capsule.data);
  const { month, year } = monthLabel(periodKey);
  const earlier = months.filter((m) => m.periodKey !== periodKey);
  return (
    <div className="mx-auto flex w-full max-w-3xl flex-col gap-8 px-6 py-8">
      <AppLink href="/stats" className={cn("flex items-center gap-1 text-caption font-semibold text-textMuted hover:text-textBright", focusRing)}>
        <ChevronLeft size={16} aria-hidden="true" />
        Your Sound Capsule
      </AppLink>
      <CapsuleMonthNav periodKey={periodKey} months={months} />
      {noHistory && !payload ? (
        <NothingPlayedYet />
      ) : (
        <QueryView isLoading={capsule.isPending} error={capsule.error} hasData={capsule.data !== undefined} onRetry={() => void capsule.refetch()}>
          {payload ? <CapsuleOverview periodKey={periodKey} payload={payload} /> : <PendingPanel period={`${month} ${year}`} />}
        </QueryView>
      )}
      {earlier.length > 0 ? (
        <section className="flex flex-col gap-3">
          <div className="flex items-baseline justify-between">
            <h2 className="text-section font-bold text-textBright">Earlier capsules</h2>
            <span className="text-caption text-textMuted">{earlier.length} months</span>
          </div>
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-3">
            {earlier.map((m) => (
              <EarlierCapsuleCard key={m.periodKey} month={m} />
            ))}
          </div>
        </section>
      ) : null}
    </div>
  );
}
