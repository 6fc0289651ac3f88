import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeBridge } from "@/testing/bridge";
import { authLogin, authStatus } from "./commands";
import { accessTokenCacheMs, cacheAccessToken, clearAccessTokenCache, getAccessToken } from "./tokenCache";

describe("the session commands", () => {
  it("checks the host's status answer where it enters the page", async () => {
    createFakeBridge({
      auth_status: () => ({ signedIn: true, user: { id: "u1", email: "e", role: "user", tier: "free", handle: null }, me: { any: 1 }, accessToken: "t" }),
      auth_login: () => ({ signedIn: "yes" }),
    });
    expect(await authStatus()).toEqual({
      signedIn: true,
      user: { id: "u1", email: "e", displayName: null, handle: null, avatarUrl: null, role: "user", tier: "free", onboardedAt: null },
      me: { any: 1 },
      accessToken: "t",
    });
    await expect(authLogin("e", "p")).rejects.toThrow("Something went wrong. Try again.");
  });
});

describe("the access-token cache", () => {
  beforeEach(() => {
    clearAccessTokenCache();
    vi.useFakeTimers({ toFake: ["Date"] });
  });
  afterEach(() => vi.useRealTimers());

  const hostCalls = (bridge: ReturnType<typeof createFakeBridge>) => bridge.calls.filter((c) => c.cmd === "auth_access_token").length;

  it("asks the host at most once per 30 s while a token exists", async () => {
    const bridge = createFakeBridge({ auth_access_token: () => "t1" });
    expect(await getAccessToken()).toBe("t1");
    vi.advanceTimersByTime(10_000);
    expect(await getAccessToken()).toBe("t1");
    expect(hostCalls(bridge)).toBe(1);
    vi.advanceTimersByTime(accessTokenCacheMs - 10_000);
    await getAccessToken();
    expect(hostCalls(bridge)).toBe(2);
  });

  it("never keeps a null answer, and asks for each call made while empty", async () => {
    const bridge = createFakeBridge({ auth_access_token: () => null });
    expect(await Promise.all([getAccessToken(), getAccessToken()])).toEqual([null, null]);
    expect(await getAccessToken()).toBeNull();
    expect(hostCalls(bridge)).toBe(3);
  });

  it("is primed and emptied by the session's owner", async () => {
    const bridge = createFakeBridge({ auth_access_token: () => "from-host" });
    cacheAccessToken("primed");
    expect(await getAccessToken()).toBe("primed");
    cacheAccessToken(null);
    expect(await getAccessToken()).toBe("from-host");
    expect(hostCalls(bridge)).toBe(1);
  });

  it("passes a failure of the host on", async () => {
    createFakeBridge({
      auth_access_token: () => {
        throw "Connection lost. Check your network and try again.";
      },
    });
    await expect(getAccessToken()).rejects.toThrow("Connection lost. Check your network and try again.");
  });
});
