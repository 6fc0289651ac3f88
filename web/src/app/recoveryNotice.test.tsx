import { render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

// The module keeps the notice for the page's life, so each case loads it (and the toast store
// it shows the notice in) afresh.
async function freshModules() {
  vi.resetModules();
  return { ...(await import("./recoveryNotice")), ...(await import("@/features/notify")) };
}

afterEach(() => {
  window.history.replaceState(null, "", "/");
});

describe("the notices the host asks for in the page's address", () => {
  it.each([
    { name: "reloaded, flag on a route", address: "/album/alb-02?recovered=1", left: "/album/alb-02", shown: ["recovered"] },
    { name: "reloaded, flag among other parameters", address: "/search?q=a+b&recovered=1#top", left: "/search?q=a+b#top", shown: ["recovered"] },
    { name: "a change cut off by the last quit", address: "/?unsaved=1", left: "/", shown: ["unsaved:error"] },
    { name: "both, the lost change told last", address: "/home?unsaved=1&recovered=1", left: "/home", shown: ["recovered", "unsaved:error"] },
    { name: "no flag", address: "/home?tab=1", left: "/home?tab=1", shown: [] },
    { name: "parameters that only start like the flags", address: "/home?recovered_x=1&unsaved_y=1", left: "/home?recovered_x=1&unsaved_y=1", shown: [] },
  ])("$name", async ({ address, left, shown }) => {
    window.history.replaceState(null, "", address);
    const modules = await freshModules();
    const { RecoveryNotice, takeHostNotices, useUIStore } = modules;
    takeHostNotices();
    expect(`${location.pathname}${location.search}${location.hash}`).toBe(left);

    const seen: string[] = [];
    const unsubscribe = useUIStore.subscribe((state) => {
      if (state.toast) seen.push(state.toast.variant === "error" ? `${state.toast.message}:error` : state.toast.message);
    });
    // Two screens that draw toasts, and React's strict double effects: still each notice once.
    render(
      <StrictMode>
        <RecoveryNotice />
        <RecoveryNotice />
      </StrictMode>,
    );
    unsubscribe();
    useUIStore.getState().dismissToast();
    const messages: Record<string, string> = { recovered: modules.recoveredMessage, unsaved: modules.unsavedMessage };
    expect(seen).toEqual(shown.map((notice) => notice.replace(/^\w+/, (flag) => messages[flag]!)));
  });
});
