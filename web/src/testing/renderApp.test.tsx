// The test kit itself, and the example of a screen test: the whole page at a route, the
// host answered by the fake bridge and the service by a table of answers.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useMiniPlayer } from "@/features/player";
import { renderApp } from "./renderApp";
import { jsonResponse } from "./fetch";
import { meOf, signedOutStatus, testListener } from "./users";

// The host holds a session; the page asks the service for the user's record itself.
const signedInHost = {
  auth_status: () => ({ signedIn: true, user: testListener, me: null, accessToken: "token-1" }),
  auth_has_session: () => true,
  auth_access_token: () => "token-1",
};

// What the signed-in page reads at start, besides the user's record.
const quietService = {
  "GET /api/v1/jam/active": () => ({ jam: null, snapshot: null }),
  // The player reconciles the sound settings with the account's copy at start.
  "GET /api/v1/account/personalization": () => jsonResponse({ error: { code: "unavailable", message: "Try later." } }, 503),
  "GET /api/v1/library": () => jsonResponse({ error: { code: "unavailable", message: "Try later." } }, 503),
  "GET /api/v1/home": () => jsonResponse({ error: { code: "unavailable", message: "Try later." } }, 503),
  "GET /api/v1/discover": () => jsonResponse({ error: { code: "unavailable", message: "Try later." } }, 503),
};

describe("renderApp", () => {
  it("shows the signed-in layout with the user's name once the service answers the user's record", async () => {
    const app = renderApp("/home", {
      bridge: signedInHost,
      service: {
        ...quietService,
        "GET /api/v1/me": () => meOf(testListener),
      },
    });

    expect(await screen.findByRole("region", { name: "Home" })).toBeInTheDocument();
    fireEvent.click(within(screen.getByRole("banner")).getByRole("button", { name: "Account menu" }));
    expect(await screen.findByRole("menu", { name: "Account" })).toHaveTextContent("Test Listener");
    const me = app.service.requests.find((request) => request.path === "/api/v1/me");
    expect(me?.headers.authorization).toBe("Bearer token-1");
    expect(app.location()).toBe("/home");
    // The player's start-up read of the sound settings is answered before the next test.
    await waitFor(() => expect(app.service.requests.some((r) => r.path === "/api/v1/account/personalization")).toBe(true));
  });

  it("sends a visitor the host holds no session for to the sign-in screen, keeping the path", async () => {
    const app = renderApp("/album/a1", {
      bridge: { auth_status: () => signedOutStatus, auth_has_session: () => false },
    });
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(app.location()).toBe("/login?next=%2Falbum%2Fa1");
    // Only the sign-in screen's own read of the providers; nothing that needs a session.
    await waitFor(() =>
      expect(app.service.requests.map((request) => `${request.method} ${request.path}`)).toEqual(["GET /api/v1/auth/oauth/providers"]),
    );
  });

  it("records a command nothing answers, which fails the test unless the test takes it", async () => {
    const app = renderApp("/login", { bridge: { auth_status: () => signedOutStatus } });
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(app.bridge.unhandled).toEqual([]);
    await expect(window.__TARVELLO_IPC__?.invoke("no_such_command")).rejects.toBe("Unknown command: no_such_command");
    expect(app.bridge.unhandled.splice(0)).toEqual(["no_such_command"]);
  });

  it("records a request nothing answers and fails it as a lost network does", async () => {
    const app = renderApp("/login", { bridge: { auth_status: () => signedOutStatus } });
    await expect(fetch("https://tarvello.example/api/v1/nothing")).rejects.toThrow(TypeError);
    expect(app.service.unhandled.splice(0)).toEqual(["GET /api/v1/nothing"]);
  });
});

describe("the store reset after each test", () => {
  it("lets a test change a store", () => {
    useMiniPlayer.setState({ active: true });
    expect(useMiniPlayer.getState().active).toBe(true);
  });

  it("starts the next test with the store's first state", () => {
    expect(useMiniPlayer.getState().active).toBe(false);
  });
});
