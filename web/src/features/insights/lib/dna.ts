// The Music DNA screen's small charts, as coordinates in their own unit boxes.
import type { DnaMonth, Mood } from "@/api/contracts";

export const dnaPersonaLabels: Record<string, string> = {
  explorer: "Explorer",
  nostalgic: "Nostalgic",
  loyalist: "Loyalist",
  trendsetter: "Trendsetter",
  eclectic: "Eclectic",
  specialist: "Specialist",
  night_owl: "Night owl",
  early_bird: "Early bird",
  replayer: "Replayer",
  completionist: "Completionist",
};

export function archetypeLabel(archetype: string | null): string {
  if (archetype === null) return "Still forming";
  return dnaPersonaLabels[archetype] ?? archetype;
}

export const moodStyles: Record<Mood, { label: string; color: string }> = {
  energetic: { label: "Energetic", color: "#ff5a4e" },
  happy: { label: "Happy", color: "#ffd23f" },
  calm: { label: "Calm", color: "#28d7ff" },
  melancholic: { label: "Melancholic", color: "#7c8cff" },
};

export type TraitKey = "energy" | "valence" | "popularity" | "exploration" | "diversity" | "repeat";

export const dnaTraits: { key: TraitKey; label: string; hint: string }[] = [
  { key: "energy", label: "Energy", hint: "Estimated from the genres you played" },
  { key: "valence", label: "Positivity", hint: "Estimated from the genres you played" },
  { key: "popularity", label: "Popularity", hint: "How widely Tarvello listeners played the same songs" },
  { key: "exploration", label: "Discovery", hint: "Listening that went to artists new to you" },
  { key: "diversity", label: "Variety", hint: "How evenly you spread across artists" },
  { key: "repeat", label: "Replays", hint: "Plays of songs you had already played that month" },
];

export const percentText = (share: number | null | undefined) => (share == null ? "—" : `${Math.round(share * 100)}%`);

/** The change against a compared value: null when there is nothing to show. */
export function changeBadge(current: number, compared: number | null | undefined): { text: string; positive: boolean } | null {
  if (compared == null) return null;
  const d = Math.round((current - compared) * 100);
  if (d === 0) return null;
  return { text: d > 0 ? `+${d}` : String(d), positive: d > 0 };
}

/** The share of a genre in a month, 0 when the month lacks it. */
export const genreShareIn = (month: Pick<DnaMonth, "genres">, slug: string) => month.genres.find((g) => g.slug === slug)?.share ?? 0;

/** Sparkline points (100 × 30 units) of values over months; months without a value are skipped. */
export function sparkline(values: readonly (number | null)[]): { index: number; x: number; y: number }[] {
  const n = values.length;
  return values.flatMap((value, i) =>
    value === null ? [] : [{ index: i, x: n === 1 ? 50 : (i / (n - 1)) * 100, y: 28 - value * 26 }],
  );
}

/** Mood map points (100 × 100 units) of the months with both energy and positivity. */
export function moodMapPoints(months: readonly Pick<DnaMonth, "traits">[]): { index: number; x: number; y: number }[] {
  return months.flatMap((m, index) => {
    const { energy, valence } = m.traits;
    return energy === null || valence === null ? [] : [{ index, x: 6 + valence * 88, y: 94 - energy * 88 }];
  });
}

/** Hour clock spokes (100 × 100 units): from radius 20 out by count / scale × 26. */
export function clockSpokes(hours: readonly number[], scale: number): { x1: number; y1: number; x2: number; y2: number }[] {
  return hours.map((count, hour) => {
    const angle = (hour / 24) * Math.PI * 2;
    const outer = 20 + (count / scale) * 26;
    const dx = Math.sin(angle);
    const dy = -Math.cos(angle);
    return { x1: 50 + dx * 20, y1: 50 + dy * 20, x2: 50 + dx * outer, y2: 50 + dy * outer };
  });
}
