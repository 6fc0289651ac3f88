import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { jsonResponse, type RecordedRequest } from "@/testing/fetch";
import { useAppearanceStore } from "@/design/appearance";
import { usePlayerStore } from "@/features/player";
import { handleProblem } from "../handles";
import { handleCheckDelayMs } from "../hooks/useHandleAvailability";
import { AccountScreen } from "../screens/AccountScreen";
import { fallbackTasteGenres } from "../taste";
import { bodyOf, meAnswer, onboardingOptions, renderAccount, requestsTo, serveAccount, type Handler } from "@/testing/account";
import { glassLabel } from "./AppearanceSettings";
import { sliderSaveDelayMs } from "./PlaybackSettings";
// Loaded up front, so that the screen's lazy loads answer at once under fake timers.
import "../actions";

let requests: RecordedRequest[];

const baseTable = (): Record<string, Handler | unknown> => ({
  "GET /api/v1/me": meAnswer(),
  "GET /api/v1/onboarding/options": onboardingOptions(),
  "GET /api/v1/account/taste": { genres: ["Rock"], artists: ["Aurora Vale"], availableGenres: [] },
  "GET /api/v1/account/notifications": { preferences: [] },
  "GET /api/v1/social/block": { users: [] },
  "GET /api/v1/account/security": () => jsonResponse({}, 500),
  "GET /api/v1/me/discord": () => jsonResponse({}, 500),
  "PATCH /api/v1/me": { ok: true },
});

function serve(extra: Record<string, Handler | unknown> = {}) {
  requests = serveAccount({ ...baseTable(), ...extra });
}

async function openAccount(path = "/account") {
  renderAccount(<AccountScreen />, path);
  await screen.findByRole("heading", { name: "Account Settings" });
}

const selectedTab = () => screen.getAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.textContent;

beforeEach(() => serve());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("account screen", () => {
  it.each([
    ["/account?tab=security", "Security"],
    ["/account?tab=playback", "Playback"],
    ["/account?tab=billing", "Profile"],
    ["/account", "Profile"],
  ])("%s opens the %s tab", async (path, label) => {
    await openAccount(path);
    expect(selectedTab()).toBe(label);
  });

  it("moves between tabs by keyboard without changing the address", async () => {
    await openAccount("/account?tab=profile");
    const profile = screen.getByRole("tab", { name: "Profile" });
    fireEvent.keyDown(profile, { key: "ArrowDown" });
    expect(selectedTab()).toBe("Taste");
    expect(screen.getByRole("tab", { name: "Taste" })).toHaveFocus();
    fireEvent.keyDown(profile, { key: "End" });
    expect(selectedTab()).toBe("Security");
  });

  it("shows the error panel when the user cannot be loaded", async () => {
    serve({ "GET /api/v1/me": () => jsonResponse({ error: { code: "internal", message: "The service is down." } }, 500) });
    renderAccount(<AccountScreen />);
    expect(await screen.findByRole("button", { name: "Try again" })).toBeInTheDocument();
  });
});

describe("username rules", () => {
  it.each([
    ["ab", "Handles need at least 3 characters."],
    ["a-b-c", "Handles can only use letters, numbers, and underscores."],
    ["Support", "That username is reserved."],
    ["a".repeat(31), "Handles can be at most 30 characters."],
    ["  Good_Name_1 ", null],
  ])("%s gives %s", (input, message) => {
    expect(handleProblem(input)).toBe(message);
  });
});

describe("profile tab", () => {
  const handleBox = () => screen.getByRole("textbox", { name: "Username" });
  const checks = () => requestsTo(requests, "GET", "/api/v1/account/handle");

  it("shows a rule's message without asking, and keeps Save disabled", async () => {
    await openAccount();
    fireEvent.change(handleBox(), { target: { value: "Support" } });
    expect(screen.getByText("That username is reserved.")).toBeInTheDocument();
    expect(handleBox()).toHaveAttribute("aria-invalid", "true");
    expect(screen.getByRole("button", { name: "Save Profile" })).toBeDisabled();
    expect(checks()).toHaveLength(0);
  });

  it("checks @Some_Name as some_name after 400 ms and ignores a late answer", async () => {
    const held: Record<string, (response: Response) => void> = {};
    serve({
      "GET /api/v1/account/handle": (request: RecordedRequest) =>
        new Promise<Response>((resolve) => (held[new URL(request.url).searchParams.get("handle") ?? ""] = resolve)),
    });
    await openAccount();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(handleBox(), { target: { value: "@Some_Name" } });
    expect(screen.getByText("Checking…")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(handleCheckDelayMs - 1));
    expect(checks()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(checks().map((r) => new URL(r.url).searchParams.get("handle"))).toEqual(["some_name"]);

    fireEvent.change(handleBox(), { target: { value: "other_name" } });
    await act(async () => held.some_name(jsonResponse({ status: "taken", handle: "some_name", message: "Taken." })));
    expect(screen.queryByText("Taken.")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(handleCheckDelayMs));
    await act(async () => held.other_name(jsonResponse({ status: "available", handle: "other_name", message: null })));
    expect(screen.getByText("@other_name is available")).toBeInTheDocument();
  });

  it("shows the own profile address for the own username in capitals, without a request", async () => {
    await openAccount();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(handleBox(), { target: { value: "ADA" } });
    expect(screen.getByText("tarvello.example/user/ada")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(handleCheckDelayMs * 2));
    expect(checks()).toHaveLength(0);
  });

  async function saveProfile(edit: () => void, extra: Record<string, unknown> = {}, before: () => Promise<void> = async () => undefined) {
    serve({
      "GET /api/v1/account/handle": { status: "available", handle: null, message: null },
      "PATCH /api/v1/account/profile": { displayName: "Ada", handle: "some_name", bio: null },
      ...extra,
    });
    await openAccount();
    await before();
    edit();
    const save = screen.getByRole("button", { name: "Save Profile" });
    await waitFor(() => expect(save).toBeEnabled());
    fireEvent.click(save);
    expect(await screen.findByText("Profile updated!")).toBeInTheDocument();
    return bodyOf(requestsTo(requests, "PATCH", "/api/v1/account/profile")[0]);
  }

  it("leaves an untouched bio out, so the stored one is kept, and sends the normalised username", async () => {
    const body = await saveProfile(() => fireEvent.change(handleBox(), { target: { value: " @Some_Name " } }));
    expect(body).toEqual({ displayName: "Ada Lovelace", handle: "some_name" });
    // The saved username is now the user's own.
    await waitFor(() => expect(screen.getByText("tarvello.example/user/some_name")).toBeInTheDocument());
  });

  it("shows the bio the profile holds and still leaves it out of a save that did not touch it", async () => {
    const body = await saveProfile(() => undefined, {
      "GET /api/v1/profiles/ada": { userId: "u-ada", handle: "ada", displayName: "Ada Lovelace", bio: "Listens to everything twice.", avatarUrl: null, accentColor: null, bannerUrl: null, isVerified: false, followerCount: 0, followingCount: 0, playlistCount: 0, isOwner: true, isFollowing: false, followsViewer: false, canFollow: false, restriction: "none", tasteMatchPercent: null, playlists: [], topArtists: [], topTracks: [] },
    }, async () => {
      expect(await screen.findByDisplayValue("Listens to everything twice.")).toBeInTheDocument();
    });
    expect(body).toEqual({ displayName: "Ada Lovelace", handle: "ada" });
  });

  it("sends an edited bio, even an emptied one", async () => {
    const body = await saveProfile(() => {
      fireEvent.change(screen.getByRole("textbox", { name: "Bio" }), { target: { value: "Hello" } });
      fireEvent.change(screen.getByRole("textbox", { name: "Bio" }), { target: { value: "" } });
    });
    expect(body).toEqual({ displayName: "Ada Lovelace", handle: "ada", bio: "" });
  });

  it("shows the service's refusal and keeps what was typed", async () => {
    serve({ "PATCH /api/v1/account/profile": () => jsonResponse({ error: { code: "conflict", message: "That username is taken." } }, 409) });
    await openAccount();
    fireEvent.change(screen.getByRole("textbox", { name: "Display Name" }), { target: { value: "Ada L." } });
    fireEvent.click(screen.getByRole("button", { name: "Save Profile" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("That username is taken.");
    expect(screen.getByRole("textbox", { name: "Display Name" })).toHaveValue("Ada L.");
  });
});

describe("taste tab", () => {
  it("sends the loaded genres first, then the added ones, and the artists by name", async () => {
    serve({ "PATCH /api/v1/account/taste": { ok: true } });
    await openAccount("/account?tab=preferences");
    await screen.findByRole("heading", { name: "Music Preferences" });
    fireEvent.click(screen.getByRole("button", { name: "Jazz" }));
    fireEvent.click(screen.getByRole("button", { name: "Save Tastes" }));
    expect(await screen.findByText("Saved successfully!")).toBeInTheDocument();
    expect(bodyOf(requestsTo(requests, "PATCH", "/api/v1/account/taste")[0])).toEqual({
      genres: ["Rock", "Jazz"],
      artists: [{ name: "Aurora Vale" }],
    });
  });

  it("offers the 30 fall-back genres when the options give none, or fail", async () => {
    serve({ "GET /api/v1/onboarding/options": () => jsonResponse({}, 500) });
    await openAccount("/account?tab=preferences");
    await screen.findByRole("heading", { name: "Music Preferences" });
    const chips = within(screen.getByRole("tabpanel"))
      .getAllByRole("button", { pressed: false })
      .concat(within(screen.getByRole("tabpanel")).getAllByRole("button", { pressed: true }))
      .map((chip) => chip.textContent);
    expect(new Set(chips)).toEqual(new Set(fallbackTasteGenres));
    expect(fallbackTasteGenres).toHaveLength(30);
  });
});

describe("appearance editor", () => {
  beforeEach(() => {
    localStorage.clear();
    useAppearanceStore.getState().clear();
    useAppearanceStore.getState().hydrateUnreachable();
  });

  it("changes one field per control", async () => {
    await openAccount("/account?tab=personalize");
    const cases: [() => void, object][] = [
      [() => fireEvent.click(screen.getByRole("radio", { name: "Light" })), { mode: "light" }],
      [() => fireEvent.click(screen.getByRole("radio", { name: "Violet" })), { accent: "violet" }],
      [() => fireEvent.click(screen.getByRole("radio", { name: "Docked" })), { playerStyle: "docked" }],
      [() => fireEvent.change(screen.getByRole("slider", { name: "Glass" }), { target: { value: "0.1" } }), { glassIntensity: 0.1 }],
    ];
    for (const [change, field] of cases) {
      const before = useAppearanceStore.getState().value;
      change();
      const after = useAppearanceStore.getState().value;
      const changed = Object.fromEntries(Object.entries(after).filter(([key, value]) => before[key as keyof typeof before] !== value));
      expect(changed).toEqual(field);
    }
    expect(useAppearanceStore.getState().value).toMatchObject({ mode: "light", accent: "violet", playerStyle: "docked", glassIntensity: 0.1 });
  });

  it("shows an image background without its picture as the playing artwork", async () => {
    useAppearanceStore.setState({ value: { ...useAppearanceStore.getState().value, background: "image", backgroundImageUrl: null } });
    await openAccount("/account?tab=personalize");
    expect(screen.getByRole("radio", { name: "Playing artwork" })).toHaveAttribute("aria-checked", "true");
    expect(screen.queryByRole("radio", { name: "My image" })).toBeNull();
  });

  it.each([
    [0.1, "Frosted"],
    [0.25, "Balanced"],
    [0.75, "Balanced"],
    [0.8, "Clear"],
  ])("glass %f reads %s", (value, label) => {
    expect(glassLabel(value)).toBe(label);
  });

  it("reads the saving state in the status line", async () => {
    await openAccount("/account?tab=personalize");
    act(() => useAppearanceStore.setState({ saving: "failed" }));
    expect(screen.getByText("Saved on this device only")).toBeInTheDocument();
    act(() => useAppearanceStore.setState({ saving: "saved" }));
    expect(screen.getByText("Saved to your account")).toBeInTheDocument();
  });
});

describe("playback tab", () => {
  beforeEach(() => usePlayerStore.setState(usePlayerStore.getInitialState(), true));
  const patches = () => requestsTo(requests, "PATCH", "/api/v1/me");

  it("sends one PATCH 600 ms after the last slider step while the player follows each step", async () => {
    await openAccount("/account?tab=playback");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const slider = screen.getByRole("slider", { name: "Crossfade" });
    for (const value of [7, 8, 10, 9]) {
      fireEvent.change(slider, { target: { value: String(value) } });
      expect(usePlayerStore.getState().crossfadeDurationMs).toBe(value * 1000);
      await act(() => vi.advanceTimersByTimeAsync(100));
    }
    await act(() => vi.advanceTimersByTimeAsync(sliderSaveDelayMs - 101));
    expect(patches()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(patches()).toHaveLength(1);
    expect(bodyOf(patches()[0])).toEqual({ crossfadeSeconds: 9 });
  });

  it("sends each change alone, so a switch toggled while a slider save waits is not undone by it", async () => {
    await openAccount("/account?tab=playback");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(screen.getByRole("slider", { name: "Crossfade" }), { target: { value: "9" } });
    fireEvent.change(screen.getByRole("slider", { name: "Default Volume" }), { target: { value: "40" } });
    fireEvent.click(screen.getByRole("switch", { name: "Autoplay" }));
    await act(() => vi.advanceTimersByTimeAsync(sliderSaveDelayMs));
    expect(patches().map(bodyOf)).toEqual([{ autoplay: false }, { crossfadeSeconds: 9, defaultVolume: 40 }]);
  });

  it("saves a slider moved just before leaving the tab", async () => {
    await openAccount("/account?tab=playback");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(screen.getByRole("slider", { name: "Crossfade" }), { target: { value: "9" } });
    fireEvent.click(screen.getByRole("tab", { name: "Notifications" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(patches().map(bodyOf)).toEqual([{ crossfadeSeconds: 9 }]);
    await act(() => vi.advanceTimersByTimeAsync(sliderSaveDelayMs));
    expect(patches()).toHaveLength(1);
  });

  it("puts a refused switch and the player back", async () => {
    serve({ "PATCH /api/v1/me": () => jsonResponse({ error: { code: "internal", message: "No." } }, 500) });
    usePlayerStore.getState().hydratePreferences({ autoplay: true });
    await openAccount("/account?tab=playback");
    const autoplay = screen.getByRole("switch", { name: "Autoplay" });
    fireEvent.click(autoplay);
    expect(autoplay).toHaveAttribute("aria-checked", "false");
    expect(usePlayerStore.getState().autoplay).toBe(false);
    await waitFor(() => expect(autoplay).toHaveAttribute("aria-checked", "true"));
    expect(usePlayerStore.getState().autoplay).toBe(true);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("leaves the playing volume alone when the default volume changes", async () => {
    usePlayerStore.setState({ isPlaying: true, status: "playing", volume: 0.4 });
    await openAccount("/account?tab=playback");
    fireEvent.change(screen.getByRole("slider", { name: "Default Volume" }), { target: { value: "90" } });
    expect(usePlayerStore.getState().volume).toBe(0.4);
    expect(screen.getByText("90%")).toBeInTheDocument();
  });

  it("without stored preferences shows the player's values and saves all seven at the first change", async () => {
    serve({ "GET /api/v1/me": meAnswer({ preferences: null }) });
    usePlayerStore.getState().hydratePreferences({ crossfadeSeconds: 4, autoplay: false });
    await openAccount("/account?tab=playback");
    expect(screen.getByText("4s")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("switch", { name: "Gapless Playback" }));
    await waitFor(() => expect(patches()).toHaveLength(1));
    expect(Object.keys(bodyOf(patches()[0]) as object).sort()).toEqual(
      ["autoResume", "autoplay", "crossfadeSeconds", "defaultVolume", "gaplessPlayback", "rememberQueue", "volumeNormalization"],
    );
    expect(bodyOf(patches()[0])).toMatchObject({ crossfadeSeconds: 4, autoplay: false });
  });
});

describe("notifications tab", () => {
  const list = (enabled: boolean) => ({
    preferences: [
      { type: "jam_invite", enabled },
      { type: "friend_joined", enabled: true },
      { type: "import_done", enabled: true },
    ],
  });

  it("shows only the known types, before and after a change", async () => {
    serve({ "GET /api/v1/account/notifications": list(true), "PUT /api/v1/account/notifications": list(false) });
    await openAccount("/account?tab=notifications");
    const names = () => screen.getAllByRole("switch").map((s) => s.getAttribute("aria-label"));
    await waitFor(() => expect(names()).toEqual(["Jam activity", "Playlist imports"]));
    fireEvent.click(screen.getByRole("switch", { name: "Jam activity" }));
    await waitFor(() => expect(requestsTo(requests, "PUT", "/api/v1/account/notifications")).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole("switch", { name: "Jam activity" })).toBeEnabled());
    expect(names()).toEqual(["Jam activity", "Playlist imports"]);
    expect(screen.getByRole("switch", { name: "Jam activity" })).toHaveAttribute("aria-checked", "false");
  });

  it("puts the list back and shows the message when the change fails", async () => {
    serve({
      "GET /api/v1/account/notifications": list(true),
      "PUT /api/v1/account/notifications": () => jsonResponse({ error: { code: "internal", message: "Could not save." } }, 500),
    });
    await openAccount("/account?tab=notifications");
    fireEvent.click(await screen.findByRole("switch", { name: "Jam activity" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Could not save.");
    expect(screen.getByRole("switch", { name: "Jam activity" })).toHaveAttribute("aria-checked", "true");
  });
});

describe("privacy tab", () => {
  const ben = { userId: "u2", handle: "ben", displayName: "Ben", avatarUrl: null };

  it("unblocking the last account shows the empty line", async () => {
    serve({ "GET /api/v1/social/block": { users: [ben] }, "DELETE /api/v1/social/block": { isBlocked: false } });
    await openAccount("/account?tab=privacy");
    fireEvent.click(await screen.findByRole("button", { name: "Unblock" }));
    expect(await screen.findByText("You haven't blocked anyone.")).toBeInTheDocument();
    expect(bodyOf(requestsTo(requests, "DELETE", "/api/v1/social/block")[0])).toEqual({ targetUserId: "u2" });
  });

  it("keeps the row and shows the message when unblocking fails", async () => {
    serve({
      "GET /api/v1/social/block": { users: [ben] },
      "DELETE /api/v1/social/block": () => jsonResponse({ error: { code: "internal", message: "Try later." } }, 500),
    });
    await openAccount("/account?tab=privacy");
    fireEvent.click(await screen.findByRole("button", { name: "Unblock" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Try later.");
    expect(screen.getByRole("link", { name: "Ben" })).toBeInTheDocument();
  });

  it("shows the empty line when the list cannot be loaded", async () => {
    serve({ "GET /api/v1/social/block": () => jsonResponse({}, 500) });
    await openAccount("/account?tab=privacy");
    expect(await screen.findByText("You haven't blocked anyone.")).toBeInTheDocument();
  });
});
