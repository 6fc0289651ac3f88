// The session commands of the host. Every answer is checked here, where it enters the page.
import { z } from "zod";
import { invokeParsed } from "@/host";

// The host leaves out or nulls the fields a user has not set; the page sees null for both.
const optionalText = () =>
  z
    .string()
    .nullish()
    .transform((value) => value ?? null);

export const SessionUser = z.object({
  id: z.string(),
  email: z.string(),
  displayName: optionalText(),
  handle: optionalText(),
  avatarUrl: optionalText(),
  role: z.string(),
  tier: z.string(),
  onboardedAt: optionalText(),
});
export type SessionUser = z.infer<typeof SessionUser>;

export const AuthStatus = z.object({
  signedIn: z.boolean(),
  user: SessionUser.nullable(),
  // The service's "/api/v1/me" answer, passed on as JSON; its readers check it themselves.
  me: z.unknown().transform((value) => value ?? null),
  accessToken: optionalText(),
});
export type AuthStatus = z.infer<typeof AuthStatus>;

export const signedOutStatus: AuthStatus = { signedIn: false, user: null, me: null, accessToken: null };

const token = z.string().nullable();
const nothing = z.unknown().transform(() => undefined);

export const authStatus = () => invokeParsed(AuthStatus, "auth_status");
export const authHasSession = () => invokeParsed(z.boolean(), "auth_has_session");
export const authLogin = (email: string, password: string) => invokeParsed(AuthStatus, "auth_login", { email, password });
export const authRegister = (email: string, password: string, displayName: string) =>
  invokeParsed(AuthStatus, "auth_register", { email, password, displayName });
export const authOAuthStart = (provider: string) => invokeParsed(AuthStatus, "auth_oauth_start", { provider });
export const authAccessToken = () => invokeParsed(token, "auth_access_token");
export const authRefresh = () => invokeParsed(token, "auth_refresh");
export const authLogout = () => invokeParsed(nothing, "auth_logout");
export const authLogoutAll = () => invokeParsed(nothing, "auth_logout_all");
export const authForget = () => invokeParsed(nothing, "auth_forget");
