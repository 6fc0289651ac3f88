// The genre list of the search screen's "Browse all" grid.
import { queryOptions } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { Genre } from "@/api/contracts";
import { browseKeys } from "./keys";

export const genresQuery = queryOptions({
  queryKey: browseKeys.genres(),
  queryFn: async (): Promise<Genre[]> => {
    const result = await apiEndpoints.fetchGenres();
    return result.ok ? result.value.genres : [];
  },
  staleTime: 3_600_000,
});
