// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { SessionUser } from "./commands";
import { testListener } from "@/testing/users";
import { authRedirectFor, type AuthStatusKind } from "./redirects";

const onboarded = testListener;
const newcomer: SessionUser = { ...onboarded, onboardedAt: null };

describe("authRedirectFor", () => {
  it.each<[AuthStatusKind, SessionUser | null, string, string | null]>([
    ["loading", null, "/library", null],
    ["signedOut", null, "/login", null],
    ["signedOut", null, "/reset-password", null],
    ["signedOut", null, "/", "/login"],
    ["signedOut", null, "/home", "/login"],
    ["signedOut", null, "/library/x", "/login?next=%2Flibrary%2Fx"],
    ["signedOut", onboarded, "/album/a b", "/login?next=%2Falbum%2Fa%20b"],
    ["signedIn", null, "/login", "/home"],
    ["signedIn", null, "/onboarding", null],
    ["signedIn", null, "/search", null],
    ["signedIn", newcomer, "/search", "/onboarding"],
    ["signedIn", newcomer, "/login", "/onboarding"],
    ["signedIn", newcomer, "/onboarding", null],
    ["signedIn", newcomer, "/onboarding/step", null],
    ["signedIn", onboarded, "/onboarding", "/home"],
    ["signedIn", onboarded, "/register", "/home"],
    ["signedIn", onboarded, "/search", null],
  ])("%s, %j on %s → %s", (status, user, path, expected) => {
    expect(authRedirectFor(status, user, path)).toBe(expected);
  });
});
