// The home screen's greeting by the local time of day.

export type PartOfDay = "morning" | "afternoon" | "evening" | "night";

export const greetings: Record<PartOfDay, string> = {
  morning: "Good morning",
  afternoon: "Good afternoon",
  evening: "Good evening",
  night: "Good night",
};

export function partOfDay(hour: number): PartOfDay {
  const h = ((Math.trunc(hour) % 24) + 24) % 24;
  if (h >= 5 && h < 12) return "morning";
  if (h >= 12 && h < 17) return "afternoon";
  if (h >= 17 && h < 21) return "evening";
  return "night";
}

/** "Sunday, 13 December" in the user's locale. */
export function dateLine(date: Date, locale?: string): string {
  return date.toLocaleDateString(locale, { weekday: "long", day: "numeric", month: "long" });
}
