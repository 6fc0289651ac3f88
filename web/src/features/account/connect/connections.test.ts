import { act, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryClient } from "@/api";
import { useUIStore } from "@/features/notify";
import { jsonResponse, type RecordedRequest } from "@/testing/fetch";
import { bodyOf, requestsTo, serveAccount, type Handler } from "@/testing/account";
import type { FakeBridge } from "@/testing/bridge";
import { accountKeys } from "../api/keys";
import {
  callbackParams,
  connectCallbackEvent,
  connectCallbackWaitMs,
  connectDiscord,
  connectSpotify,
  createPkceVerifier,
  pkceChallenge,
  runConnectAction,
  waitForConnectCallback,
  type ConnectResult,
} from "./connections";

const alphabet = /^[A-Za-z0-9\-._~]{64}$/;
const bridge = () => window.__TARVELLO_TEST_BRIDGE__ as FakeBridge;
const emit = (provider: string, query: [string, string][]) => act(() => bridge().emit(connectCallbackEvent, { provider, query }));

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("PKCE", () => {
  it("draws 64 characters of the alphabet", () => {
    for (let i = 0; i < 20; i += 1) expect(createPkceVerifier()).toMatch(alphabet);
  });

  it("draws again for bytes at or above 198 instead of folding them in", () => {
    const fills = [
      [198, 0, 197, 255, 65, 66, 131, ...Array<number>(57).fill(250)],
      Array<number>(64).fill(1),
    ];
    let calls = 0;
    const verifier = createPkceVerifier((bytes) => {
      bytes.set(fills[calls] ?? []);
      calls += 1;
    });
    expect(calls).toBe(2);
    expect(verifier).toBe("A~~A~" + "B".repeat(59));
  });

  it("matches the worked example of RFC 7636", async () => {
    const challenge = await pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    expect(challenge).toBe("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const another = await pkceChallenge(createPkceVerifier());
    expect(another).toHaveLength(43);
    expect(another).not.toContain("=");
  });

  it("reads the first value of a repeated callback parameter", () => {
    expect(callbackParams([["state", "a"], ["state", "b"]]).get("state")).toBe("a");
  });
});

describe("waiting for the callback", () => {
  beforeEach(() => {
    serveAccount({});
  });

  it("ignores another provider and settles on the first callback of its own", async () => {
    const waiting = waitForConnectCallback("discord");
    await waitFor(() => expect(bridge().listenerCount(connectCallbackEvent)).toBe(1));
    let answer: URLSearchParams | null | undefined;
    void waiting.then((value) => (answer = value));
    emit("spotify", [["state", "s"]]);
    await Promise.resolve();
    expect(answer).toBeUndefined();
    emit("discord", [["state", "first"]]);
    emit("discord", [["state", "second"]]);
    expect((await waiting)?.get("state")).toBe("first");
    expect(bridge().listenerCount(connectCallbackEvent)).toBe(0);
  });

  it("answers null after the wait with no listener left", async () => {
    vi.useFakeTimers();
    const waiting = waitForConnectCallback("spotify");
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge().listenerCount(connectCallbackEvent)).toBe(1);
    await vi.advanceTimersByTimeAsync(connectCallbackWaitMs - 1);
    expect(bridge().listenerCount(connectCallbackEvent)).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await waiting).toBeNull();
    expect(bridge().listenerCount(connectCallbackEvent)).toBe(0);
  });
});

// The two flows against a fake service; `callback` is what the browser "sends back".
const flows = {
  discord: {
    run: connectDiscord,
    authorize: "POST /api/v1/me/discord/connect",
    complete: "POST /api/v1/me/discord/complete",
    notice: ["Discord connected", "Tarvello can now show what you are listening to."],
  },
  spotify: {
    run: connectSpotify,
    authorize: "POST /api/v1/import/spotify/authorize",
    complete: "POST /api/v1/import/spotify/complete",
    notice: ["Spotify connected", "Pick the playlists you want to import."],
  },
} as const;

type Provider = keyof typeof flows;
const handoff = "h".repeat(43);
const authorizeUrl = "https://example.test/authorize";
let requests: RecordedRequest[];
let notifications: [string, NotificationOptions | undefined][];

function serveFlow(provider: Provider, table: Record<string, Handler | unknown> = {}) {
  const opened: string[] = [];
  requests = serveAccount(
    {
      [flows[provider].authorize]: { authorizeUrl, state: "st-1" },
      [flows[provider].complete]: { connected: true },
      ...table,
    },
    {
      "plugin:opener|open_url": (args) => void opened.push(String(args?.url)),
      "plugin:notification|is_permission_granted": () => true,
    },
  );
  notifications = [];
  class FakeNotification {
    static permission = "granted";
    static requestPermission = () => Promise.resolve("granted");
    constructor(title: string, options?: NotificationOptions) {
      notifications.push([title, options]);
    }
  }
  vi.stubGlobal("Notification", FakeNotification);
  return opened;
}

/** Runs a flow up to the browser opening, then delivers the callback (unless none). */
async function runFlow(provider: Provider, callback: [string, string][] | null): Promise<ConnectResult> {
  const result = flows[provider].run();
  await waitFor(() => expect(bridge().calls.some((call) => call.cmd === "plugin:opener|open_url")).toBe(true));
  if (callback) emit(provider, callback);
  return result;
}

describe.each(["discord", "spotify"] as const)("the %s flow", (provider) => {
  const error = `${provider}_error`;

  it("opens the authorisation page and completes with the hand-off and verifier", async () => {
    const opened = serveFlow(provider);
    const result = await runFlow(provider, [["state", "st-1"], ["handoff", handoff]]);
    expect(result).toEqual({ kind: "connected" });
    expect(opened).toEqual([authorizeUrl]);
    const [path] = flows[provider].authorize.split(" ").slice(1);
    const sent = bodyOf(requestsTo(requests, "POST", path)[0]) as { codeChallenge: string };
    const completion = bodyOf(requestsTo(requests, "POST", flows[provider].complete.split(" ")[1])[0]) as { handoff: string; codeVerifier: string };
    expect(completion.handoff).toBe(handoff);
    expect(await pkceChallenge(completion.codeVerifier)).toBe(sent.codeChallenge);
    await waitFor(() => expect(notifications).toEqual([[flows[provider].notice[0], { body: flows[provider].notice[1] }]]));
  });

  it.each<[string, [string, string][], string]>([
    ["the right state with an error", [["state", "st-1"], [error, "denied"]], "The connection was cancelled."],
    ["the right state with an unknown error", [["state", "st-1"], [error, "boom"]], "We could not finish the connection. Try again shortly."],
    ["no hand-off", [["state", "st-1"]], "That connection expired. Start again from here."],
  ])("fails on %s without completing", async (_, callback, message) => {
    serveFlow(provider);
    expect(await runFlow(provider, callback)).toEqual({ kind: "failed", message });
    expect(requestsTo(requests, "POST", flows[provider].complete.split(" ")[1])).toHaveLength(0);
    expect(notifications).toHaveLength(0);
  });

  it.each<[string, Response, string]>([
    ["the reason in the details before the code", jsonResponse({ error: { code: "conflict", message: "m", details: { reason: "not_configured" } } }, 409), "That connection isn't available right now."],
    ["the code without a reason", jsonResponse({ error: { code: "rate_limited", message: "m" } }, 429), "Too many connection attempts. Wait a few minutes and try again."],
  ])("reports a refused authorisation by %s, opening nothing", async (_, answer, message) => {
    const opened = serveFlow(provider, { [flows[provider].authorize]: () => answer.clone() });
    expect(await flows[provider].run()).toEqual({ kind: "failed", message });
    expect(opened).toEqual([]);
  });

  it("reports a refused completion by its reason", async () => {
    serveFlow(provider, {
      [flows[provider].complete]: () => jsonResponse({ error: { code: "conflict", message: "m", details: { reason: "already_linked" } } }, 409),
    });
    const result = await runFlow(provider, [["state", "st-1"], ["handoff", handoff]]);
    expect(result).toEqual({ kind: "failed", message: "That account is already connected to another Tarvello account." });
    expect(notifications).toHaveLength(0);
  });

  it("is not ended by a callback of the other provider, one without a state or one with another state", async () => {
    serveFlow(provider);
    const result = flows[provider].run();
    await waitFor(() => expect(bridge().listenerCount(connectCallbackEvent)).toBe(1));
    emit(provider === "discord" ? "spotify" : "discord", [["state", "st-1"], ["handoff", handoff]]);
    emit(provider, [[error, "denied"]]);
    emit(provider, [["handoff", handoff]]);
    emit(provider, [["state", "forged"], [error, "denied"]]);
    emit(provider, [["state", "st-0"], ["handoff", handoff]]);
    emit(provider, [["state", ""], ["handoff", handoff]]);
    emit(provider, [["state", "st-1"], ["handoff", handoff]]);
    expect(await result).toEqual({ kind: "connected" });
  });
});

describe("runConnectAction", () => {
  beforeEach(() => {
    serveAccount({});
  });

  it("turns a throw into the fallback toast", async () => {
    await runConnectAction(() => Promise.reject(new Error("no browser")), "We couldn't connect Discord. Try again shortly.", accountKeys.discord());
    expect(useUIStore.getState().toast).toMatchObject({ message: "We couldn't connect Discord. Try again shortly.", variant: "error" });
  });

  it("shows a failure's own message", async () => {
    await runConnectAction(() => Promise.resolve({ kind: "failed", message: "The connection was cancelled." }), "fallback", accountKeys.discord());
    expect(useUIStore.getState().toast).toMatchObject({ message: "The connection was cancelled.", variant: "error" });
  });

  it("marks the connection's read once connected, nothing else, and shows nothing when cancelled", async () => {
    queryClient.clear();
    const seeded = [accountKeys.discord(), accountKeys.importOverview(), accountKeys.me()];
    for (const key of seeded) queryClient.setQueryData(key, { seeded: true });
    const marked = () => seeded.filter((key) => queryClient.getQueryState(key)?.isInvalidated);
    await runConnectAction(() => Promise.resolve({ kind: "cancelled" }), "fallback", accountKeys.discord());
    expect(marked()).toEqual([]);
    await runConnectAction(() => Promise.resolve({ kind: "connected" }), "fallback", accountKeys.discord());
    expect(marked()).toEqual([accountKeys.discord()]);
    expect(useUIStore.getState().toast).toBeNull();
    queryClient.clear();
  });
});
