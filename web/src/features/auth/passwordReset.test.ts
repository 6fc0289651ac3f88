import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeBridge } from "@/testing/bridge";
import { jsonResponse, recordingFetch, type FetchAnswer } from "@/testing/fetch";
import { QueryClientProvider } from "@tanstack/react-query";
import { createElement, type ReactNode } from "react";
import { renderHook } from "@testing-library/react";
import { createQueryClient } from "@/api";
import { loadOAuthProviders } from "./api/oauthProviders";
import { useResetPassword } from "./api/passwordReset";
import { authKeys } from "./api/keys";
import { requestPasswordResetAction, resetPasswordAction, type ResetPasswordState } from "./passwordReset";

const offline: FetchAnswer = () => {
  throw new TypeError("Failed to fetch");
};

let answer: FetchAnswer = offline;
let recorded: ReturnType<typeof recordingFetch>;

beforeEach(() => {
  createFakeBridge({ auth_access_token: () => null });
  recorded = recordingFetch((request) => answer(request));
  vi.stubGlobal("fetch", recorded.fetchImpl);
});

afterEach(() => {
  vi.unstubAllGlobals();
  answer = offline;
});

const form = (entries: Record<string, string>) => {
  const data = new FormData();
  for (const [key, value] of Object.entries(entries)) data.set(key, value);
  return data;
};

const failure = (status: number, error: unknown) => () => jsonResponse({ error }, status);

describe("forgotten password", () => {
  it.each([
    { name: "no connection", reply: offline, state: { status: "error", message: "Connection lost. Check your network and try again.", email: "me@x.test" } },
    { name: "a 2xx answer", reply: () => jsonResponse({ ok: true }, 202), state: { status: "sent", email: "me@x.test" } },
    { name: "the service's message", reply: failure(429, { code: "rate_limited", message: "Slow down." }), state: { status: "error", message: "Slow down.", email: "me@x.test" } },
    { name: "a body that is no JSON", reply: () => new Response("<html>", { status: 502 }), state: { status: "error", message: "We could not send the reset email. Try again shortly.", email: "me@x.test" } },
  ])("$name", async ({ reply, state }) => {
    answer = reply;
    expect(await requestPasswordResetAction({ status: "idle" }, form({ email: "  me@x.test " }))).toEqual(state);
    const request = recorded.requests[0];
    expect(request.method).toBe("POST");
    expect(request.url).toMatch(/\/api\/v1\/auth\/password\/forgot$/);
    expect(request.headers["content-type"]).toBe("application/json");
    expect(request.headers.authorization).toBeUndefined();
    expect(JSON.parse(String(request.body))).toEqual({ email: "me@x.test" });
  });
});

describe("choosing a new password", () => {
  const reset = resetPasswordAction("tok en");
  const idle: ResetPasswordState = { status: "idle" };
  const submit = () => reset(idle, form({ password: "Listen-Test-2024", confirmPassword: "Listen-Test-2024" }));

  it.each([
    { name: "no connection", reply: offline, state: { status: "error", message: "Connection lost. Check your network and try again." } },
    { name: "a 2xx answer", reply: () => jsonResponse({ ok: true }), state: { status: "done" } },
    { name: "used_token", reply: failure(400, { code: "invalid_input", message: "x", details: { reason: "used_token" } }), state: { status: "dead", reason: "used" } },
    { name: "expired_token", reply: failure(400, { code: "invalid_input", message: "x", details: { reason: "expired_token" } }), state: { status: "dead", reason: "expired" } },
    { name: "invalid_token", reply: failure(400, { code: "invalid_input", message: "x", details: { reason: "invalid_token" } }), state: { status: "dead", reason: "invalid" } },
    { name: "another reason with its message", reply: failure(400, { code: "invalid_input", message: "Choose a longer password.", details: { reason: "weak_password" } }), state: { status: "error", message: "Choose a longer password." } },
    { name: "a reason named like an object key", reply: failure(400, { code: "invalid_input", details: { reason: "constructor" } }), state: { status: "error", message: "We could not reset your password. Try again shortly." } },
    { name: "an unreadable body", reply: () => new Response("", { status: 500 }), state: { status: "error", message: "We could not reset your password. Try again shortly." } },
  ])("$name", async ({ reply, state }) => {
    answer = reply;
    expect(await submit()).toEqual(state);
    expect(JSON.parse(String(recorded.requests[0].body))).toEqual({ token: "tok en", password: "Listen-Test-2024" });
    expect(recorded.requests[0].url).toMatch(/\/api\/v1\/auth\/password\/reset$/);
  });

  it.each([
    { name: "a reset that went through spends the link", reply: () => jsonResponse({ ok: true }), cached: "used" },
    { name: "an expired link", reply: failure(400, { code: "invalid_input", details: { reason: "expired_token" } }), cached: "expired" },
    { name: "a refusal for another reason keeps the link valid", reply: failure(400, { code: "invalid_input", message: "Too weak." }), cached: "valid" },
    { name: "no connection keeps the link valid", reply: offline, cached: "valid" },
  ])("the link's cached status after the mutation: $name", async ({ reply, cached }) => {
    answer = reply;
    const client = createQueryClient();
    client.setQueryData(authKeys.resetToken("tok en"), "valid");
    client.setQueryData(authKeys.resetToken("other"), "valid");
    const wrapper = ({ children }: { children: ReactNode }) => createElement(QueryClientProvider, { client }, children);
    const { result } = renderHook(() => useResetPassword("tok en"), { wrapper });
    await result.current.mutateAsync(form({ password: "Listen-Test-2024", confirmPassword: "Listen-Test-2024" }));
    expect(client.getQueryData(authKeys.resetToken("tok en"))).toBe(cached);
    expect(client.getQueryData(authKeys.resetToken("other"))).toBe("valid");
  });

  it("never sends passwords that differ", async () => {
    answer = () => jsonResponse({ ok: true });
    expect(await reset(idle, form({ password: "Listen-Test-2024", confirmPassword: "Listen-Test-2025" }))).toEqual({
      status: "error",
      message: "Those passwords do not match.",
    });
    expect(recorded.requests).toHaveLength(0);
  });
});

describe("enabled providers", () => {
  it.each([
    { name: "the service's list, in its order", reply: () => jsonResponse({ providers: ["github", "google"] }), providers: ["github", "google"] },
    { name: "no connection", reply: offline, providers: [] },
    { name: "an error answer", reply: failure(500, { code: "internal_error", message: "x" }), providers: [] },
    { name: "an answer of another shape", reply: () => jsonResponse({ providers: ["apple"] }), providers: [] },
  ])("$name", async ({ reply, providers }) => {
    answer = reply;
    expect(await loadOAuthProviders()).toEqual(providers);
  });
});
