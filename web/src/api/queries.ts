// The shared reads of the query cache: one definition per key, used by hooks, prefetching
// and invalidation alike.
import { queryOptions } from "@tanstack/react-query";
import { unwrapResult } from "./queryClient";

// The session's first read: its endpoint and contracts come in by their own chunk, so that the
// sign-in screen's first load holds none of the social contracts.
export const activeJamQuery = queryOptions({
  queryKey: ["jam", "active"],
  queryFn: async () => {
    const { fetchActiveJam } = await import("./endpoints/social");
    return unwrapResult(await fetchActiveJam());
  },
});

