// The statistics screen's own arithmetic: time formats, the time-of-day summary, the heatmap
// grid and its streaks. Every other figure comes from the service.
import type { ListenerPersona, StatsPeriod } from "@/api/contracts";

export const statsPeriods: readonly { value: StatsPeriod; label: string }[] = [
  { value: "7d", label: "7 Days" },
  { value: "30d", label: "30 Days" },
  { value: "90d", label: "90 Days" },
  { value: "1y", label: "1 Year" },
  { value: "all", label: "All Time" },
];

export function parseStatsPeriod(value: string | null): StatsPeriod {
  return statsPeriods.find((p) => p.value === value)?.value ?? "30d";
}

export function formatListeningTime(ms: number): string {
  if (ms < 60_000) return "< 1 min";
  const m = Math.floor(ms / 60_000);
  const h = Math.floor(m / 60);
  const r = m % 60;
  if (h === 0) return `${r} min`;
  return r === 0 ? `${h} hr` : `${h} hr ${r} min`;
}

export function formatSessionLength(ms: number): string {
  if (ms < 60_000) return "< 1m";
  const m = Math.floor(ms / 60_000);
  const h = Math.floor(m / 60);
  return h > 0 ? `${h}h ${m % 60}m` : `${m}m`;
}

export function hourLabel(hour: number): string {
  if (hour === 0) return "12 AM";
  if (hour === 12) return "12 PM";
  return hour > 12 ? `${hour - 12} PM` : `${hour} AM`;
}

export const weekdayNames = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

const dayParts = [
  { part: "morning", from: 6, listener: "a morning listener", range: "6 AM and noon" },
  { part: "afternoon", from: 12, listener: "an afternoon listener", range: "noon and 6 PM" },
  { part: "night", from: 0, listener: "a night owl", range: "midnight and 6 AM" },
  { part: "evening", from: 18, listener: "an evening listener", range: "6 PM and midnight" },
] as const;

/** Which quarter of the day wins (ties go to the earlier entry of `dayParts`) and its share. */
export function hourSummary(hours: readonly number[]): { listener: string; range: string; share: number } {
  const sum = (from: number) => hours.slice(from, from + 6).reduce((a, b) => a + b, 0);
  const total = hours.reduce((a, b) => a + b, 0) || 1;
  let best: (typeof dayParts)[number] = dayParts[0];
  for (const part of dayParts) if (sum(part.from) > sum(best.from)) best = part;
  return { listener: best.listener, range: best.range, share: Math.round((sum(best.from) / total) * 100) };
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** A local calendar date written "YYYY-MM-DD". */
export function localDateKey(date: Date): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

export interface HeatmapCell {
  key: string;
  date: Date;
  msPlayed: number;
  plays: number;
}

/**
 * One cell per local day from the Sunday starting the week 364 days before today up to today.
 * Days are stepped by calendar date: adding 86,400,000 ms would slip a day on the night the
 * clocks change.
 */
export function heatmapCells(entries: readonly { date: string; msPlayed: number; plays: number }[], now: Date): HeatmapCell[] {
  const byDate = new Map(entries.map((e) => [e.date, e]));
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const first = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 364);
  first.setDate(first.getDate() - first.getDay());
  const cells: HeatmapCell[] = [];
  for (let day = first; day <= today; day = new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1)) {
    const key = localDateKey(day);
    const entry = byDate.get(key);
    cells.push({ key, date: day, msPlayed: entry?.msPlayed ?? 0, plays: entry?.plays ?? 0 });
  }
  return cells;
}

export function heatLevel(msPlayed: number, max: number): 0 | 1 | 2 | 3 | 4 {
  if (msPlayed <= 0) return 0;
  const ratio = msPlayed / Math.max(1, max);
  if (ratio < 0.25) return 1;
  if (ratio < 0.5) return 2;
  if (ratio < 0.75) return 3;
  return 4;
}

/** Longest run of listening days, and the run ending today (an empty today does not break it). */
export function streaks(cells: readonly { msPlayed: number }[]): { longest: number; current: number } {
  let longest = 0;
  let run = 0;
  for (const cell of cells) {
    run = cell.msPlayed > 0 ? run + 1 : 0;
    longest = Math.max(longest, run);
  }
  let current = 0;
  for (let i = cells.length - 1; i >= 0; i -= 1) {
    if (cells[i].msPlayed > 0) current += 1;
    else if (i !== cells.length - 1) break;
  }
  return { longest, current };
}

/** The badge of a rising or cooling artist. */
export function shiftBadge(artist: { isNew: boolean; shiftPercent: number | null }): string {
  if (artist.isNew) return "NEW";
  const value = Math.round(artist.shiftPercent ?? 0);
  return `${value > 0 ? "+" : ""}${value}%`;
}

export const listenerPersonas: Record<ListenerPersona, { label: string; description: string; color: string }> = {
  explorer: { label: "Explorer", description: "You actively seek out new artists and genres, rarely sticking to the same tracks.", color: "#3b82f6" },
  nostalgic: { label: "Nostalgic", description: "You gravitate heavily towards older releases and familiar favorites.", color: "#f59e0b" },
  loyalist: { label: "Loyalist", description: "You have a tight circle of favorite artists and play their catalogs extensively.", color: "#ef4444" },
  trendsetter: { label: "Trendsetter", description: "You are constantly listening to the newest releases before they go mainstream.", color: "#eab308" },
  eclectic: { label: "Eclectic", description: "Your taste spans a massive variety of genres with no clear boundaries.", color: "#a855f7" },
  specialist: { label: "Specialist", description: "You dive extremely deep into a specific genre or sound.", color: "#10b981" },
  night_owl: { label: "Night Owl", description: "Your listening activity peaks late into the night.", color: "#6366f1" },
  early_bird: { label: "Early Bird", description: "You start your day with music, peaking in the morning hours.", color: "#f97316" },
  replayer: { label: "Replay Addict", description: "When you find a song you love, you play it on repeat indefinitely.", color: "#ec4899" },
  completionist: { label: "Completionist", description: "You always listen to songs all the way through without skipping.", color: "#14b8a6" },
};

export function personaOf(key: string): { key: ListenerPersona; label: string; description: string; color: string } {
  const known = key in listenerPersonas ? (key as ListenerPersona) : "eclectic";
  return { key: known, ...listenerPersonas[known] };
}

/** The persona sentence of the DNA card. */
export function personaSentence(
  key: ListenerPersona,
  rates: { completion: number; skip: number; discovery: number; repeat: number },
): string {
  if (key === "completionist") return `You finished ${rates.completion}% of the tracks you started and skipped only ${rates.skip}%.`;
  if (key === "explorer") return `You listened to a wide variety of artists this period, with a ${rates.discovery}% discovery rate.`;
  if (key === "replayer") return `Your repeat listening rate is ${rates.repeat}%. When you find a groove, you stick to it.`;
  return listenerPersonas[key].description;
}
