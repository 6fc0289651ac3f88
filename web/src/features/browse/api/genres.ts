// The genre list of the search screen's "Browse all" grid.
import { queryOptions } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { Genre } from "@/api/contracts";

export const genresQuery = queryOptions({
  queryKey: ["genres"],
  queryFn: async (): Promise<Genre[]> => {
    const result = await apiEndpoints.fetchGenres();
    return result.ok ? result.value.genres : [];
  },
  staleTime: 3_600_000,
});
