import { createApiClient, type ApiClient, type TokenProvider } from "./client";
import { nativeSchemeFetch } from "./nativeFetch";
import { clientVersionString, serviceOrigin } from "./service";

let pageTokens: TokenProvider | null = null;
let pageClient: ApiClient | null = null;

/**
 * Hands the page's client the session's tokens. The application calls it once at start with
 * the authentication feature's provider, so that this layer never imports a feature.
 */
export function setApiTokenProvider(tokens: TokenProvider): void {
  pageTokens = tokens;
  pageClient = null;
}

/** The token provider given at start; a request before it is a wiring fault of the page. */
export function apiTokenProvider(): TokenProvider {
  if (pageTokens === null) throw new Error("The API client has no token provider; the application sets one at start.");
  return pageTokens;
}

/** The page's client, created on first use. */
export function apiClient(): ApiClient {
  pageClient ??= createApiClient({
    baseUrl: serviceOrigin,
    fetchImpl: nativeSchemeFetch,
    tokens: apiTokenProvider(),
    clientVersion: clientVersionString,
  });
  return pageClient;
}
