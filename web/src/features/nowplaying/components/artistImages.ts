// Artist pictures and listener counts of the now-playing views.
import { useEffect, useState } from "react";
import { loadArtistDetail } from "../api/artistDetail";
import type { ArtistDetail } from "@/api/contracts";
import { formatCount } from "@/design";

/** "1,234,567 monthly listeners", the number in the user's locale. */
export function monthlyListenersText(count: number): string {
  return `${formatCount(count)} monthly listeners`;
}

/** The service's stand-in picture for an artist without one counts as no picture. */
export function isPlaceholderArtistImage(url: string | null | undefined): boolean {
  return !!url && url.includes("artist-default-film");
}

export function realArtistImage(url: string | null | undefined): string | null {
  return url && !isPlaceholderArtistImage(url) ? url : null;
}

/**
 * The detail of one artist while `active`, from the read cache; null while it loads, on a
 * failure and without an artist. A change of artist clears it at once, and an answer for an
 * earlier artist is dropped.
 */
export function useArtistDetail(artistId: string | null, active = true): ArtistDetail | null {
  const [state, setState] = useState<{ key: string | null; detail: ArtistDetail | null }>({ key: null, detail: null });
  const key = active && artistId ? artistId : null;
  useEffect(() => {
    if (key === null) return;
    let current = true;
    loadArtistDetail(key).then(
      (detail) => current && setState({ key, detail }),
      () => current && setState({ key, detail: null }),
    );
    return () => {
      current = false;
    };
  }, [key]);
  return state.key === key ? state.detail : null;
}
