// The first page of the listening history, as the Recents screen opens with it.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { loadRecents } from "@/features/browse";
import { libraryKeys } from "./keys";

export const recentsFirstPageQuery = queryOptions({
  queryKey: libraryKeys.recentsFirstPage(),
  queryFn: () => loadRecents({ offset: 0, limit: 30 }),
});

export const useRecentsFirstPageQuery = () => useQuery(recentsFirstPageQuery);
