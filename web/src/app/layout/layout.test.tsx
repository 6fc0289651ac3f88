import { QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import { createQueryClient, nextAccountKey } from "@/api";
import { RouteTableProvider } from "@/design";
import { useAppearanceStore } from "@/design/appearance";
import { authChangedEvent } from "@/features/auth";
import { createFakeBridge } from "@/testing/bridge";
import { appRouteTable } from "../routes";
import { accountInitial, AccountMenu, nextMenuIndex } from "./AccountMenu";
import { AppearanceHydrator } from "./AppearanceHydrator";
import { mainContentId } from "@/design";
import { SkipToContent } from "./SkipToContent";
import { WindowControls } from "./WindowControls";
import { WindowDragRegion } from "./WindowDragRegion";

const order: string[] = [];

vi.mock("@/features/social", async (importOriginal) => {
  const original = await importOriginal<typeof import("@/features/social")>();
  return {
    ...original,
    clearPresence: vi.fn(async () => {
      await Promise.resolve();
      order.push("presence");
    }),
  };
});

vi.mock("@/features/notify", async (importOriginal) => {
  const original = await importOriginal<typeof import("@/features/notify")>();
  return {
    ...original,
    unsubscribeWebPush: vi.fn(async () => {
      order.push("push");
      throw new Error("push service gone");
    }),
  };
});

function renderWithRouter(node: React.ReactNode) {
  return render(
    <QueryClientProvider client={createQueryClient()}>
      <RouteTableProvider value={appRouteTable}>
        <MemoryRouter>{node}</MemoryRouter>
      </RouteTableProvider>
    </QueryClientProvider>,
  );
}

describe("account menu", () => {
  it.each([
    { name: "Ada", initial: "A" },
    { name: "  émile ", initial: "É" },
    { name: "   ", initial: "T" },
    { name: "", initial: "T" },
  ])("the initial of $name is $initial", ({ name, initial }) => {
    expect(accountInitial(name)).toBe(initial);
  });

  it.each([
    { current: -1, key: "ArrowDown", next: 0 },
    { current: -1, key: "ArrowUp", next: 10 },
    { current: 11, key: "ArrowDown", next: 0 },
    { current: 0, key: "ArrowUp", next: 11 },
  ] as const)("$key from $current of 12 → $next", ({ current, key, next }) => {
    expect(nextMenuIndex(current, 12, key)).toBe(next);
  });

  it("opens, moves the focus by arrow keys, closes on Escape and on a press outside", async () => {
    const user = userEvent.setup();
    renderWithRouter(
      <>
        <AccountMenu displayName="Test Listener" handle="test_listener" avatarUrl={null} />
        <p>outside</p>
      </>,
    );
    const button = screen.getByRole("button", { name: "Account menu" });
    expect(button).toHaveTextContent("T");
    expect(button).toHaveAttribute("aria-haspopup", "menu");
    await user.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    const items = screen.getAllByRole("menuitem");
    expect(items[0]).toHaveAttribute("href", "/user/test_listener");
    expect(items[0]).toHaveTextContent("@test_listener · View profile");
    expect(items.map((item) => item.textContent?.trim()).slice(1)).toEqual([
      "Friends listening",
      "Radio & recommendations",
      "Recents",
      "Listening stats",
      "Sound Capsule",
      "Music DNA Evolution",
      "Time Machine",
      "Settings",
      "Downloads",
      "Log out",
    ]);

    await user.keyboard("{ArrowDown}");
    expect(document.activeElement).toBe(items[0]);
    await user.keyboard("{ArrowUp}");
    expect(document.activeElement).toBe(items[items.length - 1]);
    await user.keyboard("{Escape}");
    expect(button).toHaveAttribute("aria-expanded", "false");
    expect(button).toHaveFocus();
    await vi.waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());

    await user.click(button);
    expect(screen.getByRole("menu", { name: "Account" })).toBeInTheDocument();
    fireEvent.pointerDown(screen.getByText("outside"));
    await vi.waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
  });

  it("without a handle the profile card leads to the account screen; a link closes the menu", async () => {
    const user = userEvent.setup();
    renderWithRouter(<AccountMenu displayName="   " handle={null} avatarUrl={null} />);
    const button = screen.getByRole("button", { name: "Account menu" });
    expect(button).toHaveTextContent("T");
    await user.click(button);
    const profile = screen.getAllByRole("menuitem")[0];
    expect(profile).toHaveAttribute("href", "/account");
    expect(profile).toHaveTextContent(/View profile$/);
    expect(profile).not.toHaveTextContent("@");
    await user.click(screen.getByRole("menuitem", { name: "Recents" }));
    await vi.waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
  });

  it("Log out clears presence, then push, then the host session, then starts the page again for nobody", async () => {
    order.length = 0;
    const bridge = createFakeBridge({
      auth_logout: () => {
        order.push("auth_logout");
        return null;
      },
    });
    const changed = () => order.push("auth-changed");
    window.addEventListener(authChangedEvent, changed);
    const user = userEvent.setup();
    renderWithRouter(<AccountMenu displayName="Ada" handle="ada" avatarUrl={null} />);
    await user.click(screen.getByRole("button", { name: "Account menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Log out" }));
    await vi.waitFor(() => expect(order).toEqual(["presence", "push", "auth_logout"]));
    expect(bridge.calls.filter((c) => c.cmd === "auth_logout")).toHaveLength(1);
    // The account's records are set aside as that page starts.
    await vi.waitFor(() => expect(localStorage.getItem(nextAccountKey)).toBe(""));
    window.removeEventListener(authChangedEvent, changed);
  });

  it("says Log out is under way while the session ends, and a second press starts no second one", async () => {
    let finish = () => {};
    const bridge = createFakeBridge({
      auth_logout: () => new Promise<null>((resolve) => (finish = () => resolve(null))),
    });
    const user = userEvent.setup();
    renderWithRouter(<AccountMenu displayName="Ada" handle="ada" avatarUrl={null} />);
    await user.click(screen.getByRole("button", { name: "Account menu" }));
    await user.click(screen.getByRole("menuitem", { name: "Log out" }));
    const item = await screen.findByRole("menuitem", { name: "Logging out…" });
    expect(item).toHaveAttribute("aria-disabled", "true");
    await vi.waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "auth_logout")).toHaveLength(1));
    await user.click(item);
    finish();
    await vi.waitFor(() => expect(localStorage.getItem(nextAccountKey)).toBe(""));
    expect(bridge.calls.filter((c) => c.cmd === "auth_logout")).toHaveLength(1);
  });
});

describe("skip to content", () => {
  it("is the first stop of the keyboard and moves the focus into the main area, leaving the address alone", async () => {
    const user = userEvent.setup();
    render(
      <>
        <SkipToContent />
        <header>
          <button type="button">Go back</button>
        </header>
        <main id={mainContentId} tabIndex={-1}>
          <button type="button">First in main</button>
        </main>
      </>,
    );
    await user.tab();
    const link = screen.getByRole("link", { name: "Skip to content" });
    expect(link).toHaveFocus();
    const address = location.href;
    await user.keyboard("{Enter}");
    expect(screen.getByRole("main")).toHaveFocus();
    expect(location.href).toBe(address);
    await user.tab();
    expect(screen.getByRole("button", { name: "First in main" })).toHaveFocus();
  });
});

describe("window chrome", () => {
  it("Maximize reads Restore once the window is maximised, read again on every resize", async () => {
    let maximized = false;
    const bridge = createFakeBridge({
      "plugin:window|is_maximized": () => maximized,
      "plugin:window|toggle_maximize": () => {
        maximized = !maximized;
        return null;
      },
      "plugin:window|minimize": () => null,
      "plugin:window|close": () => null,
    });
    const user = userEvent.setup();
    render(<WindowControls />);
    await user.click(screen.getByRole("button", { name: "Maximize" }));
    window.dispatchEvent(new Event("resize"));
    expect(await screen.findByRole("button", { name: "Restore" })).toHaveAttribute("title", "Restore");
    await user.click(screen.getByRole("button", { name: "Minimize" }));
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(bridge.calls.map((c) => c.cmd).filter((cmd) => cmd !== "plugin:window|is_maximized")).toEqual([
      "plugin:window|toggle_maximize",
      "plugin:window|minimize",
      "plugin:window|close",
    ]);
  });

  it("keeps the last label when the window cannot be asked", async () => {
    createFakeBridge({
      "plugin:window|is_maximized": () => {
        throw "no window";
      },
    });
    render(<WindowControls />);
    window.dispatchEvent(new Event("resize"));
    await act(() => Promise.resolve());
    expect(screen.getByRole("button", { name: "Maximize" })).toBeInTheDocument();
  });

  it("a drag region moves the window only once the pressed pointer moves, never from a control; each double-click maximises or restores", async () => {
    const bridge = createFakeBridge({
      "plugin:window|start_dragging": () => null,
      "plugin:window|toggle_maximize": () => null,
      "plugin:window|is_maximized": () => false,
      "plugin:window|minimize": () => null,
    });
    const { container } = render(<WindowDragRegion />);
    const region = container.querySelector("[data-drag-region]") as HTMLElement;
    const drags = () => bridge.calls.filter((c) => c.cmd === "plugin:window|start_dragging").length;
    const toggles = () => bridge.calls.filter((c) => c.cmd === "plugin:window|toggle_maximize").length;

    fireEvent.pointerDown(region, { button: 0, buttons: 1, clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerMove(region, { buttons: 1, clientX: 10, clientY: 10, pointerId: 1 });
    await act(() => Promise.resolve());
    expect(drags()).toBe(0);
    fireEvent.pointerMove(region, { buttons: 1, clientX: 14, clientY: 11, pointerId: 1 });
    fireEvent.pointerMove(region, { buttons: 1, clientX: 20, clientY: 11, pointerId: 1 });
    await vi.waitFor(() => expect(drags()).toBe(1));

    fireEvent.pointerDown(region, { button: 0, buttons: 1, clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerUp(region, { button: 0, pointerId: 1 });
    fireEvent.pointerMove(region, { buttons: 0, clientX: 30, clientY: 10, pointerId: 1 });

    const minimize = screen.getByRole("button", { name: "Minimize" });
    fireEvent.pointerDown(minimize, { button: 0, buttons: 1, clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerMove(minimize, { buttons: 1, clientX: 40, clientY: 10, pointerId: 1 });
    for (const detail of [1, 2]) fireEvent.click(minimize, { button: 0, detail });
    await act(() => Promise.resolve());
    expect(drags()).toBe(1);
    expect(toggles()).toBe(0);

    // A double-click, then another soon after, which the web view counts on as clicks 3 and 4:
    // each toggles the window, as on a system title bar.
    for (const [detail, expected] of [[1, 0], [2, 1], [3, 1], [4, 2]]) {
      fireEvent.click(region, { button: 0, detail });
      await vi.waitFor(() => expect(toggles()).toBe(expected));
    }
  });
});

describe("appearance hydrator", () => {
  let light = false;
  const schemeListeners = new Set<() => void>();

  beforeEach(() => {
    light = false;
    schemeListeners.clear();
    localStorage.clear();
    useAppearanceStore.getState().clear();
    vi.stubGlobal(
      "matchMedia",
      vi.fn((query: string) => ({
        get matches() {
          return query.includes("light") && light;
        },
        media: query,
        addEventListener: (_: string, listener: () => void) => schemeListeners.add(listener),
        removeEventListener: (_: string, listener: () => void) => schemeListeners.delete(listener),
      })),
    );
  });

  afterEach(() => vi.unstubAllGlobals());

  const theme = () => document.documentElement.getAttribute("data-theme");

  it("follows the system's preference in system mode, retries a failed save when online, and clears on unmount", async () => {
    const view = render(<AppearanceHydrator serverCopy={{ value: { mode: "system" }, updatedAt: 5 }} />);
    expect(useAppearanceStore.getState().hydrated).toBe(true);
    expect(theme()).toBe("dark");

    light = true;
    act(() => schemeListeners.forEach((listener) => listener()));
    expect(theme()).toBe("light");

    act(() => useAppearanceStore.getState().update({ mode: "dark" }));
    expect(theme()).toBe("dark");
    light = false;
    act(() => useAppearanceStore.getState().update({ mode: "light" }));
    act(() => schemeListeners.forEach((listener) => listener()));
    expect(theme()).toBe("light");

    const retrySave = vi.spyOn(useAppearanceStore.getState(), "retrySave");
    window.dispatchEvent(new Event("online"));
    expect(retrySave).toHaveBeenCalledTimes(1);

    view.unmount();
    expect(theme()).toBeNull();
    expect(schemeListeners.size).toBe(0);
    window.dispatchEvent(new Event("online"));
    expect(retrySave).toHaveBeenCalledTimes(1);
  });
});
