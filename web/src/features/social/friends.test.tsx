import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FriendListening, UserProfile } from "@/api/contracts";
import { jamBindingFromSeed, usePlayerStore } from "@/features/player";
import { jsonResponse } from "@/testing/fetch";
import { failure, fakeApi, type FakeApi, type Route } from "@/testing/fakeApi";
import { track } from "@/testing/player";
import { compactCount, friendPositionMs, friendStatusLine, profileAccent } from "./format";
import { deliverFriendNowPlaying } from "./friendNotices";
import { FriendsScreen } from "./screens/FriendsScreen";
import { ProfileScreen } from "./screens/ProfileScreen";
import { renderSocial } from "@/testing/social";
import { entityTint } from "@/design/artwork/entityTint";

const serverTimeMs = 1_700_000_000_000;

function friend(change: Partial<FriendListening> = {}): FriendListening {
  return {
    userId: "u-ada",
    handle: "ada",
    displayName: "Ada",
    avatarUrl: null,
    status: "playing",
    track: { providerTrackId: "trk-1", title: "Night Drive", artistNames: ["Nova", "Vale"], artworkUrl: null, durationMs: 200_000 },
    positionMs: 30_000,
    anchorServerTimeMs: serverTimeMs,
    platform: null,
    lastPlayedAt: null,
    jam: null,
    ...change,
  };
}

const activity = () => jsonResponse({ entries: [], serverTimeMs });

let api: FakeApi;
afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  vi.useRealTimers();
});

describe("a friend's card", () => {
  const now = Date.parse("2026-01-01T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();

  it.each([
    [{ platform: "ios" }, "Listening now on iPhone"],
    [{ platform: "android" }, "Listening now on Android"],
    [{ platform: "fridge" }, "Listening now"],
    [{ status: "paused" as const }, "Paused"],
    [{ status: "recent" as const, lastPlayedAt: ago(30_000) }, "Played just now"],
    [{ status: "recent" as const, lastPlayedAt: ago(12 * 60_000) }, "Played 12 min ago"],
    [{ status: "recent" as const, lastPlayedAt: ago(90 * 60_000) }, "Played 2 h ago"],
    [{ status: "recent" as const, lastPlayedAt: ago(36 * 3_600_000) }, "Played 2 d ago"],
    [{ status: "recent" as const, lastPlayedAt: null }, "Played "],
  ])("%o reads %s", (change, line) => {
    expect(friendStatusLine(friend(change), now)).toBe(line);
  });

  it("extrapolates a playing friend's position and caps it at the track's end", () => {
    const playing = friend({ positionMs: 10_000, anchorServerTimeMs: now - 5000, track: { ...friend().track!, durationMs: 12_000 } });
    expect(friendPositionMs(playing, now)).toBe(12_000);
    expect(friendPositionMs({ ...playing, status: "paused" }, now)).toBe(10_000);
    // A clock behind the anchor never moves the position backwards.
    expect(friendPositionMs({ ...playing, track: { ...playing.track!, durationMs: 0 } }, now - 9000)).toBe(10_000);
  });
});

describe("the friends screen", () => {
  const serve = (listening: Route, extra: Record<string, Route> = {}) => {
    api = fakeApi({ "GET /api/v1/friends/activity": activity, "GET /api/v1/friends/listening": listening, ...extra });
  };
  const listeningAnswer = (friends: FriendListening[]) => () => jsonResponse({ friends, serverTimeMs });
  const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

  it("shows a playing friend with a full bar when the anchor is past the track's end", async () => {
    serve(
      listeningAnswer([
        friend({ positionMs: 10_000, anchorServerTimeMs: serverTimeMs - 5000, track: { ...friend().track!, durationMs: 12_000 }, platform: "ios" }),
      ]),
    );
    renderSocial(<FriendsScreen />);
    const card = await screen.findByRole("article", { name: "Ada" });
    expect(within(card).getByText("Listening now on iPhone")).toBeInTheDocument();
    expect(within(card).getByRole("progressbar")).toHaveAttribute("aria-valuenow", "100");
    expect(screen.getByText("1 live")).toBeInTheDocument();
    expect(within(card).getByRole("link", { name: "Ada's profile" })).toHaveAttribute("href", "/user/ada");
  });

  it("claims nobody is live while friends are only paused or played earlier", async () => {
    serve(listeningAnswer([friend({ status: "paused" }), friend({ userId: "u-ben", displayName: "Ben", status: "recent", lastPlayedAt: new Date(serverTimeMs - 60_000).toISOString() })]));
    renderSocial(<FriendsScreen />);
    await screen.findByRole("article", { name: "Ada" });
    expect(screen.queryByText(/live$/i)).toBeNull();
  });

  it("plays the friend's track alone from the friend's position", async () => {
    serve(listeningAnswer([friend({ anchorServerTimeMs: 0 })]));
    const playTrack = vi.spyOn(usePlayerStore.getState(), "playTrack");
    usePlayerStore.setState({ playTrack });
    renderSocial(<FriendsScreen />);
    fireEvent.click(await screen.findByRole("button", { name: "Listen along" }));
    const [played, options] = playTrack.mock.calls[0]!;
    expect(played).toMatchObject({ id: "tarvello:track:trk-1", artists: [{ name: "Nova" }, { name: "Vale" }], albumId: null, isExplicit: false });
    expect(options).toMatchObject({
      context: { type: "queue", id: "friend:u-ada", label: "Ada's listening" },
      contextTracks: [played],
      startPositionMs: 200_000,
    });
  });

  it("disables listening along while a jam keeps control from this user", async () => {
    serve(listeningAnswer([friend()]));
    const seed = { sessionId: "s1", role: "guest" as const, playbackMode: "local" as const, canControlPlayback: false, canAddToQueue: true };
    usePlayerStore.setState({ jam: jamBindingFromSeed(seed) });
    renderSocial(<FriendsScreen />);
    const listen = await screen.findByRole("button", { name: "Listen along" });
    expect(listen).toBeDisabled();
    expect(listen).toHaveAttribute("title", "The Jam host controls playback");
  });

  it("reloads once, 1200 ms after the first of several notices, and keeps the old list when a reload fails", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(serverTimeMs);
    let answers = 0;
    serve(() => {
      answers += 1;
      return answers === 1 ? jsonResponse({ friends: [friend()], serverTimeMs }) : failure("internal_error", 503);
    });
    renderSocial(<FriendsScreen />);
    await settle();
    await settle();
    expect(screen.getByRole("article", { name: "Ada" })).toBeInTheDocument();
    const loads = () => api.calls("GET /api/v1/friends/listening").length;
    expect(loads()).toBe(1);

    act(() => deliverFriendNowPlaying("u-ada"));
    await act(() => vi.advanceTimersByTimeAsync(400));
    act(() => deliverFriendNowPlaying("u-ada"));
    await act(() => vi.advanceTimersByTimeAsync(400));
    act(() => deliverFriendNowPlaying("u-bob"));
    await act(() => vi.advanceTimersByTimeAsync(399));
    expect(loads()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await settle();
    expect(loads()).toBe(2);
    // The reload failed: Ada is still there, with no failure sentence.
    expect(screen.getByRole("article", { name: "Ada" })).toBeInTheDocument();
    expect(screen.queryByText(/Couldn't load your friends' listening/)).toBeNull();

    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(loads()).toBe(2);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(loads()).toBe(3);
  });

  it.each([
    ["a first failure", () => failure("internal_error", 503), "Couldn't load your friends' listening. It retries in a minute."],
    ["no friends", listeningAnswer([]), "No one is sharing their listening with you yet. Add friends or follow people, and what they play shows up here as it happens."],
  ])("says so for %s", async (_, listening, sentence) => {
    serve(listening);
    renderSocial(<FriendsScreen />);
    expect(await screen.findByText(sentence)).toBeInTheDocument();
  });

  it("shows a privacy choice at once and puts it back when saving fails", async () => {
    serve(listeningAnswer([]), {
      "GET /api/v1/me/listening-privacy": () => jsonResponse({ listeningActivity: "friends", recentlyPlayed: "public" }),
      "PATCH /api/v1/me/listening-privacy": () => failure("internal_error", 500),
    });
    renderSocial(<FriendsScreen />);
    fireEvent.click(await screen.findByRole("button", { name: "Your privacy" }));
    const now = await screen.findByRole("radiogroup", { name: "What you play now, and your Jams" });
    fireEvent.click(within(now).getByRole("radio", { name: "Only me" }));
    expect(within(now).getByRole("radio", { name: "Only me" })).toHaveAttribute("aria-checked", "true");
    await waitFor(() => expect(within(now).getByRole("radio", { name: "Friends" })).toHaveAttribute("aria-checked", "true"));
    expect(api.calls("PATCH /api/v1/me/listening-privacy")[0]!.json).toEqual({ listeningActivity: "private" });
  });
});

function profile(change: Partial<UserProfile> = {}): UserProfile {
  return {
    userId: "u-ada",
    handle: "ada",
    displayName: "Ada",
    bio: null,
    avatarUrl: null,
    accentColor: null,
    bannerUrl: null,
    isVerified: false,
    followerCount: 1500,
    followingCount: 2_000_000,
    playlistCount: 999,
    isOwner: false,
    isFollowing: false,
    followsViewer: false,
    canFollow: true,
    restriction: "none",
    tasteMatchPercent: null,
    playlists: [],
    topArtists: [],
    topTracks: [],
    ...change,
  };
}

describe("the profile screen", () => {
  const open = (answer: UserProfile, extra: Record<string, Route> = {}) => {
    // The song rows ask whether their songs are liked.
    api = fakeApi({ "GET /api/v1/profiles/ada": () => jsonResponse(answer), "POST /api/v1/library/likes/batch": () => jsonResponse({ liked: {} }), ...extra });
    return renderSocial(<ProfileScreen />, { path: "/user/ada", pattern: "/user/:handle" });
  };

  it.each([
    [999, "999"],
    [1000, "1K"],
    [1500, "1.5K"],
    [2_000_000, "2M"],
    [1_250_000, "1.3M"],
  ])("writes %d as %s", (value, text) => {
    expect(compactCount(value)).toBe(text);
  });

  it("shows the counts compactly and the bio as text with its line breaks", async () => {
    open(profile({ bio: "<b>bold</b>\nsecond line", topTracks: [track("t1")] }));
    expect(await screen.findByRole("heading", { name: "Ada" })).toBeInTheDocument();
    expect(screen.getByText("1.5K")).toBeInTheDocument();
    expect(screen.getByText("2M")).toBeInTheDocument();
    expect(screen.getByText("999")).toBeInTheDocument();
    const bio = screen.getByText((_, element) => element?.textContent === "<b>bold</b>\nsecond line");
    expect(bio.querySelector("b")).toBeNull();
    expect(bio).toHaveClass("whitespace-pre-line");
    expect(screen.getByRole("grid", { name: "Ada top tracks" })).toBeInTheDocument();
  });

  it.each([
    ["red;background:url(x)", entityTint("ada")],
    ["#12ab3", entityTint("ada")],
    [null, entityTint("ada")],
    ["#12ab3F", "#12ab3F"],
  ])("takes %s as the accent colour only when it is #rrggbb", (accent, colour) => {
    expect(profileAccent(accent, "ada")).toBe(colour);
  });

  it.each([
    { name: "an empty profile of someone else", change: {}, text: "Ada has no public playlists or top music yet." },
    { name: "one's own empty profile", change: { isOwner: true, canFollow: false }, text: "Your top music and public playlists show up here as you listen." },
    { name: "a private profile", change: { restriction: "private" as const }, text: "This profile is private." },
  ])("says what $name holds instead of leaving a blank band", async ({ change, text }) => {
    open(profile(change));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("never puts an unchecked accent colour into the header's style", async () => {
    open(profile({ accentColor: "red;background:url(x)" }));
    const header = await screen.findByTestId("profile-header");
    expect(header.getAttribute("style")).not.toContain("url(x)");
  });

  it("turns a refused follow back and says why", async () => {
    open(profile(), { "POST /api/v1/social/follow": () => failure("blocked", 403) });
    const follow = await screen.findByRole("button", { name: "Follow Ada" });
    fireEvent.click(follow);
    expect(screen.getByRole("button", { name: "Unfollow Ada" })).toBeInTheDocument();
    expect(await screen.findByRole("alert")).toHaveTextContent("You cannot follow this account.");
    expect(screen.getByRole("button", { name: "Follow Ada" })).toHaveTextContent("Follow");
  });

  it("follows, takes no second press until answered, reads Unfollow under the pointer, and refreshes the counts", async () => {
    let following = false;
    open(profile(), {
      "POST /api/v1/social/follow": () => {
        following = true;
        return jsonResponse({ isFollowing: true, followerCount: 1501 });
      },
    });
    const follow = await screen.findByRole("button", { name: "Follow Ada" });
    fireEvent.click(follow);
    // Already showing the new state, but the toggle is still on its way: a press now would be lost.
    expect(screen.getByRole("button", { name: "Unfollow Ada" })).toBeDisabled();
    fireEvent.click(follow);
    await waitFor(() => expect(api.calls("GET /api/v1/profiles/ada").length).toBe(2));
    expect(api.calls("POST /api/v1/social/follow")).toHaveLength(1);
    expect(following).toBe(true);
    const unfollow = screen.getByRole("button", { name: "Unfollow Ada" });
    expect(unfollow).toBeEnabled();
    expect(unfollow).toHaveTextContent("Following");
    fireEvent.pointerEnter(unfollow);
    expect(unfollow).toHaveTextContent("Unfollow");
  });

  it("hides the follow button on one's own profile", async () => {
    open(profile({ isOwner: true }));
    await screen.findByRole("heading", { name: "Ada" });
    expect(screen.queryByRole("button", { name: /Follow/ })).toBeNull();
  });
});

