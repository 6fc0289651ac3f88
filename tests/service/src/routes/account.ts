import * as C from "../../../../web/src/api/contracts/index.ts";
import { header, json } from "../http.ts";
import { fail, parseBody } from "../request.ts";
import type { Route } from "../router.ts";
import { iso } from "../views.ts";
import type { UserState, World } from "../world.ts";

// Sign-in, registration, refresh, sign-out and the current user.

/** Password-reset tokens of the test world: their names say what they are. */
const resetTokens: Record<string, C.ResetTokenStatus> = {
  "reset-valid": "valid",
  "reset-expired": "expired",
  "reset-used": "used",
};

export function meResponse(u: UserState): C.MeResponse {
  return {
    user: {
      id: u.seed.id,
      email: u.seed.email,
      displayName: u.displayName,
      handle: u.handle,
      avatarUrl: u.avatarUrl,
      bannerUrl: u.bannerUrl,
      role: u.seed.role,
      tier: u.seed.tier,
    },
    preferences: u.preferences as C.UserPreferences,
    onboardedAt: u.onboardedAtMs === null ? null : iso(u.onboardedAtMs),
  };
}

function bearerToken(value: string | undefined): string | undefined {
  return value?.replace(/^Bearer\s+/i, "").trim();
}

function signIn(world: World, u: UserState): C.LoginResponse {
  const pair = world.issueTokens(u.seed.id);
  const { handle: _handle, ...user } = meResponse(u).user;
  return { ...pair, user };
}

export const accountRoutes: Route[] = [
  {
    method: "POST",
    path: "/api/v1/auth/login",
    auth: false,
    handle: ({ world, body }) => {
      const { email, password } = parseBody(C.LoginBody, body);
      const u = world.userByEmail(email);
      if (!u || u.password !== password) fail(401, "invalid_credentials", "That e-mail and password do not match.");
      return json(signIn(world, u));
    },
  },
  {
    method: "POST",
    path: "/api/v1/auth/register",
    auth: false,
    handle: ({ world, body }) => {
      const form = parseBody(C.RegisterBody, body);
      if (world.userByEmail(form.email)) fail(409, "conflict", "An account with that e-mail already exists.");
      const n = world.users.size + 1;
      const u = world.addUser({
        id: world.nextId(0x01),
        email: form.email,
        password: form.password,
        displayName: form.displayName,
        handle: `user_${n}`,
        bio: null,
        onboarded: false,
        role: "user",
        tier: "free",
      });
      const { user: _user, ...pair } = signIn(world, u);
      return json(pair, 201);
    },
  },
  {
    method: "POST",
    path: "/api/v1/auth/refresh",
    auth: false,
    handle: ({ world, body }) => {
      const { refreshToken } = parseBody(C.RefreshBody, body);
      const pair = world.refresh(refreshToken);
      if (!pair) fail(401, "invalid_refresh_token", "Your session has ended. Sign in again.");
      return json(pair);
    },
  },
  {
    method: "POST",
    path: "/api/v1/auth/logout",
    handle: ({ world, userId, headers }) => {
      world.revoke(userId, { access: bearerToken(header(headers, "authorization")) });
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/auth/logout-all",
    handle: ({ world, userId }) => {
      world.revoke(userId);
      return json({ ok: true });
    },
  },
  { method: "GET", path: "/api/v1/me", handle: ({ world, userId }) => json(meResponse(world.user(userId))) },
  {
    method: "PATCH",
    path: "/api/v1/me",
    handle: ({ world, userId, body }) => {
      const patch = parseBody(C.PlaybackPreferencesPatch, body);
      const u = world.user(userId);
      u.preferences = { ...u.preferences, ...patch };
      return json({ ok: true });
    },
  },
  {
    method: "GET",
    path: "/api/v1/auth/oauth/providers",
    auth: false,
    handle: () => json({ providers: ["google", "github", "discord"] }),
  },
  {
    method: "GET",
    path: "/api/v1/auth/password/reset",
    auth: false,
    handle: ({ query }) => json({ status: resetTokens[query.get("token") ?? ""] ?? "invalid" }),
  },
  {
    method: "POST",
    path: "/api/v1/auth/password/forgot",
    auth: false,
    handle: ({ body }) => {
      parseBody(C.ForgotPasswordBody, body);
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/auth/password/reset",
    auth: false,
    handle: ({ body }) => {
      const { token } = parseBody(C.ResetPasswordBody, body);
      if (resetTokens[token] !== "valid") fail(400, "invalid_token", "This reset link is no longer valid.");
      return json({ ok: true });
    },
  },
];
