// The query cache of server data, shared by every screen.
import { QueryClient } from "@tanstack/react-query";
import type { ApiFailure, ApiResult } from "./client";

export const queryStaleTimeMs = 60_000;
export const queryGcTimeMs = 600_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: queryStaleTimeMs, gcTime: queryGcTimeMs, retry: 1, refetchOnWindowFocus: false },
      mutations: { retry: 0 },
    },
  });
}

export const queryClient = createQueryClient();

/** A failed API result as the query cache's error: the message is the client's sentence. */
export class ApiFailureError extends Error {
  readonly failure: ApiFailure;
  readonly code: string;
  readonly httpStatus: number | null;

  constructor(failure: ApiFailure) {
    super(failure.message);
    this.name = "ApiFailureError";
    this.failure = failure;
    this.code = failure.code;
    this.httpStatus = failure.httpStatus;
  }
}

export function unwrapResult<T>(result: ApiResult<T>): T {
  if (!result.ok) throw new ApiFailureError(result.failure);
  return result.value;
}
