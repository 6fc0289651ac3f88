import { randomBytes } from "node:crypto";

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
  /** Seconds until the access token expires. */
  expiresIn: number;
}

const accessTokenSeconds = 3600;

/** The service's state: seed data and everything the client changes. `reset` restores the seed. */
export class World {
  private accessTokens = new Map<string, string>();
  private refreshTokens = new Map<string, string>();

  reset(): void {
    this.accessTokens.clear();
    this.refreshTokens.clear();
  }

  /** A fresh access and refresh token for the user. */
  issueTokens(userId: string): TokenPair {
    const accessToken = `at_${randomBytes(18).toString("base64url")}`;
    const refreshToken = `rt_${randomBytes(24).toString("base64url")}`;
    this.accessTokens.set(accessToken, userId);
    this.refreshTokens.set(refreshToken, userId);
    return { accessToken, refreshToken, expiresIn: accessTokenSeconds };
  }

  /** The user of a live access token, or null. */
  userForToken(token: string): string | null {
    return this.accessTokens.get(token) ?? null;
  }

  /** Trades a refresh token for a new pair (the old refresh token is spent), or null. */
  refresh(refreshToken: string): TokenPair | null {
    const userId = this.refreshTokens.get(refreshToken);
    if (!userId) return null;
    this.refreshTokens.delete(refreshToken);
    return this.issueTokens(userId);
  }

  /** Ends every session of the user (or only the given refresh token's). */
  revoke(userId: string, refreshToken?: string): void {
    if (refreshToken !== undefined) {
      this.refreshTokens.delete(refreshToken);
      return;
    }
    for (const map of [this.accessTokens, this.refreshTokens]) {
      for (const [token, owner] of map) if (owner === userId) map.delete(token);
    }
  }

  /** Makes every access token invalid while refresh tokens keep working. */
  expireAccessTokens(): void {
    this.accessTokens.clear();
  }
}

export function createWorld(): World {
  return new World();
}
