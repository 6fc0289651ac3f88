// The library lists. The query cache under libraryKeys.all is their one owner: the library
// screen observes the query, the side bar and every reload after a write read through the same
// query (loadLibrarySnapshot), so a read under way is never asked twice, and the start-up record and the side bar's store are fed from
// it (see libraryStore.ts).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, queryClient, unwrapResult } from "@/api";
import type { LibraryResponse } from "@/api/contracts";
import { libraryKeys } from "./keys";

const librarySnapshotTtlMs = 30_000;

export const libraryQuery = queryOptions({
  queryKey: libraryKeys.all,
  queryFn: async () => unwrapResult(await apiEndpoints.fetchLibrary()),
});

export const useLibraryQuery = () => useQuery(libraryQuery);

/**
 * The library as the sidebar shows it, or null when it cannot be loaded; never throws. Each
 * answer also goes to the query cache, whence the start-up cache keeps it for the next run.
 */
export async function getLibrarySnapshotAction(): Promise<LibraryResponse | null> {
  const result = await apiEndpoints.fetchLibrary();
  if (!result.ok) return null;
  queryClient.setQueryData(libraryKeys.all, result.value);
  return result.value;
}

/** The library last read in this run, or kept from the previous one; null when there is none. */
export function keptLibrarySnapshot(): LibraryResponse | null {
  return queryClient.getQueryData<LibraryResponse>(libraryKeys.all) ?? null;
}

/**
 * The library through its query: a read already under way is joined, an answer younger than
 * the side bar's time to live is reused, and the answer lands in the query cache (the one
 * owner). Null when it cannot be read; never throws.
 */
export function loadLibrarySnapshot(options: { force?: boolean } = {}): Promise<LibraryResponse | null> {
  // A library kept from an earlier run (put back with the time it was read then) is always read
  // again once: only an answer of this page counts as fresh.
  const readHere = (queryClient.getQueryState(libraryKeys.all)?.dataUpdatedAt ?? 0) >= performance.timeOrigin;
  const staleTime = options.force || !readHere ? 0 : librarySnapshotTtlMs;
  return queryClient.fetchQuery({ ...libraryQuery, staleTime }).catch(() => null);
}

export function refreshLibrarySnapshot(): Promise<LibraryResponse | null> {
  return loadLibrarySnapshot({ force: true });
}
