// The Music DNA screen's cards for the selected month.
import type { DnaMonth } from "@/api/contracts";
import { cn, countNoun } from "@/design";
import { archetypeLabel, changeBadge, clockSpokes, dnaTraits, genreShareIn, moodMapPoints, moodStyles, percentText, sparkline } from "../lib/dna";
import type { GenreSeries } from "../lib/landscape";
import { monthTitle } from "../lib/monthKeys";
import { ArtistAvatar, Card } from "./ui";

function Change({ current, compared }: { current: number; compared: number | null | undefined }) {
  const badge = changeBadge(current, compared);
  return badge ? <span className={cn("text-caption font-semibold", badge.positive ? "text-brand" : "text-negative")}>{badge.text}</span> : null;
}

export function MonthCard({ month, compared }: { month: DnaMonth; compared: DnaMonth | null }) {
  return (
    <Card title={monthTitle(month.periodKey)}>
      <p className="text-feature font-bold text-brand">{archetypeLabel(month.archetype)}</p>
      <p className="text-caption text-textMuted">
        {countNoun(month.minutes, "minute")} · {countNoun(month.uniqueTracks, "song")} · {countNoun(month.uniqueArtists, "artist")}
      </p>
      {compared ? (
        <p className="text-caption text-textMuted">
          vs {monthTitle(compared.periodKey)}: {countNoun(compared.minutes, "minute")}, {compared.archetype === null ? "no archetype" : archetypeLabel(compared.archetype)}
        </p>
      ) : null}
      {month.newArtists.length > 0 ? (
        <div className="flex flex-col gap-1">
          <span className="text-caption font-semibold text-textMuted">New to you</span>
          <ul className="flex flex-wrap gap-1">
            {month.newArtists.map((name) => (
              <li key={name} className="rounded-full bg-white/8 px-2 py-0.5 text-caption text-textBright">
                {name}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </Card>
  );
}

export function GenresCard({ month, compared, model }: { month: DnaMonth; compared: DnaMonth | null; model: GenreSeries }) {
  return (
    <Card title="Genres">
      {month.genres.length === 0 ? (
        <p className="text-caption text-textMuted">No genre data for this month's songs yet.</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {month.genres.slice(0, 6).map((g) => (
            <li key={g.slug} className="flex flex-col gap-1">
              <span className="flex items-center justify-between text-caption">
                <span className="text-textBright">{g.name}</span>
                <span className="flex gap-2">
                  <span className="text-textMuted">{percentText(g.share)}</span>
                  {compared ? <Change current={g.share} compared={genreShareIn(compared, g.slug)} /> : null}
                </span>
              </span>
              <span className="h-1.5 rounded-full bg-white/8">
                <span
                  className="block h-full rounded-full"
                  style={{ width: `${Math.max(2, g.share * 100)}%`, background: model.genres.find((x) => x.slug === g.slug)?.color ?? "#1ed760" }}
                />
              </span>
            </li>
          ))}
        </ul>
      )}
      <p className="text-caption text-textMuted">{percentText(month.genreCoverage)} of this month's listening has a known genre.</p>
    </Card>
  );
}

const quadrants = [
  { x: 0, y: 0, color: "#ff5a4e", label: "Intense" },
  { x: 50, y: 0, color: "#ffd23f", label: "Upbeat" },
  { x: 0, y: 50, color: "#7c8cff", label: "Melancholic" },
  { x: 50, y: 50, color: "#28d7ff", label: "Calm" },
];

export function MoodCard({ months, selected, compare }: { months: DnaMonth[]; selected: number; compare: number | null }) {
  const points = moodMapPoints(months);
  const month = months[selected];
  return (
    <Card title="Mood">
      <svg viewBox="0 0 100 100" role="img" aria-label="Energy against positivity by month" className="aspect-square w-full max-w-64 self-center">
        {quadrants.map((q) => (
          <g key={q.label}>
            <rect x={q.x} y={q.y} width="50" height="50" fill={q.color} fillOpacity="0.07" />
            <text x={q.x + 25} y={q.y + 8} textAnchor="middle" fontSize="5" className="fill-textMuted">
              {q.label}
            </text>
          </g>
        ))}
        <polyline points={points.map((p) => `${p.x},${p.y}`).join(" ")} fill="none" className="stroke-white/20" strokeWidth="0.6" />
        {points.map((p) => {
          const kind = p.index === selected ? "selected" : p.index === compare ? "compare" : "other";
          return (
            <circle
              key={p.index}
              data-kind={kind}
              cx={p.x}
              cy={p.y}
              r={kind === "selected" ? 2.6 : kind === "compare" ? 2.2 : 1.1}
              className={kind === "selected" ? "fill-brand" : kind === "compare" ? "fill-white" : "fill-white/35"}
            />
          );
        })}
      </svg>
      <ul className="flex flex-wrap gap-2">
        {month.moods.map((m) => (
          <li key={m.mood} className="flex items-center gap-1 text-caption">
            <span className="h-2 w-2 rounded-full" style={{ background: moodStyles[m.mood].color }} aria-hidden="true" />
            <span className="text-textBright">{moodStyles[m.mood].label}</span>
            <span className="text-textMuted">{percentText(m.share)}</span>
          </li>
        ))}
      </ul>
      <p className="text-caption text-textMuted">Energy and positivity are estimated from the genres you played.</p>
    </Card>
  );
}

export function TraitsCard({ months, selected, compare }: { months: DnaMonth[]; selected: number; compare: number | null }) {
  const month = months[selected];
  const compared = compare === null ? null : months[compare];
  return (
    <Card title="Traits over time">
      <ul className="flex flex-col gap-3">
        {dnaTraits.map((trait) => {
          const value = month.traits[trait.key];
          const other = compared?.traits[trait.key] ?? null;
          const line = sparkline(months.map((m) => m.traits[trait.key]));
          const dot = line.find((p) => p.index === selected);
          return (
            <li key={trait.key} className="flex items-center gap-3" title={trait.hint}>
              <span className="w-24 text-caption text-textBright">{trait.label}</span>
              <span className="w-10 text-caption text-textMuted">{percentText(value)}</span>
              <span className="w-8">{value !== null && other !== null ? <Change current={value} compared={other} /> : null}</span>
              <svg viewBox="0 0 100 30" className="h-6 flex-1" aria-hidden="true" preserveAspectRatio="none">
                <polyline points={line.map((p) => `${p.x},${p.y}`).join(" ")} fill="none" className="stroke-white/50" strokeWidth="1.2" />
                {dot ? <circle cx={dot.x} cy={dot.y} r="2" fill="var(--color-brand, #1ed760)" /> : null}
              </svg>
            </li>
          );
        })}
      </ul>
    </Card>
  );
}

export function HoursCard({ month, compared }: { month: DnaMonth; compared: DnaMonth | null }) {
  const scale = Math.max(1, ...month.hours, ...(compared?.hours ?? []));
  const weekMax = Math.max(1, ...month.weekdays);
  return (
    <Card title="When you listened">
      <svg viewBox="0 0 100 100" role="img" aria-label="Listening by hour of the day" className="aspect-square w-full max-w-56 self-center">
        <circle cx="50" cy="50" r="18" fill="none" className="stroke-white/15" />
        {compared
          ? clockSpokes(compared.hours, scale).map((s, i) => <line key={`c${i}`} {...s} className="stroke-white/25" strokeWidth="2.6" strokeLinecap="round" />)
          : null}
        {clockSpokes(month.hours, scale).map((s, i) => (
          <line key={i} {...s} stroke="var(--color-brand, #1ed760)" strokeWidth="1.6" strokeLinecap="round" />
        ))}
        {[
          ["00", 50, 50 - 13],
          ["06", 50 + 13, 50],
          ["12", 50, 50 + 13],
          ["18", 50 - 13, 50],
        ].map(([t, x, y]) => (
          <text key={t} x={x} y={Number(y) + 1.5} textAnchor="middle" fontSize="4.5" className="fill-textMuted">
            {t}
          </text>
        ))}
      </svg>
      <div className="flex h-20 items-end gap-1">
        {["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"].map((d, i) => (
          <div key={d} className="flex flex-1 flex-col items-center gap-1">
            <div className="w-full rounded-t bg-brand/60" style={{ height: `${((month.weekdays[i] ?? 0) / weekMax) * 56}px` }} />
            <span className="text-[10px] text-textMuted">{d}</span>
          </div>
        ))}
      </div>
    </Card>
  );
}

export function TopArtistsCard({ month }: { month: DnaMonth }) {
  return (
    <Card title="Top artists">
      <ol className="flex flex-col gap-2">
        {month.artists.map((a, i) => (
          <li key={a.name} className="flex items-center gap-3">
            <span className="w-5 text-caption text-textMuted">{i + 1}</span>
            <ArtistAvatar name={a.name} imageUrl={a.imageUrl} size={44} />
            <span className="min-w-0">
              <span className="block truncate text-textBright">{a.name}</span>
              <span className="block text-caption text-textMuted">
                {percentText(a.share)} · {a.plays} plays
              </span>
            </span>
          </li>
        ))}
      </ol>
    </Card>
  );
}
