// The test service's signed-in user as the page's session knows it, and the host's answers
// about it, for tests that need a user.
import type { MeResponse } from "@/api/contracts";
import type { AuthStatus, SessionUser } from "@/features/auth";

export const testListener: SessionUser = {
  id: "user-listener",
  email: "listener@tarvello.test",
  displayName: "Test Listener",
  handle: "test_listener",
  avatarUrl: null,
  role: "user",
  tier: "premium",
  onboardedAt: "2024-01-01T00:00:00.000Z",
};

/** The service's "/api/v1/me" answer for the user. */
export function meOf(user: SessionUser): MeResponse {
  const { onboardedAt, ...rest } = user;
  return { user: rest, preferences: null, onboardedAt };
}

export const signedOutStatus: AuthStatus = { signedIn: false, user: null, me: null, accessToken: null };
