// The listening history for the Recents screen: one page on request, and the first page as a
// query the screen opens with.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { PlayHistoryItem } from "@/api/contracts";
import { libraryKeys } from "./keys";

export type RecentPlay = Omit<PlayHistoryItem, "startedAt"> & { startedAt: Date };

export interface RecentsPageView {
  items: RecentPlay[];
  nextOffset: number | null;
  /** Set when the page could not be read: no end of the history, only nothing yet. */
  failed?: true;
}

const nothing = (): RecentsPageView => ({ items: [], nextOffset: null, failed: true });

/** Never rejects: a failure is an empty page marked `failed`. */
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

export const recentsFirstPageQuery = queryOptions({
  queryKey: libraryKeys.recentsFirstPage(),
  queryFn: () => loadRecents({ offset: 0, limit: 30 }),
});

export const useRecentsFirstPageQuery = () => useQuery(recentsFirstPageQuery);
