import { QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter, useLocation } from "react-router";
import { createQueryClient, meQueryKey, startupCacheKey } from "@/api";
import { AuthProvider, notifyAuthChanged, rememberNextPath, useAuth } from "@/features/auth";
import type { AuthStatus, SessionUser } from "@/features/auth";
import { createFakeBridge, type FakeCommandHandler } from "@/testing/bridge";
import { startupCommands } from "@/testing/renderApp";
import { meOf, testListener } from "@/testing/users";
import { slowMachineMs } from "@/testing/timing";
import { installFakeService } from "@/testing/service";
import { jsonResponse } from "@/testing/fetch";
import { useMiniPlayer, usePlayerStore } from "@/features/player";
import { playingQueue, resetPlayer } from "@/testing/player";
import { AppGate } from "./App";
import { useUIStore } from "@/features/notify";
import { installKeyboardShortcuts, useShortcutsDialogStore } from "./shortcuts/keyboardShortcuts";

const mediaCommandEvent = "tarvello://media-command";

// Watched, not replaced: a test knows when the signed-in application has put its shortcuts in place.
vi.mock("./shortcuts/keyboardShortcuts", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./shortcuts/keyboardShortcuts")>();
  return { ...actual, installKeyboardShortcuts: vi.fn(actual.installKeyboardShortcuts) };
});

const listener = testListener;

const signedIn = (user: SessionUser): AuthStatus => ({ signedIn: true, user, me: meOf(user), accessToken: "token" });
const signedOut: AuthStatus = { signedIn: false, user: null, me: null, accessToken: null };
const signedInWithoutUser: AuthStatus = { signedIn: true, user: null, me: null, accessToken: null };

let location = "";
function LocationProbe() {
  const { pathname, search } = useLocation();
  location = pathname + search;
  return null;
}

function renderGate(path: string, commands: Record<string, FakeCommandHandler>, beside?: ReactNode) {
  // Without a token in the status, the page asks the host for one; this host has none.
  const bridge = createFakeBridge({ ...startupCommands, auth_access_token: () => null, ...commands });
  const view = render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={[path]} useTransitions={false}>
        <AuthProvider>
          <AppGate />
          <LocationProbe />
          {beside}
        </AuthProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { bridge, view };
}

const statusCalls = (bridge: ReturnType<typeof createFakeBridge>) => bridge.calls.filter((c) => c.cmd === "auth_status").length;

/** A command answer the test releases by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** The service answers one album; every other read fails as if offline. */
function serveAlbum(id: string) {
  const album = {
    id,
    title: `Album ${id}`,
    type: "album",
    artworkUrl: null,
    releaseYear: null,
    isExplicit: false,
    label: null,
    artists: [],
    tracks: [],
    totalDurationMs: 0,
    similarAlbums: [],
  };
  installFakeService((request) =>
    request.path === `/api/v1/albums/${id}` ? jsonResponse(album) : Promise.reject(new TypeError("offline")),
  );
}

beforeEach(() => {
  // Nothing here may reach a network; API reads fail as if offline.
  vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new TypeError("offline"))));
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("routes and redirects", () => {
  it("sends a signed-in user on an unknown path to /home", async () => {
    renderGate("/nothing", { auth_status: () => signedIn(listener) });
    expect(await screen.findByRole("region", { name: "Home" })).toBeInTheDocument();
    expect(location).toBe("/home");
    // The title bar's search box is there from the start.
    expect(screen.getByRole("combobox", { name: "Search" })).toHaveAttribute("type", "search");
  });

  it("sends a signed-out visitor on an unknown path to the sign-in screen", async () => {
    renderGate("/nothing", { auth_status: () => signedOut });
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(location).toBe("/login?next=%2Fnothing");
  });

  it("keeps the path but not its query in the sign-in screen's next", async () => {
    renderGate("/library/x?y=1", { auth_status: () => signedOut });
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(location).toBe("/login?next=%2Flibrary%2Fx");
  });

  it("shows a route's screen for its path", async () => {
    serveAlbum("abc");
    renderGate("/album/abc", { auth_status: () => signedIn(listener) });
    expect(await screen.findByRole("heading", { level: 1, name: "Album abc" })).toBeInTheDocument();
  });
});

describe("authentication gate", () => {
  it("shows the cached user at once and moves to sign-in with the path when the host says signed out", async () => {
    localStorage.setItem(
      startupCacheKey,
      JSON.stringify({ userId: listener.id, entries: [{ key: meQueryKey, data: meOf(listener), updatedAt: Date.now() }] }),
    );
    const status = deferred<AuthStatus>();
    serveAlbum("x");
    renderGate("/album/x?y=1", { auth_has_session: () => true, auth_status: () => status.promise });

    expect(await screen.findByRole("heading", { level: 1, name: "Album x" })).toBeInTheDocument();
    await act(async () => status.resolve(signedOut));

    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(location).toBe("/login?next=%2Falbum%2Fx");
    expect(localStorage.getItem(startupCacheKey)).toBeNull();
  });

  it("keeps a link that arrives just after the host's answer is drawn: sign-in gets the link's path", async () => {
    // The host's event comes in the moment after the page drew the answer, before any effect of
    // the page's own ran on it.
    function LinkRightAfterTheAnswer() {
      const { status } = useAuth();
      useEffect(() => {
        if (status === "signedOut") window.__TARVELLO_TEST_BRIDGE__?.emit("tarvello://navigate", { path: "/artist/meanwhile" });
      }, [status]);
      return null;
    }
    const status = deferred<AuthStatus>();
    const { bridge } = renderGate("/album/last", { auth_status: () => status.promise }, <LinkRightAfterTheAnswer />);
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.cmd === "deep_link_ready")).toBe(true), { timeout: slowMachineMs });

    await act(async () => status.resolve(signedOut));

    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(location).toBe("/login?next=%2Fartist%2Fmeanwhile");
  });

  it("stays loading without a stored refresh token, even with a cached user", async () => {
    localStorage.setItem(
      startupCacheKey,
      JSON.stringify({ userId: listener.id, entries: [{ key: meQueryKey, data: meOf(listener), updatedAt: Date.now() }] }),
    );
    const status = deferred<AuthStatus>();
    const { bridge } = renderGate("/home", { auth_has_session: () => false, auth_status: () => status.promise });

    await vi.waitFor(() => expect(statusCalls(bridge)).toBe(1), { timeout: slowMachineMs });
    expect(screen.getByRole("status", { name: "Loading" })).toBeInTheDocument();
    expect(screen.queryByTestId("app-layout")).toBeNull();

    await act(async () => status.resolve(signedIn(listener)));
    expect(await screen.findByTestId("app-layout")).toBeInTheDocument();
  });

  it("sends a signed-in session without a user from /login to /home and asks again every 15 s", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    let answer = signedInWithoutUser;
    const { bridge } = renderGate("/login", { auth_status: () => answer });

    await vi.waitFor(() => expect(location).toBe("/home"), { timeout: slowMachineMs });
    expect(statusCalls(bridge)).toBe(1);

    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(statusCalls(bridge)).toBe(2);

    answer = signedIn(listener);
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(statusCalls(bridge)).toBe(3);
    await act(() => vi.advanceTimersByTimeAsync(45_000));
    expect(statusCalls(bridge)).toBe(3);
  });

  it("sends a user who has not finished onboarding to /onboarding", async () => {
    renderGate("/search", { auth_status: () => signedIn({ ...listener, onboardedAt: null }) });
    expect(await screen.findByRole("region", { name: "Onboarding" })).toBeInTheDocument();
    expect(location).toBe("/onboarding");
  });

  it("after a sign-in, checks the session again and goes to the remembered path", async () => {
    let answer = signedOut;
    const { bridge } = renderGate("/login", { auth_status: () => answer });
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();

    answer = signedIn(listener);
    rememberNextPath("/library?sort=a");
    act(() => notifyAuthChanged());

    // The library screen itself is drawn (this host holds no token, so it reports its read failed).
    await waitFor(() => expect(location).toBe("/library?sort=a"));
    expect(await screen.findByRole("button", { name: "Try again" })).toBeInTheDocument();
    expect(statusCalls(bridge)).toBe(2);
  });
});

describe("the media controls on the loading screen", () => {
  afterEach(() => resetPlayer());

  // The host sends the media keys' and the tray's presses from the start; the player, which
  // keeps a play or pause for the song it restores, loads only once the user is signed in.
  it.each([
    { name: "reach the player, in order, once the user is signed in", answer: signedIn(listener), taken: ["play", "toggle"] },
    { name: "are dropped when the sign-in screen shows", answer: signedOut, taken: [] },
  ])("a play and a toggle asked while the session is checked $name", async ({ answer, taken }) => {
    const asked: string[] = [];
    usePlayerStore.setState({ resume: () => void asked.push("play"), togglePlayback: () => void asked.push("toggle") });
    const status = deferred<AuthStatus>();
    const { bridge } = renderGate("/home", { auth_status: () => status.promise });
    await waitFor(() => expect(bridge.listenerCount(mediaCommandEvent)).toBe(1));
    for (const action of ["play", "next", "toggle"]) bridge.emit(mediaCommandEvent, { action });
    await act(async () => status.resolve(answer));
    if (taken.length > 0) await waitFor(() => expect(asked).toEqual(taken));
    else expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(asked).toEqual(taken);
    // From here on the player's own bridge (or, signed out, nobody) listens.
    expect(bridge.listenerCount(mediaCommandEvent)).toBe(taken.length > 0 ? 1 : 0);
  });
});

describe("the media controls after a sign-out", () => {
  afterEach(() => resetPlayer());

  // Signed out, nothing can play: a press on the sign-in screen must neither show as playing
  // nor start the song by itself at the next sign-in.
  it("drop a press on the sign-in screen and show nothing playing until the next sign-in", async () => {
    let answer = signedIn(listener);
    const { bridge } = renderGate("/home", { auth_status: () => answer, media_update: () => null });
    const reportsSince = (from: number) =>
      bridge.calls.slice(from).flatMap((c) => (c.cmd === "media_update" ? [c.args?.playing] : c.cmd === "media_clear" ? ["clear"] : []));
    expect(await screen.findByTestId("app-layout")).toBeInTheDocument();
    await waitFor(() => expect(bridge.listenerCount(mediaCommandEvent)).toBe(1));
    act(() => void playingQueue(["a", "b"], 0, { isPlaying: false, status: "paused", progress: 5000 }));
    const paused = expect.objectContaining({ title: "Song a", isPlaying: false });
    await waitFor(() => expect(reportsSince(0)).toContainEqual(paused));

    answer = signedOut;
    const signingOut = bridge.calls.length;
    act(() => notifyAuthChanged());
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    await waitFor(() => expect(reportsSince(signingOut)).toContain("clear"));
    const signedOutAt = bridge.calls.length;
    for (const action of ["play", "toggle", "next"]) bridge.emit(mediaCommandEvent, { action });
    await act(() => Promise.resolve());
    expect(usePlayerStore.getState()).toMatchObject({ isPlaying: false, queueIndex: 0 });
    expect(reportsSince(signingOut).at(-1)).toBe("clear");
    expect(reportsSince(signedOutAt)).toEqual([]);

    // Signed in again: the song waits where it was left, and the controls show it and drive it.
    answer = signedIn(listener);
    const signingIn = bridge.calls.length;
    act(() => notifyAuthChanged());
    expect(await screen.findByTestId("app-layout")).toBeInTheDocument();
    await waitFor(() => expect(reportsSince(signingIn)).toContainEqual(paused));
    expect(usePlayerStore.getState().isPlaying).toBe(false);
    const asked: string[] = [];
    usePlayerStore.setState({ resume: () => void asked.push("play") });
    bridge.emit(mediaCommandEvent, { action: "play" });
    expect(asked).toEqual(["play"]);
  });
});

describe("the shortcuts help", () => {
  afterEach(() => act(() => useShortcutsDialogStore.getState().setOpen(false)));

  it.each([
    {
      screen: "the onboarding",
      status: signedIn({ ...listener, onboardedAt: null }),
      ready: async () => void (await screen.findByRole("region", { name: "Onboarding" })),
    },
    {
      screen: "the loading screen",
      // The account (and so its preferences) is read from the service, which never answers.
      status: { ...signedIn(listener), me: null },
      ready: async () => {
        const fetch = vi.fn(() => new Promise<Response>(() => {}));
        vi.stubGlobal("fetch", fetch);
        await waitFor(() => expect(fetch).toHaveBeenCalled());
        // The account is asked for while the signed-in application's own code may still load,
        // under the same loading screen: its shortcuts are there once it has drawn that screen.
        await waitFor(() => expect(installKeyboardShortcuts).toHaveBeenCalled());
        expect(screen.getByRole("status", { name: "Loading" })).toBeInTheDocument();
      },
    },
  ])("shows at once on Ctrl + / over $screen", async ({ status, ready }) => {
    renderGate("/home", { auth_status: () => status });
    await ready();
    fireEvent.keyDown(window, { key: "/", code: "Slash", ctrlKey: true });
    expect(await screen.findByRole("heading", { name: "Keyboard shortcuts" })).toBeInTheDocument();
  });
});

describe("toasts of the signed-in application", () => {
  it("draws each toast once, and outside the hidden layout while the mini player shows", async () => {
    renderGate("/home", { auth_status: () => signedIn(listener) });
    const layout = await screen.findByTestId("app-layout");
    expect(await screen.findByRole("region", { name: "Home" })).toBeInTheDocument();
    // The toast's own timer must not take it away while a slow machine runs the checks.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const message = "Link copied to clipboard";
    const outsideLayout = () => screen.queryAllByText(message).filter((node) => !layout.contains(node));

    act(() => useUIStore.getState().showToast(message));
    await vi.waitFor(() => expect(screen.getAllByText(message)).toHaveLength(1), { timeout: slowMachineMs });

    act(() => useMiniPlayer.setState({ active: true }));
    await vi.waitFor(() => expect(outsideLayout()).toHaveLength(1), { timeout: slowMachineMs });
    expect(layout.closest("[hidden]")).not.toBeNull();

    act(() => {
      useMiniPlayer.setState({ active: false });
      useUIStore.getState().dismissToast();
    });
  });
});
