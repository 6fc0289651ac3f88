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

describe("the notice after the host loaded the page again", () => {
  it.each([
    { name: "flag on a route", address: "/album/alb-02?recovered=1", left: "/album/alb-02", shown: true },
    { name: "flag among other parameters", address: "/search?q=a+b&recovered=1#top", left: "/search?q=a+b#top", shown: true },
    { name: "no flag", address: "/home?tab=1", left: "/home?tab=1", shown: false },
    { name: "a parameter that only starts like the flag", address: "/home?recovered_x=1", left: "/home?recovered_x=1", shown: false },
  ])("$name", async ({ address, left, shown }) => {
    window.history.replaceState(null, "", address);
    const { RecoveryNotice, recoveredMessage, takeRecoveredFlag, useUIStore } = await freshModules();
    takeRecoveredFlag();
    expect(`${location.pathname}${location.search}${location.hash}`).toBe(left);

    const seen: string[] = [];
    const unsubscribe = useUIStore.subscribe((state) => {
      if (state.toast) seen.push(state.toast.message);
    });
    // Two screens that draw toasts, and React's strict double effects: still one notice.
    render(
      <StrictMode>
        <RecoveryNotice />
        <RecoveryNotice />
      </StrictMode>,
    );
    unsubscribe();
    useUIStore.getState().dismissToast();
    expect(seen).toEqual(shown ? [recoveredMessage] : []);
  });
});
