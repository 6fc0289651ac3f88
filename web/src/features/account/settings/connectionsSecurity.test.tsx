import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DiscordSettings, LoginSession } from "@/api/contracts";
import { authChangedEvent } from "@/features/auth";
import { useUIStore } from "@/features/notify";
import { bodyOf, meAnswer, onboardingOptions, probe, renderAccount, requestsTo, serveAccount, type Handler } from "@/testing/account";
import type { FakeBridge } from "@/testing/bridge";
import { jsonResponse, type RecordedRequest } from "@/testing/fetch";
import { noDiscordSettings } from "../api/discordSettings";
import { connectCallbackEvent } from "../connect/connections";
import { AccountScreen } from "../screens/AccountScreen";
import { disconnectConfirmMs, formatClock, previewArtworkUrl } from "./connectionsTab";
import { describeUserAgent, lastSeenText } from "./securityActions";

let requests: RecordedRequest[];
let bridgeCalls: string[];

const discord = (change: Partial<DiscordSettings> = {}): DiscordSettings => ({ ...noDiscordSettings, configured: true, ...change });

const login = (id: string, userAgent: string | null, lastSeenAtMs = Date.now()): LoginSession => ({ id, ipAddress: `10.0.0.${id}`, userAgent, lastSeenAtMs });

function serve(extra: Record<string, Handler | unknown> = {}) {
  bridgeCalls = [];
  const record = (cmd: string) => () => void bridgeCalls.push(cmd);
  requests = serveAccount(
    {
      "GET /api/v1/me": meAnswer(),
      "GET /api/v1/onboarding/options": onboardingOptions(),
      "GET /api/v1/account/taste": { genres: [], artists: [], availableGenres: [] },
      "GET /api/v1/account/notifications": { preferences: [] },
      "GET /api/v1/social/block": { users: [] },
      "GET /api/v1/account/security": { email: "ada@example.com", hasPassword: true, logins: [] },
      "GET /api/v1/me/discord": discord(),
      ...extra,
    },
    { auth_logout_all: record("auth_logout_all"), auth_forget: record("auth_forget") },
  );
}

async function openTab(tab: "connections" | "security", path = `/account?tab=${tab}`) {
  renderAccount(<AccountScreen />, path);
  await screen.findByRole("heading", { name: "Account Settings" });
}

const bridge = () => window.__TARVELLO_TEST_BRIDGE__ as FakeBridge;
const emitCallback = (provider: string, query: [string, string][]) => act(() => bridge().emit(connectCallbackEvent, { provider, query }));
const toast = () => useUIStore.getState().toast;
const discordReads = () => requestsTo(requests, "GET", "/api/v1/me/discord").length;

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("Connections tab", () => {
  it("reports a state-less callback once, puts the tab's address back and not again on a later visit", async () => {
    serve();
    await openTab("connections", "/account?tab=connections&discord_error=denied");
    await screen.findByRole("button", { name: "Connect Discord" });
    await waitFor(() => expect(bridge().listenerCount(connectCallbackEvent)).toBe(1));
    emitCallback("discord", [["discord_error", "denied"], ["discord_error", "other"]]);
    await waitFor(() => expect(toast()).toMatchObject({ message: "Discord connection was cancelled.", variant: "error" }));
    expect(probe.location).toBe("/account?tab=connections");
    act(() => useUIStore.getState().dismissToast());
    fireEvent.click(screen.getByRole("tab", { name: "Profile" }));
    fireEvent.click(screen.getByRole("tab", { name: "Connections" }));
    await screen.findByRole("button", { name: "Connect Discord" });
    expect(toast()).toBeNull();
  });

  it("only reloads the settings for a callback of the page's own flow, and ignores Spotify", async () => {
    serve();
    await openTab("connections");
    await screen.findByRole("button", { name: "Connect Discord" });
    await waitFor(() => expect(bridge().listenerCount(connectCallbackEvent)).toBe(1));
    const before = discordReads();
    emitCallback("spotify", []);
    emitCallback("discord", [["state", "forged"]]);
    await waitFor(() => expect(discordReads()).toBe(before + 1));
    emitCallback("discord", [["state", "st"], ["discord_error", "denied"]]);
    await waitFor(() => expect(discordReads()).toBe(before + 2));
    expect(toast()).toBeNull();
    expect(probe.location).toBe("/account?tab=connections");
  });

  it.each<[string, Response, string]>([
    ["rate limited", jsonResponse({ error: { code: "rate_limited", message: "m" } }, 429), "You're changing this too quickly. Try again in a moment."],
    ["refused otherwise", jsonResponse({ error: { code: "conflict", message: "m" } }, 409), "We couldn't update Discord sharing. Try again."],
  ])("puts the sharing switch back when the change is %s", async (_, answer, message) => {
    serve({ "GET /api/v1/me/discord": discord({ connected: true, enabled: true, username: "ada#1" }), "PATCH /api/v1/me/discord": () => answer.clone() });
    await openTab("connections");
    const toggle = await screen.findByRole("switch", { name: "Share listening activity on Discord" });
    expect(screen.getByText("Sharing on")).toBeInTheDocument();
    fireEvent.click(toggle);
    await waitFor(() => expect(toast()).toMatchObject({ message, variant: "error" }));
    await waitFor(() => expect(toggle).toHaveAttribute("aria-checked", "true"));
    expect(bodyOf(requestsTo(requests, "PATCH", "/api/v1/me/discord")[0])).toEqual({ enabled: false });
  });

  it("turns sharing off and shows it", async () => {
    serve({ "GET /api/v1/me/discord": discord({ connected: true, enabled: true, sharingLive: true }), "PATCH /api/v1/me/discord": { enabled: false } });
    await openTab("connections");
    expect(await screen.findByText("Live on Discord")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("switch", { name: "Share listening activity on Discord" }));
    expect(await screen.findByText("Sharing off")).toBeInTheDocument();
    expect(screen.getByText("Sharing is off, so Discord won't show this.")).toBeInTheDocument();
  });

  it("asks again for 4 s before disconnecting, and sends nothing when not confirmed", async () => {
    serve({ "GET /api/v1/me/discord": discord({ connected: true, enabled: true }), "DELETE /api/v1/me/discord": { ok: true } });
    await openTab("connections");
    await screen.findByRole("button", { name: "Disconnect Discord" });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(screen.getByRole("button", { name: "Disconnect Discord" }));
    expect(screen.getByRole("button", { name: "Confirm disconnect" })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(disconnectConfirmMs - 1));
    expect(screen.getByRole("button", { name: "Confirm disconnect" })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole("button", { name: "Disconnect Discord" })).toBeInTheDocument();
    expect(requestsTo(requests, "DELETE", "/api/v1/me/discord")).toHaveLength(0);
    vi.useRealTimers();

    fireEvent.click(screen.getByRole("button", { name: "Disconnect Discord" }));
    fireEvent.click(screen.getByRole("button", { name: "Confirm disconnect" }));
    await waitFor(() => expect(toast()).toMatchObject({ message: "Discord disconnected. Your listening activity is no longer shared." }));
    expect(requestsTo(requests, "DELETE", "/api/v1/me/discord")).toHaveLength(1);
  });

  it("offers no connection when the service has no Discord sharing", async () => {
    serve({ "GET /api/v1/me/discord": () => jsonResponse({}, 500) });
    await openTab("connections");
    expect(await screen.findByText("Discord sharing isn't available right now. Check back soon.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Connect Discord" })).toBeDisabled();
    expect(screen.getByRole("switch", { name: "Share listening activity on Discord" })).toBeDisabled();
  });

  it.each([
    ["https://i.example/a/150x150.jpg", "https://i.example/a/500x500.jpg"],
    ["https://i.example/a-64x64_b.png", "https://i.example/a-500x500_b.png"],
    ["https://i.example/a/1500x1500.jpg", "https://i.example/a/1500x1500.jpg"],
    ["/covers/a.jpg", null],
    ["https://i.example/Default-cover.jpg", null],
    ["https://i.example/tarvello-lockup.png", null],
    [null, null],
  ])("previews %s as %s", (url, expected) => {
    expect(previewArtworkUrl(url)).toBe(expected);
  });

  it.each([
    [0, "00:00"],
    [-5000, "00:00"],
    [61_999, "01:01"],
    [(62 * 60 + 5) * 1000, "62:05"],
  ])("shows %i ms as %s", (ms, text) => {
    expect(formatClock(ms)).toBe(text);
  });
});

describe("device words", () => {
  const now = Date.UTC(2026, 0, 20, 12);
  it.each([
    [30, "less than an hour ago"],
    [90, "1 hour ago"],
    [30 * 60, "1 day ago"],
    [50 * 60, "2 days ago"],
  ])("%i minutes ago reads %s", (minutes, text) => {
    expect(lastSeenText(now - minutes * 60_000, now)).toBe(text);
  });

  it("shows the local date after a week", () => {
    const then = now - 8 * 24 * 3_600_000;
    expect(lastSeenText(then, now)).toBe(new Date(then).toLocaleDateString());
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36", "Windows", "Chrome", false],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0", "Windows", "Edge", false],
    ["Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36", "Android", "Chrome", true],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Mobile/15E148 Safari/604.1", "iOS", "Safari", true],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Discord/0.0.300 Chrome/120.0 Electron/28 Safari/537.36", "MacOS", "Discord", false],
    ["Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "Linux", "Firefox", false],
    [null, "Unknown OS", "Unknown Browser", false],
  ])("%s", (agent, os, browser, isPhone) => {
    expect(describeUserAgent(agent)).toEqual({ os, browser, isPhone });
  });
});

describe("Security tab", () => {
  async function openDialog(tile: string) {
    await openTab("security");
    fireEvent.click(await screen.findByRole("button", { name: new RegExp(tile) }));
    return screen.findByRole("dialog");
  }

  function fill(dialog: HTMLElement, values: Record<string, string>) {
    for (const [label, value] of Object.entries(values)) fireEvent.change(within(dialog).getByLabelText(label), { target: { value } });
  }

  it("sends nothing when the new passwords differ", async () => {
    serve();
    const dialog = await openDialog("Change Password");
    fill(dialog, { "Current Password": "old-secret", "New Password": "new-secret-1", "Confirm New Password": "new-secret-2" });
    fireEvent.submit(within(dialog).getByRole("button", { name: "Update Password" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Those passwords do not match.");
    expect(requestsTo(requests, "POST", "/api/v1/account/password")).toHaveLength(0);
  });

  it("changes the password, closes the dialog and says so; a refusal stays in the dialog", async () => {
    let answer = jsonResponse({ error: { code: "invalid_password", message: "Your current password is wrong." } }, 400);
    serve({ "POST /api/v1/account/password": () => answer });
    const alert = vi.fn();
    vi.stubGlobal("alert", alert);
    const dialog = await openDialog("Change Password");
    fill(dialog, { "Current Password": "old-secret", "New Password": "new-secret", "Confirm New Password": "new-secret" });
    fireEvent.submit(within(dialog).getByRole("button", { name: "Update Password" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Your current password is wrong.");
    answer = jsonResponse({ ok: true, sessionsRevoked: true });
    fireEvent.submit(within(dialog).getByRole("button", { name: "Update Password" }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Password changed successfully!"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bodyOf(requestsTo(requests, "POST", "/api/v1/account/password")[1])).toEqual({
      currentPassword: "old-secret",
      newPassword: "new-secret",
      confirmPassword: "new-secret",
    });
  });

  it("lists the devices and signs out everywhere", async () => {
    const agent = "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0";
    serve({
      "GET /api/v1/account/security": { email: null, hasPassword: true, logins: [login("1", agent), login("2", null, Date.now() - 3 * 3_600_000)] },
      "POST /api/v1/auth/logout-all": { ok: true },
    });
    const changed = vi.fn();
    window.addEventListener(authChangedEvent, changed);
    const dialog = await openDialog("Active Sessions");
    const current = within(dialog).getByRole("region", { name: "Current Device" });
    expect(current).toHaveTextContent("Linux · Firefox");
    expect(within(dialog).getByRole("region", { name: "Other Devices" })).toHaveTextContent("10.0.0.2 · 3 hours ago");
    fireEvent.click(within(dialog).getByRole("button", { name: "Sign Out Everywhere" }));
    expect(await within(dialog).findByText("No active sessions found.")).toBeInTheDocument();
    expect(changed).toHaveBeenCalledTimes(1);
    expect(bridgeCalls).toEqual(["auth_logout_all"]);
    window.removeEventListener(authChangedEvent, changed);
  });

  it("keeps the sessions and says so when signing out everywhere fails", async () => {
    serve({
      "GET /api/v1/account/security": { email: null, hasPassword: true, logins: [login("1", null)] },
      "POST /api/v1/auth/logout-all": () => jsonResponse({ error: { code: "internal", message: "m" } }, 500),
    });
    const dialog = await openDialog("Active Sessions");
    fireEvent.click(within(dialog).getByRole("button", { name: "Sign Out Everywhere" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("We could not sign your devices out. Try again.");
    expect(within(dialog).getByRole("region", { name: "Current Device" })).toBeInTheDocument();
    expect(bridgeCalls).toEqual([]);
  });

  it("deletes only after DELETE in capitals and the password", async () => {
    serve({ "DELETE /api/v1/account": { ok: true } });
    const dialog = await openDialog("Delete Account");
    const remove = within(dialog).getByRole("button", { name: "Delete forever" });
    fill(dialog, { "Type DELETE to confirm": "delete" });
    expect(remove).toBeDisabled();
    fill(dialog, { "Type DELETE to confirm": "DELETE" });
    expect(remove).toBeDisabled();
    fill(dialog, { "Current password": "secret" });
    expect(remove).toBeEnabled();
    fireEvent.click(remove);
    await waitFor(() => expect(bridgeCalls).toEqual(["auth_forget"]));
    expect(bodyOf(requestsTo(requests, "DELETE", "/api/v1/account")[0])).toEqual({ confirmText: "DELETE", currentPassword: "secret" });
  });

  it("deletes an account without a password by the text alone, and shows a refusal", async () => {
    serve({
      "GET /api/v1/account/security": { email: null, hasPassword: false, logins: [] },
      "DELETE /api/v1/account": () => jsonResponse({ error: { code: "conflict", message: "Leave your shared sessions first." } }, 409),
    });
    const dialog = await openDialog("Delete Account");
    expect(within(dialog).queryByLabelText("Current password")).toBeNull();
    fill(dialog, { "Type DELETE to confirm": "DELETE" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete forever" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Leave your shared sessions first.");
    expect(bodyOf(requestsTo(requests, "DELETE", "/api/v1/account")[0])).toEqual({ confirmText: "DELETE" });
    expect(bridgeCalls).toEqual([]);
  });
});
