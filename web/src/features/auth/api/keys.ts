// The query keys of signing in: every read of this feature sits under authKeys.all.
export const authKeys = {
  all: ["auth"] as const,
  oauthProviders: () => [...authKeys.all, "oauth-providers"] as const,
  resetToken: (token: string) => [...authKeys.all, "reset-token", token] as const,
};
