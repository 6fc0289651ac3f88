import { createApiClient, type ApiClient } from "./client";
import { nativeSchemeFetch } from "./nativeFetch";
import { clientVersionString, serviceOrigin } from "./service";
import { apiTokenProvider } from "./tokenProvider";

let pageClient: ApiClient | null = null;

/** The page's client, created on first use. */
export function apiClient(): ApiClient {
  pageClient ??= createApiClient({
    baseUrl: serviceOrigin,
    fetchImpl: nativeSchemeFetch,
    tokens: apiTokenProvider,
    clientVersion: clientVersionString,
  });
  return pageClient;
}
