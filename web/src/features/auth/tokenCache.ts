// The page's copy of the access token, so that ordinary API traffic costs at most one
// host call per 30 s. A null answer is never kept: until a token exists every request
// asks the host again.
import { authAccessToken } from "./commands";

export const accessTokenCacheMs = 30_000;

let cached: { value: string; until: number } | null = null;

export function cacheAccessToken(token: string | null): void {
  cached = token === null ? null : { value: token, until: Date.now() + accessTokenCacheMs };
}

export function clearAccessTokenCache(): void {
  cached = null;
}

export async function getAccessToken(): Promise<string | null> {
  if (cached && cached.until > Date.now()) return cached.value;
  const token = await authAccessToken();
  cacheAccessToken(token);
  return token;
}
