// The pieces of the Sound Capsule screens.
import { useEffect, useMemo } from "react";
import { Loader2 } from "lucide-react";
import type { CapsulePayload, CapsuleResponse, CapsuleTrack } from "@/api/contracts";
import { cn, formatCount, useAppNavigate } from "@/design";
import { namedTrackView } from "./ui";

export const pendingRefreshMs = 3000;

/** The ready payload of a capsule answer, or null while it is being prepared. */
export const readyPayload = (capsule: CapsuleResponse | undefined): CapsulePayload | null =>
  capsule?.status === "ready" ? capsule.payload : null;

/** "Cooking your stats": shown while the service prepares a month; reloads what is on screen until it is ready. */
export function PendingPanel({ period }: { period: string }) {
  const { refresh } = useAppNavigate();
  useEffect(() => {
    const timer = setInterval(refresh, pendingRefreshMs);
    return () => clearInterval(timer);
  }, [refresh]);
  return (
    <div role="status" className="flex flex-col items-center gap-3 rounded-3xl border border-white/8 bg-white/4 px-6 py-14 text-center">
      <Loader2 size={28} className="animate-spin text-brand motion-reduce:animate-none" aria-hidden="true" />
      <p className="text-feature font-bold text-textBright">Cooking your stats...</p>
      <p className="max-w-md text-caption text-textMuted">Our background workers are crunching your listening history for {period}.</p>
    </div>
  );
}

/** "10k min" from 10000 minutes on, else the number in the user's locale. */
export function chipMinutes(minutes: number): string {
  return `${minutes >= 10_000 ? `${Math.round(minutes / 1000)}k` : formatCount(minutes)} min`;
}

export const hoursAndMinutes = (minutes: number) => `${Math.floor(minutes / 60)}h ${minutes % 60}min`;

export const capsuleTrackView = (t: CapsuleTrack) => namedTrackView(t.providerTrackId, t);

/** The chart's scale: the largest day, twice the average, and at least 10 minutes. */
export function dailyScale(days: readonly { minutes: number }[], average: number): number {
  return Math.max(...days.map((d) => d.minutes), 2 * average, 10);
}

/**
 * The month's minutes a day: the total over the chart's days (the service's whole-minute figure
 * said 0 for a month of 12 minutes), its own figure when there are no days.
 */
export function dailyAverageMinutes(minutes: number, days: number, reported: number): number {
  return days > 0 ? minutes / days : reported;
}

/** Whole minutes in the user's locale, as the screen gives the total; "<1" for a little under a minute. */
export function averageMinutesText(average: number): string {
  return average > 0 && average < 0.5 ? "<1" : formatCount(Math.round(average));
}

export function CapsuleDailyChart({ dailyData, dailyAverage: reported, minutes }: { dailyData: CapsulePayload["dailyData"]; dailyAverage: number; minutes: number }) {
  const dailyAverage = dailyAverageMinutes(minutes, dailyData.length, reported);
  const average = averageMinutesText(dailyAverage);
  const scale = dailyScale(dailyData, dailyAverage);
  const peak = useMemo(() => Math.max(0, ...dailyData.map((d) => d.minutes)), [dailyData]);
  return (
    <figure className="flex flex-col gap-2" aria-label={`Daily average: ${average}min`}>
      <figcaption className="text-caption text-textMuted">Daily average: {average}min</figcaption>
      <div className="relative h-48">
        {[1, 0.5].map((f) => (
          // Each label hangs below its grid line, so the top one stays inside the chart, clear of the caption above it.
          <div key={f} className="absolute inset-x-0 border-t border-white/8 text-[10px] text-textMuted" style={{ top: `${(1 - f) * 100}%` }}>
            {Math.ceil(scale * f)}
          </div>
        ))}
        <div className="absolute inset-x-0 z-10 border-t border-white text-[10px] text-white" style={{ bottom: `${(dailyAverage / scale) * 100}%` }}>
          {average}
        </div>
        <div className="absolute inset-0 flex items-end gap-[2px]">
          {dailyData.map((d, i) => (
            <div
              key={d.date}
              data-testid="capsule-day"
              title={`Day ${d.day}: ${d.minutes}m`}
              className={cn("flex-1 origin-bottom animate-[insight-grow_0.4s_ease-out_both] rounded-t motion-reduce:animate-none", d.minutes === peak && peak > 0 ? "bg-brand" : "bg-brand/40")}
              style={{ height: `${(d.minutes / scale) * 100}%`, animationDelay: `${i * 20}ms` }}
            />
          ))}
        </div>
      </div>
      <div className="flex justify-between text-caption text-textMuted">
        {["1", "8", "15", "22", String(dailyData.length)].map((t, i) => (
          <span key={i}>{t}</span>
        ))}
      </div>
    </figure>
  );
}

/** The comparison with the average listener; a baseline of 0 counts as 600 minutes. */
export function CapsuleComparison({ minutes, baselineMinutes, percentMore, percentLess }: Pick<CapsulePayload, "minutes" | "baselineMinutes" | "percentMore" | "percentLess">) {
  const baseline = baselineMinutes || 600;
  const more = percentMore > 0;
  return (
    <section className="flex flex-col items-center gap-4 rounded-3xl border border-white/8 bg-white/4 p-6 text-center">
      <p className="text-feature font-bold text-textBright">
        {more ? `You listen to ${percentMore}% more music than the average Tarvello listener.` : `You listen to ${percentLess}% less music than the average Tarvello listener.`}
      </p>
      <svg viewBox="0 0 200 200" width="200" height="200" aria-hidden="true">
        <defs>
          <pattern id="capsule-stripes" width="8" height="8" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
            <line x1="0" y1="0" x2="0" y2="8" stroke="#1ed760" strokeOpacity="0.4" strokeWidth="3" />
          </pattern>
        </defs>
        <circle cx="100" cy="100" r={more ? 50 : 80} fill="url(#capsule-stripes)" />
        <circle cx="100" cy="100" r={more ? 80 : 50} fill="#2b7fff" fillOpacity="0.85" />
      </svg>
      <dl className="grid grid-cols-2 gap-6">
        <div>
          <dt className="text-caption text-textMuted">Your music time</dt>
          <dd className="font-bold text-textBright">{hoursAndMinutes(minutes)}</dd>
        </div>
        <div>
          <dt className="text-caption text-textMuted">Tarvello average</dt>
          <dd className="font-bold text-textBright">{hoursAndMinutes(baseline)}</dd>
        </div>
      </dl>
    </section>
  );
}
