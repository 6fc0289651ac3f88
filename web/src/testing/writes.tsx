// Runs one write hook (a mutation) the way a screen does, and reports which seeded reads of the
// query cache it marked stale: the tables of "each write marks exactly the reads it changes".
import { QueryClientProvider, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";

export type WriteHook<Answer = unknown> = () => { mutateAsync: (variables: never) => Promise<Answer> };

/** Mutates once through `use` with `variables`, after seeding every read of `reads` (named) with data. */
export async function runWrite<Answer>(use: WriteHook<Answer>, variables: unknown, client: QueryClient, reads: Record<string, QueryKey> = {}) {
  for (const key of Object.values(reads)) client.setQueryData(key, { seeded: true });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const { result } = renderHook(() => use(), { wrapper });
  let answer: Answer | undefined;
  await act(async () => {
    answer = await result.current.mutateAsync(variables as never);
  });
  const marked = Object.entries(reads)
    .filter(([, key]) => client.getQueryState(key)?.isInvalidated)
    .map(([name]) => name);
  return { answer, marked, client };
}
