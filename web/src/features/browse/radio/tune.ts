// Station tuning: the mix filters, the neutral tune, the chips a tuned station shows and the
// bars of a station's artwork.
import type { RadioMixFilter, RadioStation, RadioTune } from "@/api/contracts";

export const mixFilters: readonly RadioMixFilter[] = ["popular", "deep_cuts", "new_releases", "pump_up", "chill", "upbeat", "downbeat"];

export const mixFilterLabels: Readonly<Record<RadioMixFilter, string>> = {
  popular: "Popular",
  deep_cuts: "Deep cuts",
  new_releases: "New releases",
  pump_up: "Pump-up",
  chill: "Chill",
  upbeat: "Upbeat",
  downbeat: "Downbeat",
};

export const neutralTune: RadioTune = { variety: "medium", selection: "blend", filters: [] };

export const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The chips of a tuned station; none for the neutral tune. */
export function tuneChips(tune: RadioTune): string[] {
  const chips: string[] = [];
  if (tune.selection !== "blend") chips.push(capitalise(tune.selection));
  if (tune.variety !== "medium") chips.push(`${capitalise(tune.variety)} variety`);
  for (const filter of tune.filters) chips.push(mixFilterLabels[filter]);
  return chips;
}

export const stationBarCount = 22;

/**
 * The heights (0..1) of a station's bars, stable per station id. The multiplication is the
 * double-precision one of JavaScript before the 32-bit reduction, on purpose: stations drawn
 * before keep their look.
 */
export function stationBarHeights(id: string): number[] {
  let a = 7;
  for (let i = 0; i < id.length; i += 1) a = (a * 31 + id.charCodeAt(i)) >>> 0;
  const heights: number[] = [];
  for (let i = 0; i < stationBarCount; i += 1) {
    a = (a * 1103515245 + 12345) >>> 0;
    const base = 0.3 + 0.5 * Math.abs(Math.sin(0.7 * i + (a % 7)));
    heights.push(Math.min(1, base + ((a >>> 8) % 100) / 400));
  }
  return heights;
}

export type StationLike = Pick<RadioStation, "id" | "title" | "artworkUrls">;
