import { QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import { createQueryClient } from "@/api";
import { routeTableOf, RouteTableProvider } from "@/design";
import { useUIStore } from "@/features/notify";
import { createFakeBridge, type FakeCommandHandler } from "@/testing/bridge";
import { jsonResponse } from "@/testing/fetch";
import { loginAction, oauthLoginAction } from "../actions";
import { idleFormStatus } from "../formStatus";
import { providersWaitMs } from "../components/OAuthButtons";
import { authChangedEvent } from "../events";
import { takeNextPath } from "../nextPath";
import { authRoutes } from "../routes";
import { oauthProvidersQuery } from "../api/oauthProviders";
import { AuthLayout } from "./AuthLayout";
import { LoginScreen } from "./LoginScreen";
import { RegisterScreen } from "./RegisterScreen";

const signedInStatus = {
  signedIn: true,
  user: { id: "u1", email: "a@b.test", displayName: "A", handle: null, avatarUrl: null, role: "user", tier: "free", onboardedAt: null },
  me: null,
  accessToken: "t",
};

let providers: string[] | null = [];
let client = createQueryClient();

function renderScreen(path: string, Screen: () => React.ReactNode, commands: Record<string, FakeCommandHandler> = {}) {
  const bridge = createFakeBridge({ auth_access_token: () => null, ...commands });
  client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <RouteTableProvider value={routeTableOf(authRoutes)}>
        <MemoryRouter initialEntries={[path]}>
          <AuthLayout>
            <Screen />
          </AuthLayout>
        </MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>,
  );
  return bridge;
}

const authChanges = vi.fn();

beforeEach(() => {
  providers = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL) => {
      const url = String(input instanceof Request ? input.url : input);
      if (url.includes("/auth/oauth/providers") && providers) return jsonResponse({ providers });
      throw new TypeError("offline");
    }),
  );
  window.addEventListener(authChangedEvent, authChanges);
  authChanges.mockClear();
  takeNextPath();
});

afterEach(() => {
  window.removeEventListener(authChangedEvent, authChanges);
  vi.unstubAllGlobals();
});

const hiddenNexts = (container: HTMLElement = document.body) =>
  [...container.querySelectorAll<HTMLInputElement>("input[type='hidden'][name='next']")].map((input) => input.value);

describe("next path on the sign-in and registration screens", () => {
  it.each([
    { screen: "sign-in", Screen: LoginScreen, path: "/login", other: "/register", label: "Sign up for Tarvello" },
    { screen: "registration", Screen: RegisterScreen, path: "/register", other: "/login", label: "Log in" },
  ])("the $screen screen carries next into every form and its footer link", async ({ Screen, path, other, label }) => {
    providers = ["google", "github"];
    renderScreen(`${path}?next=%2Fplaylist%2Fabc`, Screen);
    expect(await screen.findByRole("button", { name: "Continue with GitHub" })).toBeInTheDocument();
    expect(hiddenNexts()).toEqual(["/playlist/abc", "/playlist/abc", "/playlist/abc"]);
    expect(screen.getByRole("link", { name: label })).toHaveAttribute("href", `${other}?next=%2Fplaylist%2Fabc`);
  });

  it.each(["//elsewhere", "/register", "/", "/login?x=1"])("treats next=%s as no next", async (next) => {
    renderScreen(`/login?next=${encodeURIComponent(next)}`, LoginScreen);
    expect(await screen.findByRole("heading", { name: "Log in to Tarvello" })).toBeInTheDocument();
    expect(hiddenNexts()).toEqual(["/home"]);
    expect(screen.getByRole("link", { name: "Sign up for Tarvello" })).toHaveAttribute("href", "/register");
  });
});

describe("provider sign-in", () => {
  it.each([
    { answer: ["github"], buttons: ["Continue with GitHub"], divider: true },
    { answer: null, buttons: [], divider: false },
    { answer: [], buttons: [], divider: false },
  ])("providers $answer give $buttons.length button(s)", async ({ answer, buttons, divider }) => {
    providers = answer;
    renderScreen("/register", RegisterScreen);
    await screen.findByRole("button", { name: "Create account" });
    await vi.waitFor(() => expect(client.getQueryState(oauthProvidersQuery.queryKey)?.status).toBe("success"));
    await vi.waitFor(() => {
      expect(screen.queryAllByRole("button", { name: /^Continue with/ }).map((b) => b.textContent)).toEqual(buttons);
      expect(screen.queryByText("or") !== null).toBe(divider);
    });
  });

  // The provider buttons arrive above the e-mail form: until they have, the form is out of reach,
  // so that a click aimed at a field cannot land where the field was a moment before.
  const emailForm = () => screen.getByTestId("email-sign-in");
  const reachable = (element: HTMLElement) => !element.hasAttribute("inert") && !element.classList.contains("invisible");

  it.each([
    { screen: "sign-in", Screen: LoginScreen, path: "/login" },
    { screen: "registration", Screen: RegisterScreen, path: "/register" },
  ])("the $screen screen holds its e-mail form until the providers are known", async ({ Screen, path }) => {
    let answer: (providers: string[]) => void = () => undefined;
    vi.stubGlobal(
      "fetch",
      vi.fn(() => new Promise<Response>((resolve) => (answer = (list) => resolve(jsonResponse({ providers: list }))))),
    );
    renderScreen(path, Screen);
    await screen.findByRole("heading", { level: 1 });
    expect(reachable(emailForm())).toBe(false);
    expect(emailForm()).toHaveAttribute("aria-busy", "true");

    answer(["google", "github", "discord"]);
    expect(await screen.findByRole("button", { name: "Continue with Discord" })).toBeInTheDocument();
    expect(reachable(emailForm())).toBe(true);
    expect(emailForm()).not.toHaveAttribute("aria-busy");
  });

  it("shows the e-mail form after a bounded wait when the service does not name its providers", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      vi.stubGlobal("fetch", vi.fn(() => new Promise<Response>(() => undefined)));
      renderScreen("/login", LoginScreen);
      await screen.findByRole("heading", { level: 1 });
      expect(reachable(emailForm())).toBe(false);
      await act(async () => {
        await vi.advanceTimersByTimeAsync(providersWaitMs);
      });
      expect(reachable(emailForm())).toBe(true);
      expect(screen.queryAllByRole("button", { name: /^Continue with/ })).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("ignores a provider the service does not offer, and toasts a failed browser sign-in", async () => {
    const bridge = createFakeBridge({
      auth_oauth_start: () => {
        throw "Sign in was cancelled.";
      },
    });
    const form = (provider: string) => {
      const data = new FormData();
      data.set("provider", provider);
      data.set("next", "/liked");
      return data;
    };
    await oauthLoginAction(form("apple"));
    expect(bridge.calls.filter((c) => c.cmd === "auth_oauth_start")).toHaveLength(0);

    await oauthLoginAction(form("discord"));
    expect(bridge.calls.find((c) => c.cmd === "auth_oauth_start")?.args).toEqual({ provider: "discord" });
    expect(useUIStore.getState().toast).toMatchObject({ message: "Sign in was cancelled.", variant: "error" });
    expect(authChanges).not.toHaveBeenCalled();
    act(() => useUIStore.getState().dismissToast());
  });

  // The listener presses "Continue with Google", leaves the browser and signs in by e-mail. The
  // host then ends the waiting browser sign-in with the session the e-mail sign-in stored; the
  // two answers may come back in either order. Each session change the page is told of is
  // followed where `next` says, as the authentication provider does; only a browser sign-in that
  // did bring another account in, its callback ahead of the e-mail sign-in, is one to tell.
  const withUser = (id: string) => ({ ...signedInStatus, user: { ...signedInStatus.user, id } });
  it.each([
    { name: "ends quietly after the e-mail sign-in", login: "ok", browser: withUser("u1"), browserFirst: false, told: 1 },
    { name: "ends quietly before the e-mail sign-in answers", login: "ok", browser: withUser("u1"), browserFirst: true, told: 1 },
    { name: "signs in after a refused e-mail sign-in", login: "refused", browser: withUser("u2"), browserFirst: false, told: 1 },
    { name: "signs another account in, its callback first", login: "ok", browser: withUser("u2"), browserFirst: false, told: 2 },
  ])("a browser sign-in left for an e-mail one $name", async ({ login, browser, browserFirst, told }) => {
    let answerBrowser: () => void = () => undefined;
    let answerLogin: () => void = () => undefined;
    createFakeBridge({
      auth_oauth_start: () => new Promise((resolve) => (answerBrowser = () => resolve(browser))),
      auth_login: () =>
        new Promise((resolve, reject) => (answerLogin = () => (login === "ok" ? resolve(withUser("u1")) : reject("Incorrect email or password.")))),
    });
    const followedTo: string[] = [];
    const follow = () => followedTo.push(takeNextPath());
    window.addEventListener(authChangedEvent, follow);
    try {
      const form = (entries: Record<string, string>) => {
        const data = new FormData();
        for (const [name, value] of Object.entries(entries)) data.set(name, value);
        return data;
      };
      const browserSignIn = oauthLoginAction(form({ provider: "google", next: "/search" }));
      const emailSignIn = loginAction(idleFormStatus, form({ email: "me@x.test", password: "pw", next: "/search" }));
      await vi.waitFor(() => expect(window.__TARVELLO_TEST_BRIDGE__?.calls.map((c) => c.cmd)).toEqual(["auth_oauth_start", "auth_login"]));
      const [first, second] = browserFirst ? [answerBrowser, answerLogin] : [answerLogin, answerBrowser];
      first();
      second();
      await Promise.all([browserSignIn, emailSignIn]);
      expect(followedTo).toHaveLength(told);
      expect(followedTo[0]).toBe("/search");
      expect(useUIStore.getState().toast).toBeNull();
    } finally {
      window.removeEventListener(authChangedEvent, follow);
    }
  });
});

describe("sign-in and registration forms", () => {
  it.each([
    { name: "empty password", email: "  me@x.test ", password: "", message: "Enter a valid email and password.", kept: "me@x.test" },
    { name: "blank e-mail", email: "   ", password: "pw", message: "Enter a valid email and password.", kept: "" },
  ])("sign-in with $name asks nothing of the host", async ({ email, password, message, kept }) => {
    const user = userEvent.setup();
    const bridge = renderScreen("/login", LoginScreen);
    if (email) await user.type(await screen.findByLabelText("Email"), email);
    if (password) await user.type(screen.getByLabelText("Password"), password);
    await user.click(await screen.findByRole("button", { name: "Log in" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(screen.getByLabelText("Email")).toHaveValue(kept);
    expect(bridge.calls.some((c) => c.cmd === "auth_login")).toBe(false);
  });

  it("shows the host's rejection with the e-mail kept and the password cleared", async () => {
    const user = userEvent.setup();
    const bridge = renderScreen("/login?next=%2Fliked", LoginScreen, {
      auth_login: () => {
        throw "Connection lost. Check your network and try again.";
      },
    });
    await user.type(await screen.findByLabelText("Email"), "me@x.test");
    await user.type(screen.getByLabelText("Password"), "secret-Password1");
    await user.click(screen.getByRole("button", { name: "Log in" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Connection lost. Check your network and try again.");
    expect(screen.getByLabelText("Email")).toHaveValue("me@x.test");
    expect(screen.getByLabelText("Password")).toHaveValue("");
    expect(bridge.calls.find((c) => c.cmd === "auth_login")?.args).toEqual({ email: "me@x.test", password: "secret-Password1" });
    expect(authChanges).not.toHaveBeenCalled();
  });

  it("signs in, remembers next and tells the page the session changed", async () => {
    const user = userEvent.setup();
    renderScreen("/login?next=%2Fplaylist%2Fabc", LoginScreen, { auth_login: () => signedInStatus });
    await user.type(await screen.findByLabelText("Email"), "me@x.test");
    await user.type(screen.getByLabelText("Password"), "pw");
    await user.click(screen.getByRole("button", { name: "Log in" }));
    await vi.waitFor(() => expect(authChanges).toHaveBeenCalledTimes(1));
    expect(takeNextPath()).toBe("/playlist/abc");
  });

  it.each([
    { left: "every field", typed: {}, marked: ["What should we call you?", "Email", "Password"] },
    { left: "the name", typed: { Email: "ada@x.test", Password: "Listen-Test-2024" }, marked: ["What should we call you?"] },
    { left: "the e-mail and password", typed: { "What should we call you?": "Ada" }, marked: ["Email", "Password"] },
    { left: "only blanks in the name", typed: { "What should we call you?": "   ", Email: "ada@x.test", Password: "x" }, marked: ["What should we call you?"] },
  ])("registration with $left empty marks each empty field with its own sentence and sends nothing", async ({ typed, marked }) => {
    const user = userEvent.setup();
    const bridge = renderScreen("/register", RegisterScreen);
    await screen.findByRole("button", { name: "Create account" });
    for (const [label, text] of Object.entries(typed)) await user.type(screen.getByLabelText(label), text);
    await user.click(screen.getByRole("button", { name: "Create account" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Check the details you entered.");
    for (const label of ["What should we call you?", "Email", "Password"]) {
      const field = screen.getByLabelText(label);
      const description = field.getAttribute("aria-describedby") ?? "";
      const sentences = description
        .split(" ")
        .filter(Boolean)
        .map((id) => document.getElementById(id)?.textContent ?? `missing #${id}`);
      if (marked.includes(label)) {
        expect(field, label).toHaveAttribute("aria-invalid", "true");
        expect(sentences.some((sentence) => /^(Enter|Choose) /.test(sentence)), `${label}: ${sentences.join(" | ")}`).toBe(true);
      } else {
        expect(field, label).not.toHaveAttribute("aria-invalid");
        expect(sentences.every((sentence) => !/^(Enter|Choose) /.test(sentence)), `${label}: ${sentences.join(" | ")}`).toBe(true);
      }
    }
    expect(bridge.calls.some((c) => c.cmd === "auth_register")).toBe(false);
  });

  it("registration keeps e-mail and name after a rejection and sends the trimmed values", async () => {
    const user = userEvent.setup();
    const bridge = renderScreen("/register", RegisterScreen, {
      auth_register: () => {
        throw "That email is already registered.";
      },
    });
    await user.click(await screen.findByRole("button", { name: "Create account" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Check the details you entered.");

    await user.type(screen.getByLabelText("What should we call you?"), " Ada ");
    await user.type(screen.getByLabelText("Email"), "ada@x.test");
    await user.type(screen.getByLabelText("Password"), "Listen-Test-2024");
    await user.click(screen.getByRole("button", { name: "Create account" }));
    expect(await screen.findByText("That email is already registered.")).toBeInTheDocument();
    expect(screen.getByLabelText("What should we call you?")).toHaveValue("Ada");
    expect(screen.getByLabelText("Email")).toHaveValue("ada@x.test");
    expect(screen.getByLabelText("Password")).toHaveValue("");
    expect(bridge.calls.find((c) => c.cmd === "auth_register")?.args).toEqual({
      email: "ada@x.test",
      password: "Listen-Test-2024",
      displayName: "Ada",
    });
  });

  it("the password's eye button shows and hides it", async () => {
    const user = userEvent.setup();
    renderScreen("/login", LoginScreen);
    const field = await screen.findByLabelText("Password");
    await user.click(screen.getByRole("button", { name: "Show password" }));
    expect(field).toHaveAttribute("type", "text");
    await user.click(screen.getByRole("button", { name: "Hide password" }));
    expect(field).toHaveAttribute("type", "password");
    expect(within(document.body).getByRole("link", { name: "Forgot your password?" })).toHaveAttribute("href", "/forgot-password");
  });
});
