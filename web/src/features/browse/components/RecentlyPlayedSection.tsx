import { useEffect, useRef, useState } from "react";
import type { TrackView } from "@/api";
import { usePlayLoggedStore } from "@/features/player";
import { loadRecentlyPlayed } from "../api/recentlyPlayed";
import { RecentlyPlayedGrid } from "./RecentlyPlayedGrid";

export const recentRefreshDelayMs = 750;

/**
 * The recently-played list, asked again shortly after the player logs a play. An answer
 * is applied only when nothing replaced the list meanwhile; an empty answer never clears
 * a list that has items, and a failed one is ignored.
 */
function useRecentlyPlayed(initialItems: TrackView[]): TrackView[] {
  const [items, setItems] = useState(initialItems);
  const generation = useRef(0);
  const version = usePlayLoggedStore((state) => state.version);

  useEffect(() => {
    generation.current += 1;
    setItems(initialItems);
  }, [initialItems]);

  useEffect(() => {
    if (version === 0) return;
    generation.current += 1;
    const asked = generation.current;
    const timer = setTimeout(() => {
      loadRecentlyPlayed().then(
        (fresh) => {
          if (fresh === null || asked !== generation.current) return;
          setItems((current) => (fresh.length === 0 && current.length > 0 ? current : fresh));
        },
        () => undefined,
      );
    }, recentRefreshDelayMs);
    return () => clearTimeout(timer);
  }, [version]);

  return items;
}

export function RecentlyPlayedSection({ initialItems }: { initialItems: TrackView[] }) {
  const items = useRecentlyPlayed(initialItems);
  return (
    <section aria-label="Recently played">
      {items.length === 0 ? (
        <p className="text-sm text-textMuted">Play something and it will show up here.</p>
      ) : (
        <RecentlyPlayedGrid items={items} contextLabel="Recently played" />
      )}
    </section>
  );
}
