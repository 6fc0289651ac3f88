// The shared reads of the query cache: one definition per key, used by hooks, prefetching
// and invalidation alike.
import { queryOptions } from "@tanstack/react-query";
import { fetchActiveJam } from "./endpoints/social";
import { unwrapResult } from "./queryClient";

export const activeJamQuery = queryOptions({
  queryKey: ["jam", "active"],
  queryFn: async () => unwrapResult(await fetchActiveJam()),
});

