import type { ReactNode } from "react";
import type { PublicAuthPath } from "@/config/routes";
import { lazyScreen, type FeatureRoute } from "@/design";

const authLayoutChunk = () => import("./screens/AuthLayout");
const loginChunk = () => import("./screens/LoginScreen");
const registerChunk = () => import("./screens/RegisterScreen");
const forgotPasswordChunk = () => import("./screens/ForgotPasswordScreen");
const resetPasswordChunk = () => import("./screens/ResetPasswordScreen");

/** The frame of the sign-in screens, loaded with its own chunk. */
export const AuthLayout = lazyScreen<{ children: ReactNode }>(authLayoutChunk, "AuthLayout");

// Every sign-in path has its screen; the type makes a missing one an error.
const signedOutScreens: Record<PublicAuthPath, FeatureRoute["Screen"]> = {
  "/login": lazyScreen(loginChunk, "LoginScreen"),
  "/register": lazyScreen(registerChunk, "RegisterScreen"),
  "/forgot-password": lazyScreen(forgotPasswordChunk, "ForgotPasswordScreen"),
  "/reset-password": lazyScreen(resetPasswordChunk, "ResetPasswordScreen"),
};

export const authRoutes: readonly FeatureRoute[] = Object.entries(signedOutScreens).map(([path, Screen]) => ({
  path,
  Screen,
  access: "signedOut",
}));
