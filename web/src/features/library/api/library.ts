// The library lists. The query cache under libraryKeys.all is their one owner: the library
// screen observes the query, the side bar reads the same entry through loadLibrarySnapshot
// (whose answers go into it), and the start-up record and the side bar's store are fed from
// it (see libraryStore.ts).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints, dedupedRead, queryClient, unwrapResult } from "@/api";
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

export function loadLibrarySnapshot(options: { force?: boolean } = {}): Promise<LibraryResponse | null> {
  return dedupedRead("library:snapshot", getLibrarySnapshotAction, { ttlMs: librarySnapshotTtlMs, force: options.force });
}

export function refreshLibrarySnapshot(): Promise<LibraryResponse | null> {
  return loadLibrarySnapshot({ force: true });
}
