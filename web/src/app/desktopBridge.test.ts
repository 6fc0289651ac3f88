import { afterEach, describe, expect, it, vi } from "vitest";
import { useUIStore } from "@/features/notify";
import { usePlayerStore } from "@/features/player";
import { createFakeBridge } from "@/testing/bridge";
import { installBeforeQuitHandler, installDeepLinkBridge, installSessionWarning, installWindowChromeSync, parseCssRgb } from "./desktopBridge";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.useRealTimers();
  document.documentElement.removeAttribute("data-theme");
  document.body.style.background = "";
});

describe("deep-link bridge", () => {
  it("asks for the waiting path only once it listens, and follows only navigation paths", async () => {
    const bridge = createFakeBridge({ deep_link_ready: () => "/album/abc" });
    const navigate = vi.fn();
    const remove = installDeepLinkBridge(navigate);
    await settle();

    const order = bridge.calls.map((c) => c.cmd);
    expect(order.indexOf("plugin:event|listen")).toBeLessThan(order.indexOf("deep_link_ready"));
    for (const path of ["/track/abc", "/track/abc/", "/settings", "/capsule", "/album/a?b=1", "/user/" + "x".repeat(201), "/jam/Ab-1._z"]) {
      bridge.emit("tarvello://navigate", { path });
    }
    expect(navigate.mock.calls.map(([path]) => path)).toEqual(["/album/abc", "/track/abc", "/capsule", "/jam/Ab-1._z"]);

    remove();
    bridge.emit("tarvello://navigate", { path: "/track/late" });
    expect(navigate).toHaveBeenCalledTimes(4);
    expect(bridge.listenerCount("tarvello://navigate")).toBe(0);
  });

  it("ignores a null answer, and declares nothing ready when removed before it listens", async () => {
    const bridge = createFakeBridge({ deep_link_ready: () => null });
    const navigate = vi.fn();
    installDeepLinkBridge(navigate)();
    await settle();
    expect(bridge.calls.map((c) => c.cmd)).not.toContain("deep_link_ready");
    expect(bridge.listenerCount("tarvello://navigate")).toBe(0);

    installDeepLinkBridge(navigate);
    await settle();
    expect(navigate).not.toHaveBeenCalled();
  });
});

describe("session warning", () => {
  it("shows the host's warning as an error toast and ignores a payload without a message", async () => {
    const bridge = createFakeBridge();
    const remove = installSessionWarning();
    await settle();
    bridge.emit("tarvello://session-warning", null);
    expect(useUIStore.getState().toast).toBeNull();
    bridge.emit("tarvello://session-warning", { message: "No keyring is available." });
    expect(useUIStore.getState().toast).toMatchObject({ message: "No keyring is available.", variant: "error" });
    useUIStore.getState().dismissToast();
    remove();
  });
});

describe("before-quit handler", () => {
  it("lets the page-hide listeners run, pauses, and asks the host to quit after 1 s", async () => {
    const bridge = createFakeBridge({ app_quit: () => null });
    installBeforeQuitHandler(() => usePlayerStore.getState().pause());
    await settle();
    vi.useFakeTimers();
    const original = usePlayerStore.getState().pause;
    const pause = vi.fn();
    usePlayerStore.setState({ pause });
    const pagehide = vi.fn();
    window.addEventListener("pagehide", pagehide);

    bridge.emit("tarvello://before-quit", null);
    expect(pagehide).toHaveBeenCalledTimes(1);
    expect(pause).toHaveBeenCalledTimes(1);
    expect(bridge.calls.some((c) => c.cmd === "app_quit")).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(bridge.calls.some((c) => c.cmd === "app_quit")).toBe(true);
    window.removeEventListener("pagehide", pagehide);
    usePlayerStore.setState({ pause: original });
  });
});

describe("window chrome", () => {
  it.each<[string, [number, number, number] | null]>([
    ["rgb(18, 18, 18)", [18, 18, 18]],
    ["rgba(0, 0, 0, 0)", null],
    ["rgba(1, 2, 3, 1)", [1, 2, 3]],
    ["transparent", null],
  ])("parses %s", (value, expected) => {
    expect(parseCssRgb(value)).toEqual(expected);
  });

  it("sends the body's colour, black when transparent, and again when the theme changes", async () => {
    const bridge = createFakeBridge({ window_chrome: () => null });
    const sent = () => bridge.calls.filter((c) => c.cmd === "window_chrome").map((c) => c.args);
    const remove = installWindowChromeSync();
    expect(sent()).toEqual([{ background: [0, 0, 0], dark: true }]);

    document.body.style.background = "rgb(240, 240, 240)";
    document.documentElement.setAttribute("data-theme", "light");
    await settle();
    expect(sent()).toEqual([
      { background: [0, 0, 0], dark: true },
      { background: [240, 240, 240], dark: false },
    ]);
    remove();
  });
});
