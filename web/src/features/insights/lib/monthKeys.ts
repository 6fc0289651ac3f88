// Month keys ("2026-03"): the capsule, archive and DNA screens name months with them. Keys
// compare as text, which orders them in time; every computation runs in UTC.

export const monthKeyPattern = /^\d{4}-(0[1-9]|1[0-2])$/;

const pad2 = (n: number) => String(n).padStart(2, "0");

export function toMonthKey(date: Date): string {
  return `${String(date.getUTCFullYear()).padStart(4, "0")}-${pad2(date.getUTCMonth() + 1)}`;
}

function monthStart(key: string): Date {
  const [year, month] = key.split("-").map(Number);
  return new Date(Date.UTC(year, month - 1, 1));
}

/** The first and the last day of the month as ISO dates. */
export function monthRange(key: string): { start: string; end: string } {
  const start = monthStart(key);
  const end = new Date(Date.UTC(start.getUTCFullYear(), start.getUTCMonth() + 1, 0));
  return { start: start.toISOString().slice(0, 10), end: end.toISOString().slice(0, 10) };
}

export function daysInMonth(key: string): number {
  return Number(monthRange(key).end.slice(8, 10));
}

export function shiftMonthKey(key: string, n: number): string {
  const start = monthStart(key);
  return toMonthKey(new Date(Date.UTC(start.getUTCFullYear(), start.getUTCMonth() + n, 1)));
}

/** The text when it is a month key not after the month of `now`, else the month of `now`. */
export function clampMonthKey(text: string | null | undefined, now: Date): string {
  const current = toMonthKey(now);
  const trimmed = (text ?? "").trim();
  return monthKeyPattern.test(trimmed) && trimmed <= current ? trimmed : current;
}

export function monthLabel(key: string, style: "long" | "short" = "long"): { month: string; year: string } {
  const start = monthStart(key);
  return {
    month: new Intl.DateTimeFormat("en-US", { month: style, timeZone: "UTC" }).format(start),
    year: String(start.getUTCFullYear()),
  };
}

export function monthTitle(key: string, style: "long" | "short" = "long"): string {
  const { month, year } = monthLabel(key, style);
  return `${month} ${year}`;
}

/** Neighbours of `key` in a newest-first list, also for a key the list does not hold. */
export function adjacentMonths(keys: readonly string[], key: string): { older: string | null; newer: string | null } {
  const at = keys.indexOf(key);
  if (at >= 0) return { older: keys[at + 1] ?? null, newer: at > 0 ? keys[at - 1] : null };
  const older = keys.find((k) => k < key) ?? null;
  const newer = [...keys].reverse().find((k) => k > key) ?? null;
  return { older, newer };
}

/** The capsule screen's address for a month. */
export const capsulePath = (key: string) => `/capsule?period=${encodeURIComponent(key)}`;
