import type { TrackView } from "@/api";
import type { CatalogItem } from "@/api/contracts";

export function trackView(n: number, extra: Partial<TrackView> = {}): TrackView {
  return {
    id: `tarvello:track:t${n}`,
    title: `Song ${n}`,
    artists: [{ id: `tarvello:artist:a${n}`, name: `Artist ${n}` }],
    albumId: `alb-${n}`,
    albumTitle: `Album ${n}`,
    artworkUrl: null,
    durationMs: 180_000,
    isExplicit: false,
    ...extra,
  };
}

export const trackViews = (count: number, from = 1) => Array.from({ length: count }, (_, i) => trackView(from + i));

export function catalogItem(extra: Partial<CatalogItem> = {}): CatalogItem {
  return {
    provider: "tarvello",
    providerTrackId: "t1",
    entityType: "track",
    title: "Thunderstruck",
    subtitle: "",
    artistNames: ["AC/DC"],
    albumTitle: null,
    artworkUrl: null,
    durationMs: 292_000,
    releaseYear: 1990,
    language: null,
    permaUrl: null,
    ...extra,
  } as CatalogItem;
}
