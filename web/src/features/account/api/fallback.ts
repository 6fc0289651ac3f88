import type { ApiResult } from "@/api";

/** The answer's value, or the tab's fall-back when the read fails: a tab never stalls on a secondary list. */
export async function orFallback<T, R>(request: Promise<ApiResult<T>>, pick: (value: T) => R, fallback: R): Promise<R> {
  const result = await request;
  return result.ok ? pick(result.value) : fallback;
}
