// One page of the listening history for the Recents screen.
import { apiEndpoints } from "@/api";
import type { PlayHistoryItem } from "@/api/contracts";

export type RecentPlay = Omit<PlayHistoryItem, "startedAt"> & { startedAt: Date };

export interface RecentsPageView {
  items: RecentPlay[];
  nextOffset: number | null;
}

const nothing = (): RecentsPageView => ({ items: [], nextOffset: null });

/** Never rejects: any failure is an empty last page. */
export async function loadRecents({ offset = 0, limit = 30 }: { offset?: number; limit?: number } = {}): Promise<RecentsPageView> {
  try {
    const result = await apiEndpoints.fetchRecents(offset, limit);
    if (!result.ok) return nothing();
    return {
      items: result.value.items.map((item) => ({ ...item, startedAt: new Date(item.startedAt) })),
      nextOffset: result.value.nextOffset,
    };
  } catch {
    return nothing();
  }
}
