// The genre list of the search screen's "Browse all" grid.
import { queryOptions } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { Genre } from "@/api/contracts";
import { boundedGenre } from "./bounds";
import { browseKeys } from "./keys";

/** The most genres of the "Browse all" grid. */
const genresMax = 200;

export const genresQuery = queryOptions({
  queryKey: browseKeys.genres(),
  queryFn: async (): Promise<Genre[]> => {
    const result = await apiEndpoints.fetchGenres();
    return result.ok ? result.value.genres.slice(0, genresMax).map(boundedGenre) : [];
  },
  staleTime: 3_600_000,
});
