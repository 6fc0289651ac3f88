// The sign-in providers the service has enabled, asked at most once an hour.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiEndpoints } from "@/api";
import type { OAuthProvider } from "../actions";
import { authKeys } from "./keys";

/** The service's enabled providers; an empty list while loading and when the request fails. */
export async function loadOAuthProviders(): Promise<OAuthProvider[]> {
  const result = await apiEndpoints.fetchOAuthProviders();
  return result.ok ? [...result.value.providers] : [];
}

export const oauthProvidersQuery = queryOptions({ queryKey: authKeys.oauthProviders(), queryFn: loadOAuthProviders, staleTime: 3_600_000 });

export function useOAuthProviders(): OAuthProvider[] {
  return useOAuthProviderList().providers;
}

/** The providers as `useOAuthProviders` answers them, and whether the service is still being asked. */
export function useOAuthProviderList(): { providers: OAuthProvider[]; pending: boolean } {
  const query = useQuery(oauthProvidersQuery);
  return { providers: query.data ?? [], pending: query.isPending };
}
