// Calendar dates ("YYYY-MM-DD") for the archive and the time machine.
import { isCalendarDate, type TimeMachineGranularity } from "@/api/contracts";
import { localDateKey } from "./stats";

export { isCalendarDate };

/** A date read at 12:00 UTC, so that its UTC formatting names the same day everywhere. */
export const atNoonUtc = (date: string) => new Date(`${date.slice(0, 10)}T12:00:00Z`);

export const localToday = (now = new Date()) => localDateKey(now);

const granularities: readonly TimeMachineGranularity[] = ["day", "week", "month", "year"];

/**
 * The time machine's parameters. A "date" that is not a real calendar date is read as today:
 * formatting an invalid date throws, which would take the whole screen down.
 */
export function readTravelParams(g: string | null, date: string | null, today: string): { granularity: TimeMachineGranularity; date: string } {
  const granularity = granularities.find((x) => x === g) ?? "day";
  return { granularity, date: date !== null && isCalendarDate(date) ? date : today };
}

const utc = (options: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat("en-GB", { ...options, timeZone: "UTC" });

export function travelTitle(granularity: TimeMachineGranularity, start: string): string {
  const at = atNoonUtc(start);
  switch (granularity) {
    case "day":
      return utc({ weekday: "long", day: "numeric", month: "long", year: "numeric" }).format(at);
    case "week":
      return `Week of ${utc({ day: "numeric", month: "long", year: "numeric" }).format(at)}`;
    case "month":
      return new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" }).format(at);
    default:
      return String(at.getUTCFullYear());
  }
}

/** "14 Dec 2026" */
export const shortDate = (date: string) => utc({ day: "numeric", month: "short", year: "numeric" }).format(atNoonUtc(date));

/** The same day one to five years earlier, from `firstDate` on. */
export function onThisDay(date: string, firstDate: string | null): { year: string; date: string }[] {
  if (firstDate === null) return [];
  const chips: { year: string; date: string }[] = [];
  for (let k = 1; k <= 5; k += 1) {
    const year = String(Number(date.slice(0, 4)) - k).padStart(4, "0");
    const earlier = `${year}${date.slice(4)}`;
    if (isCalendarDate(earlier) && earlier >= firstDate) chips.push({ year, date: earlier });
  }
  return chips;
}

/** Monday-first blanks before the first day of a month (or of any date). */
export const mondayOffset = (date: string) => (atNoonUtc(date).getUTCDay() + 6) % 7;

/** Every date from start to end inclusive. */
export function datesBetween(start: string, end: string): string[] {
  const dates: string[] = [];
  for (let at = atNoonUtc(start); at <= atNoonUtc(end); at = new Date(at.getTime() + 86_400_000)) {
    dates.push(at.toISOString().slice(0, 10));
  }
  return dates;
}

/** Dates of a list grouped by their first ten characters, in the order received. */
export function groupByDate<T extends { at: string }>(items: readonly T[]): { date: string; items: T[] }[] {
  const groups: { date: string; items: T[] }[] = [];
  for (const item of items) {
    const date = item.at.slice(0, 10);
    const group = groups.find((g) => g.date === date);
    if (group) group.items.push(item);
    else groups.push({ date, items: [item] });
  }
  return groups;
}

/** A uniform shuffle (Fisher–Yates). */
export function shuffled<T>(items: readonly T[], random = Math.random): T[] {
  const copy = [...items];
  for (let i = copy.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}
