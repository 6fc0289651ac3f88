import { useCallback, useMemo, useState } from "react";
import { GitCompare, Pause, Play, RotateCcw } from "lucide-react";
import { AppLink, PageSkeleton, cn } from "@/design";
import { ComparePicker, type CompareOption } from "../components/ComparePicker";
import { DnaLandscape } from "../components/DnaLandscape";
import { GenresCard, HoursCard, MonthCard, MoodCard, TopArtistsCard, TraitsCard } from "../components/DnaCards";
import { focusRing } from "../components/ui";
import { useDnaEvolution, useTimeline } from "../hooks/useDnaEvolution";
import { buildGenreSeries } from "../lib/landscape";
import { monthTitle } from "../lib/monthKeys";

export function DnaScreen() {
  const state = useDnaEvolution();
  const months = useMemo(() => (state.status === "ready" ? state.data.months : []), [state]);
  const [picked, setPicked] = useState<number | null>(null);
  const [compare, setCompare] = useState<number | null>(null);
  const [autoRotate, setAutoRotate] = useState(false);
  const [resetSignal, setResetSignal] = useState(0);
  const selected = picked ?? months.length - 1;
  const select = useCallback((i: number) => setPicked(i), []);
  const timeline = useTimeline(months.length, selected, select);
  const model = useMemo(() => {
    const names = new Map<string, string>();
    for (const m of months) for (const g of m.genres) names.set(g.slug, g.name);
    return buildGenreSeries(months, names);
  }, [months]);
  const stopTurning = useCallback(() => setAutoRotate(false), []);

  if (state.status === "loading") {
    return (
      <div aria-label="Mapping your listening" role="status">
        <PageSkeleton kind="insight" />
      </div>
    );
  }
  if (state.status === "failed") return <p className="px-6 py-16 text-center text-textMuted">Could not load your Music DNA. Try again in a moment.</p>;
  if (months.length === 0) {
    return (
      <div className="mx-auto flex max-w-md flex-col gap-2 px-6 py-16 text-center">
        <h1 className="text-feature font-bold text-textBright">Your Music DNA starts with your first song</h1>
        <p className="text-textMuted">Listen for a while and come back: every month adds a ridge to your landscape.</p>
      </div>
    );
  }

  const pending = state.data.pendingMonths;
  const month = months[selected];
  const compared = compare === null ? null : months[compare];
  const colorOf = (slug: string | undefined) => model.genres.find((g) => g.slug === slug)?.color ?? "#5a5a5a";
  const options: CompareOption[] = [
    { value: "", label: "Compare with…", hint: "None" },
    ...months
      .map((m, i) => ({ value: String(i), label: monthTitle(m.periodKey), hint: `${m.minutes.toLocaleString()} min`, color: colorOf(m.genres[0]?.slug), disabled: i === selected }))
      .reverse(),
  ];
  const short = (i: number) => monthTitle(months[i].periodKey, "short");

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-6 py-8">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <span className="rounded-full bg-brand/15 px-3 py-1 text-caption font-semibold text-brand">Music DNA</span>
          <h1 className="mt-2 text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">How your taste moved</h1>
          <p className="text-textMuted">
            {short(0)} to {short(months.length - 1)} · {months.length} {months.length === 1 ? "month" : "months"}
            {pending > 0 ? ` · ${pending} more on the way` : ""}
          </p>
        </div>
        <AppLink href="/time-machine" className={cn("rounded-full bg-white/8 px-4 py-2 text-sm font-semibold text-textBright hover:bg-white/12", focusRing)}>
          Open the Time Machine
        </AppLink>
      </header>

      <section className="relative h-[420px] rounded-3xl border border-white/8 bg-black/40">
        {/* No overflow clip: the canvas clears its own corners, where a clip would cost each frame dearly. */}
        <DnaLandscape model={model} selected={selected} compare={compare} autoRotate={autoRotate} onInteract={stopTurning} resetSignal={resetSignal} />
        {/* The legend and the view's controls share one row: the legend wraps in what the controls leave, so a narrow window never lays one over the other. */}
        <div className="pointer-events-none absolute inset-x-3 top-3 flex items-start gap-2">
          <ul className="flex min-w-0 flex-1 flex-wrap gap-1" aria-label="Genres">
            {model.genres.map((g) => (
              <li key={g.slug} className="flex items-center gap-1 rounded-full bg-black/50 px-2 py-0.5 text-caption text-textBright">
                <span className="h-2 w-2 rounded-full" style={{ background: g.color }} aria-hidden="true" />
                {g.name}
              </li>
            ))}
          </ul>
          <div className="pointer-events-auto flex shrink-0 flex-wrap justify-end gap-2">
            <label className="flex items-center gap-2 rounded-full bg-black/50 px-3 py-1 text-caption text-textBright">
              <input type="checkbox" checked={autoRotate} onChange={(e) => setAutoRotate(e.target.checked)} className="accent-brand" />
              Turn slowly
            </label>
            <button type="button" onClick={() => setResetSignal((n) => n + 1)} className={cn("flex items-center gap-1 rounded-full bg-black/50 px-3 py-1 text-caption text-textBright", focusRing)}>
              <RotateCcw size={12} aria-hidden="true" /> Reset the view
            </button>
          </div>
        </div>
        <p className="pointer-events-none absolute bottom-3 left-3 text-caption text-textMuted">Drag to turn · scroll to zoom · double-click to reset</p>
      </section>

      <div className="flex flex-wrap items-center gap-4">
        <button
          type="button"
          onClick={timeline.toggle}
          aria-label={timeline.playing ? "Pause the timeline" : "Play the timeline"}
          className={cn("rounded-full bg-brand p-3 text-black", focusRing)}
        >
          {timeline.playing ? <Pause size={18} aria-hidden="true" /> : <Play size={18} aria-hidden="true" />}
        </button>
        <div className="flex min-w-64 flex-1 flex-col gap-1">
          <input
            type="range"
            aria-label="Month"
            aria-valuetext={monthTitle(month.periodKey)}
            min={0}
            max={months.length - 1}
            value={selected}
            onChange={(e) => {
              timeline.stop();
              setPicked(Number(e.target.value));
            }}
            className="accent-brand"
          />
          <div className="flex justify-between text-caption text-textMuted">
            <span>{short(0)}</span>
            <span className="font-semibold text-textBright">{monthTitle(month.periodKey)}</span>
            <span>{short(months.length - 1)}</span>
          </div>
        </div>
        <ComparePicker
          label="Compare with"
          placeholder="Compare with…"
          icon={GitCompare}
          value={compare === null ? "" : String(compare)}
          options={options}
          onChange={(v) => setCompare(v === "" ? null : Number(v))}
        />
      </div>

      <div key={`${selected}-${compare}`} className="grid animate-[insight-fade_0.3s_ease-out] gap-4 motion-reduce:animate-none md:grid-cols-2 xl:grid-cols-3">
        <MonthCard month={month} compared={compared} />
        <GenresCard month={month} compared={compared} model={model} />
        <MoodCard months={months} selected={selected} compare={compare} />
        <TraitsCard months={months} selected={selected} compare={compare} />
        <HoursCard month={month} compared={compared} />
        <TopArtistsCard month={month} />
      </div>
    </div>
  );
}
