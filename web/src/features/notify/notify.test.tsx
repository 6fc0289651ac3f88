import { act, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeBridge } from "@/testing/bridge";
import { resetAfterEach } from "@/testing/stores";
import { ensureNotificationPermission, notifyDesktop, resetNotificationPermission } from "./desktopNotifications";
import { ToastViewport } from "./ToastViewport";
import { useUIStore } from "./uiStore";

resetAfterEach(resetNotificationPermission);

describe("the toast viewport", () => {
  it("lets the first toast leave before the second enters, and gives the second its own time", async () => {
    render(<ToastViewport />);
    act(() => useUIStore.getState().showToast("Saved"));
    const first = await screen.findByRole("status");
    act(() => useUIStore.getState().showError("Could not save"));
    // The old pill is still on its way out; the new one has not entered yet.
    expect(first).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    const second = await screen.findByRole("alert");
    expect(first).not.toBeInTheDocument();
    expect(second).toHaveTextContent("Could not save");
    expect(useUIStore.getState().toast?.variant).toBe("error");
  });

  it("enters afresh when the same message is shown twice", async () => {
    render(<ToastViewport />);
    act(() => useUIStore.getState().showToast("Link copied to clipboard"));
    const first = await screen.findByRole("status");
    act(() => useUIStore.getState().showToast("Link copied to clipboard"));
    await waitFor(() => expect(first).not.toBeInTheDocument());
    const second = await screen.findByRole("status");
    expect(second).not.toBe(first);
    expect(second).toHaveTextContent("Link copied to clipboard");
  });

  it.each([
    ["success", "polite", "status"],
    ["error", "assertive", "alert"],
  ] as const)("announces a %s toast %sly with role %s", async (variant, live, role) => {
    render(<ToastViewport />);
    const region = screen.getByTestId("toast-viewport");
    expect(region).toHaveAttribute("aria-atomic", "true");
    expect(region).toBeEmptyDOMElement();
    act(() => useUIStore.getState().showToast("Done", variant));
    expect(await screen.findByRole(role)).toHaveTextContent("Done");
    expect(region).toHaveAttribute("aria-live", live);
  });

  it("dismisses at once with its button", async () => {
    render(<ToastViewport />);
    act(() => useUIStore.getState().showToast("Jam started"));
    (await screen.findByRole("button", { name: "Dismiss notification" })).click();
    expect(useUIStore.getState().toast).toBeNull();
    await waitFor(() => expect(screen.queryByRole("status")).toBeNull());
  });
});

interface FakeNotifications {
  shown: { title: string; body?: string }[];
  requests: number;
}

function stubNotifications(permission: NotificationPermission, answer: NotificationPermission | Error): FakeNotifications {
  const fake: FakeNotifications = { shown: [], requests: 0 };
  class FakeNotification {
    static permission = permission;
    static requestPermission() {
      fake.requests += 1;
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    }
    constructor(title: string, options?: NotificationOptions) {
      fake.shown.push({ title, body: options?.body });
    }
  }
  vi.stubGlobal("Notification", FakeNotification);
  return fake;
}

describe("desktop notifications", () => {
  beforeEach(() => {
    createFakeBridge({ "plugin:notification|is_permission_granted": () => false });
  });

  it("asks once, and after a refusal never asks again nor shows anything", async () => {
    const fake = stubNotifications("default", "denied");
    await notifyDesktop("Discord connected", "Tarvello can now show what you are listening to.");
    await notifyDesktop("Spotify connected", "Pick the playlists you want to import.");
    expect(fake.requests).toBe(1);
    expect(fake.shown).toEqual([]);
    expect(await ensureNotificationPermission()).toBe(false);
    expect(fake.requests).toBe(1);
  });

  it.each([
    ["the web view has granted it", "granted" as const, "denied" as const, 0],
    ["the user grants it", "default" as const, "granted" as const, 1],
  ])("shows the notification when %s", async (_, permission, answer, requests) => {
    const fake = stubNotifications(permission, answer);
    await notifyDesktop("Spotify connected", "Pick the playlists you want to import.");
    expect(fake.shown).toEqual([{ title: "Spotify connected", body: "Pick the playlists you want to import." }]);
    expect(fake.requests).toBe(requests);
  });

  it("takes the shell's word while the web view is undecided, and treats a failed request as a refusal", async () => {
    createFakeBridge({ "plugin:notification|is_permission_granted": () => true });
    const granted = stubNotifications("default", "denied");
    expect(await ensureNotificationPermission()).toBe(true);
    expect(granted.requests).toBe(0);

    resetNotificationPermission();
    createFakeBridge({
      "plugin:notification|is_permission_granted": () => {
        throw new Error("no bus");
      },
    });
    const failing = stubNotifications("default", new Error("blocked"));
    await expect(notifyDesktop("Discord connected", "x")).resolves.toBeUndefined();
    expect(failing.shown).toEqual([]);
  });
});
