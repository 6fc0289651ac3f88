import { render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

// The module keeps the notice for the page's life, so each case loads it (and the toast store
// it shows the notice in) afresh.
async function freshModules() {
  vi.resetModules();
  return { ...(await import("./recoveryNotice")), ...(await import("@/features/notify")), ...(await import("@/api")) };
}

afterEach(() => {
  window.history.replaceState(null, "", "/");
  localStorage.clear();
});

type Modules = Awaited<ReturnType<typeof freshModules>>;

// Two screens that draw toasts, and React's strict double effects: still each notice once.
function toastsOf(modules: Modules, account?: string | null): string[] {
  const { RecoveryNotice, useUIStore } = modules;
  const seen: string[] = [];
  const unsubscribe = useUIStore.subscribe((state) => {
    if (state.toast) seen.push(state.toast.variant === "error" ? `${state.toast.message}:error` : state.toast.message);
  });
  render(
    <StrictMode>
      <RecoveryNotice account={account} />
      <RecoveryNotice account={account} />
    </StrictMode>,
  );
  unsubscribe();
  useUIStore.getState().dismissToast();
  return seen;
}

describe("the notices the host asks for in the page's address", () => {
  it.each([
    { name: "reloaded, flag on a route", address: "/album/alb-02?recovered=1", left: "/album/alb-02", shown: ["recovered"] },
    { name: "reloaded, flag among other parameters", address: "/search?q=a+b&recovered=1#top", left: "/search?q=a+b#top", shown: ["recovered"] },
    // Whose change it was, and which, the page's own notes say at that account's sign-in.
    { name: "a write cut off by the last quit: taken off, unsaid", address: "/?unsaved=1", left: "/", shown: [] },
    { name: "both", address: "/home?unsaved=1&recovered=1", left: "/home", shown: ["recovered"] },
    { name: "no flag", address: "/home?tab=1", left: "/home?tab=1", shown: [] },
    { name: "parameters that only start like the flags", address: "/home?recovered_x=1&unsaved_y=1", left: "/home?recovered_x=1&unsaved_y=1", shown: [] },
  ])("$name", async ({ address, left, shown }) => {
    window.history.replaceState(null, "", address);
    const modules = await freshModules();
    modules.takeHostNotices();
    expect(`${location.pathname}${location.search}${location.hash}`).toBe(left);
    expect(toastsOf(modules)).toEqual(shown.map(() => modules.recoveredMessage));
  });
});

describe("the changes an earlier page load may not have saved", () => {
  const noted = (...whats: string[]) => JSON.stringify(whats.map((what, n) => ({ id: `earlier:${n}`, what })));

  it.each([
    { name: "one change, at its account's sign-in", notes: noted("a follow"), owner: "listener", account: "listener", shown: "A follow may not have been saved. Check it and make it again if needed." },
    {
      name: "three changes, each named",
      notes: noted("a follow", "a playlist's new name", "a like"),
      owner: "listener",
      account: "listener",
      shown: "A follow, a playlist's new name and a like may not have been saved. Check them and make them again if needed.",
    },
    { name: "the same change twice, named once", notes: noted("a like", "a like"), owner: "listener", account: "listener", shown: "A like may not have been saved. Check it and make it again if needed." },
    { name: "a change of unknown kind", notes: noted(""), owner: "listener", account: "listener", shown: "Your last change may not have been saved. Check it and make it again if needed." },
    // The records still stand for the listener while Ada's sign-in reloads into hers.
    { name: "not to another account", notes: noted("a follow"), owner: "listener", account: "ada", shown: null },
    { name: "not on the sign-in screen", notes: noted("a follow"), owner: "listener", account: null, shown: null },
    { name: "nothing noted", notes: null, owner: "listener", account: "listener", shown: null },
  ])("$name", async ({ notes, owner, account, shown }) => {
    const modules = await freshModules();
    localStorage.setItem(modules.localAccountKey, owner);
    if (notes !== null) localStorage.setItem(modules.unansweredChangesKey, notes);
    expect(toastsOf(modules, account)).toEqual(shown === null ? [] : [`${shown}:error`]);
    // Told once: the notes go with the telling, and wait while they are not told.
    expect(localStorage.getItem(modules.unansweredChangesKey)).toBe(shown === null ? notes : null);
  });
});
