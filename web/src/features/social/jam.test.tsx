import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { JamMember, JamRoom } from "@/api/contracts";
import { queryClient } from "@/api";
import { routeTableOf, RouteTableProvider } from "@/design";
import { useUIStore } from "@/features/notify";
import { jamBindingFromSeed, usePlayerStore } from "@/features/player";
import { jsonResponse } from "@/testing/fetch";
import { failure, fakeApi, okResponse, type FakeApi, type Route } from "@/testing/fakeApi";
import { testListener } from "@/testing/users";
import { JamBanner, jamBannerFor } from "./components/JamBanner";
import { JamInvitePanel } from "./components/JamInvitePanel";
import { jamInviteLink, jamInviteMessage, jamJoinMessage, narrowJamFailure, normalizeJoinCode } from "./jam/jamActions";
import { JamInviteScreen } from "./screens/JamInviteScreen";
import { JamScreen } from "./screens/JamScreen";
import { probe, renderSocial, shownToast } from "@/testing/social";

const seed = { sessionId: "jam-1", role: "host" as const, playbackMode: "local" as const, canControlPlayback: true, canAddToQueue: true };
const host = testListener.id;

function member(userId: string, displayName: string, change: Partial<JamMember> = {}): JamMember {
  return { userId, handle: displayName.toLowerCase(), displayName, avatarUrl: null, role: "guest", isConnected: true, tracksContributed: 0, joinedAtMs: 1, ...change };
}

function room(change: Partial<JamRoom> = {}): JamRoom {
  return {
    sessionId: "jam-1",
    publicId: "pub-1",
    joinCode: "AB12CD",
    name: null,
    hostUserId: host,
    status: "active",
    viewerRole: "host",
    guestsCanControlPlayback: false,
    guestsCanAddToQueue: true,
    skipVoteRatio: 50,
    maxParticipants: 20,
    inviteUrl: "https://tarvello.test/jam/AB12CD",
    members: [member(host, "Test Listener", { role: "host" }), member("u-ada", "Ada", { role: "cohost" }), member("u-bo", "Bo", { isConnected: false })],
    ...change,
  };
}

let api: FakeApi | undefined;
const serve = (routes: Record<string, Route>) => {
  api = fakeApi(routes);
};
const inJam = (answer: () => JamRoom, extra: Record<string, Route> = {}) =>
  serve({
    "GET /api/v1/jam/active": () => jsonResponse({ jam: seed, snapshot: null }),
    "GET /api/v1/jam/room": () => jsonResponse(answer()),
    ...extra,
  });
const noJam = (extra: Record<string, Route> = {}) => serve({ "GET /api/v1/jam/active": () => jsonResponse({ jam: null, snapshot: null }), ...extra });
const openJam = () => renderSocial(<JamScreen />, { path: "/jam", user: testListener });

beforeEach(() => {
  document.execCommand = vi.fn(() => false);
  // The summary reads the active jam through the page's own query client.
  queryClient.clear();
});
afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  api = undefined;
});

describe("jam codes and messages", () => {
  it.each([
    ["ab-12 cd3", "AB12CD3"],
    ["abcdefghijklmnop", "ABCDEFGHIJKL"],
    ["  ", ""],
  ])("normalises %s to %s", (typed, code) => {
    expect(normalizeJoinCode(typed)).toBe(code);
  });

  it.each([
    ["full", "That Jam is full.", "This Jam is full."],
    ["not_found", "No live Jam matches that code.", "That Jam link is no longer valid."],
    ["teapot", "Something went wrong. Try again.", "We could not join that Jam. Try again."],
    ["forbidden", "Could not join that Jam.", "We could not join that Jam."],
  ])("a join refused with %s reads %s by code and %s by invitation", (code, byCode, byInvite) => {
    const reason = narrowJamFailure(code, true);
    expect(jamJoinMessage(reason, false)).toBe(byCode);
    expect(jamInviteMessage(reason)).toBe(byInvite);
  });

  it("names a failed start by its own sentence", () => {
    expect(jamJoinMessage(narrowJamFailure("full"), true)).toBe("Something went wrong. Try again.");
    expect(jamJoinMessage("conflict", true)).toBe("Could not start a Jam.");
  });
});

describe("starting or joining", () => {
  it("normalises the typed code and keeps Join disabled under six characters", async () => {
    noJam();
    openJam();
    const input = await screen.findByLabelText("Jam code");
    fireEvent.change(input, { target: { value: "ab-12 cd3" } });
    expect(input).toHaveValue("AB12CD3");
    fireEvent.change(input, { target: { value: "abc12" } });
    const join = screen.getByRole("button", { name: "Join" });
    expect(join).toBeDisabled();
    fireEvent.submit(join.closest("form")!);
    expect(await screen.findByText("Enter the 6–12 character code from the Jam host.")).toBeInTheDocument();
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(api!.calls("POST /api/v1/jam/join")).toEqual([]);
  });

  it("joins with a code, binds the player and shows the jam", async () => {
    let joined = false;
    serve({
      "GET /api/v1/jam/active": () => jsonResponse({ jam: joined ? { ...seed, role: "guest" } : null, snapshot: null }),
      "GET /api/v1/jam/room": () => jsonResponse(room({ viewerRole: "guest", hostUserId: "u-ada" })),
      "POST /api/v1/jam/join": () => {
        joined = true;
        return jsonResponse({ publicId: "pub-1", seed: { ...seed, role: "guest" } });
      },
    });
    openJam();
    fireEvent.change(await screen.findByLabelText("Jam code"), { target: { value: "ab12cd" } });
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    expect(await screen.findByRole("button", { name: "Leave Jam" })).toBeInTheDocument();
    expect(api!.calls("POST /api/v1/jam/join")[0]!.json).toEqual({ joinCode: "AB12CD", playbackMode: "local" });
    expect(usePlayerStore.getState().jam).toMatchObject({ sessionId: "jam-1", role: "guest" });
    expect(shownToast()).toBeNull();
  });

  it("keeps the code in the field and says why when the jam is full", async () => {
    noJam({ "POST /api/v1/jam/join": () => failure("full", 409) });
    openJam();
    fireEvent.change(await screen.findByLabelText("Jam code"), { target: { value: "ab12cd" } });
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "That Jam is full.", variant: "error" }));
    expect(screen.getByLabelText("Jam code")).toHaveValue("AB12CD");
    await waitFor(() => expect(screen.getByRole("button", { name: "Join" })).toBeEnabled());
    expect(usePlayerStore.getState().jam).toBeNull();
  });
});

describe("the active jam", () => {
  it("shows a cohost the guest's view", async () => {
    inJam(() => room({ viewerRole: "cohost", hostUserId: "u-bo", members: [member("u-bo", "Bo", { role: "host" }), member(host, "Test Listener", { role: "cohost" })] }));
    openJam();
    expect(await screen.findByRole("button", { name: "Leave Jam" })).toBeInTheDocument();
    expect(screen.getByText("You are the Cohost of this room.")).toBeInTheDocument();
    expect(screen.queryByRole("switch")).toBeNull();
    expect(screen.queryByRole("button", { name: /^Remove / })).toBeNull();
    const row = screen.getByText("Test Listener").closest("li")!;
    expect(within(row).getByText("Guest")).toBeInTheDocument();
  });

  it("gives the host switches and remove buttons for everyone but themself", async () => {
    inJam(() => room());
    openJam();
    expect(await screen.findByRole("button", { name: "End Jam" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Your Jam" })).toBeInTheDocument();
    expect(screen.getByText("3 listening")).toBeInTheDocument();
    expect(screen.getByRole("switch", { name: "Allow guests to control playback" })).toHaveAttribute("aria-checked", "false");
    expect(screen.getByRole("button", { name: "Remove Ada from the Jam" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Remove Bo from the Jam" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Remove Test Listener from the Jam" })).toBeNull();
    expect(within(screen.getByText("Bo").closest("li")!).getByText("Guest · Offline")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Invite Friends" })).toHaveAttribute("aria-expanded", "true");
  });

  it("switches one permission and removes a member", async () => {
    let current = room();
    inJam(() => current, {
      "PATCH /api/v1/jam/permissions": () => {
        current = { ...current, guestsCanControlPlayback: true };
        return jsonResponse({ guestsCanControlPlayback: true, guestsCanAddToQueue: true });
      },
      "POST /api/v1/jam/kick": () => {
        current = { ...current, members: current.members.filter((m) => m.userId !== "u-ada") };
        return okResponse();
      },
    });
    openJam();
    fireEvent.click(await screen.findByRole("switch", { name: "Allow guests to control playback" }));
    await waitFor(() => expect(screen.getByText("Everyone can control")).toBeInTheDocument());
    expect(api!.calls("PATCH /api/v1/jam/permissions")[0]!.json).toEqual({ guestsCanControlPlayback: true });
    fireEvent.click(screen.getByRole("button", { name: "Remove Ada from the Jam" }));
    await waitFor(() => expect(screen.queryByText("Ada")).toBeNull());
    expect(shownToast()).toEqual({ message: "Ada was removed from the Jam", variant: "success" });
    expect(api!.calls("POST /api/v1/jam/kick")[0]!.json).toEqual({ userId: "u-ada" });
  });

  it("clears the jam binding before it says the jam ended", async () => {
    let ended = false;
    serve({
      "GET /api/v1/jam/active": () => jsonResponse({ jam: ended ? null : seed, snapshot: null }),
      "GET /api/v1/jam/room": () => jsonResponse(room()),
      "POST /api/v1/jam/end": () => {
        ended = true;
        return okResponse();
      },
    });
    usePlayerStore.getState().bindJam(jamBindingFromSeed(seed));
    const bindingAtToast: unknown[] = [];
    const unsubscribe = useUIStore.subscribe((state) => {
      if (state.toast?.message === "Jam ended") bindingAtToast.push(usePlayerStore.getState().jam);
    });
    openJam();
    fireEvent.click(await screen.findByRole("button", { name: "End Jam" }));
    expect(await screen.findByRole("button", { name: "Start a Jam" })).toBeInTheDocument();
    unsubscribe();
    expect(bindingAtToast).toEqual([null]);
  });

  it("keeps the jam bound and says so when ending fails", async () => {
    inJam(() => room(), { "POST /api/v1/jam/end": () => failure("internal_error", 500) });
    usePlayerStore.getState().bindJam(jamBindingFromSeed(seed));
    openJam();
    fireEvent.click(await screen.findByRole("button", { name: "End Jam" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Could not end this Jam.", variant: "error" }));
    expect(usePlayerStore.getState().jam).not.toBeNull();
    // The button stays busy until the transition's own render, which can come after the toast.
    await waitFor(() => expect(screen.getByRole("button", { name: "End Jam" })).toBeEnabled());
  });
});

describe("copying the invitation link", () => {
  const renderPanel = () => {
    serve({});
    return renderSocial(<JamInvitePanel joinCode="AB12CD" />);
  };
  const stubClipboard = (writeText: () => Promise<void>) => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    vi.stubGlobal("isSecureContext", true);
  };
  const toasts: { message: string; variant: string }[] = [];
  let unsubscribe = () => {};
  beforeEach(() => {
    toasts.length = 0;
    unsubscribe = useUIStore.subscribe((state, previous) => {
      if (state.toast && state.toast !== previous.toast) toasts.push({ message: state.toast.message, variant: state.toast.variant });
    });
  });
  afterEach(() => unsubscribe());

  it("shows one success toast when the clipboard refuses but the selection copy works", async () => {
    stubClipboard(() => Promise.reject(new Error("denied")));
    document.execCommand = vi.fn(() => true);
    renderPanel();
    fireEvent.click(screen.getByRole("button", { name: "Copy link" }));
    await waitFor(() => expect(toasts).toEqual([{ message: "Link copied to clipboard", variant: "success" }]));
    expect(document.execCommand).toHaveBeenCalledWith("copy");
    expect(document.querySelector("textarea")).toBeNull();
  });

  it("offers the link by hand with one error when every way fails", async () => {
    stubClipboard(() => Promise.reject(new Error("denied")));
    renderPanel();
    fireEvent.click(screen.getByRole("button", { name: "Copy link" }));
    expect(await screen.findByLabelText("Copy this link manually")).toHaveValue(jamInviteLink("AB12CD"));
    expect(toasts).toEqual([{ message: "Copy blocked by the browser. Select the link below to copy it.", variant: "error" }]);
  });

  it("shows the code until the QR image is ready, then the image", async () => {
    serve({});
    renderSocial(<JamInvitePanel joinCode="AB12CD" />);
    expect(screen.getByText("AB12CD")).toBeInTheDocument();
    const image = await screen.findByRole("img", { name: /^QR code linking to .*\/jam\/AB12CD$/ });
    expect(image.getAttribute("src")).toMatch(/^data:image\/png;base64,/);
  });
});

describe("the invitation screen", () => {
  const openInvite = (code: string) => renderSocial(<JamInviteScreen />, { path: `/jam/${code}`, pattern: "/jam/:joinCode" });
  const invite = { publicId: "pub-1", joinCode: "AB12CD", name: null, hostDisplayName: "Ada", hostAvatarUrl: null, participantCount: 2, viewerIsParticipant: false, inviteUrl: "https://tarvello.test/jam/AB12CD" };

  it("looks the code up upper-cased and joins from the host's speaker", async () => {
    serve({
      "GET /api/v1/jam/invite": () => jsonResponse(invite),
      "POST /api/v1/jam/join": () => jsonResponse({ publicId: "pub-1", seed: { ...seed, role: "guest", playbackMode: "remote" } }),
    });
    openInvite("ab12cd");
    const dialog = await screen.findByRole("dialog", { name: "Join Ada's Jam" });
    expect(api!.calls("GET /api/v1/jam/invite")[0]!.search).toBe("?code=AB12CD");
    fireEvent.click(within(dialog).getByLabelText(/Play from Ada's speaker/));
    fireEvent.click(within(dialog).getByRole("button", { name: "Join" }));
    await waitFor(() => expect(probe.location).toBe("/jam"));
    expect(api!.calls("POST /api/v1/jam/join")[0]!.json).toEqual({ joinCode: "AB12CD", playbackMode: "remote" });
    expect(usePlayerStore.getState().jam).toMatchObject({ playbackMode: "remote" });
  });

  it.each([
    ["a malformed code, without asking", "abc", null],
    ["an unknown code", "ZZZZZZ", () => failure("not_found", 404)],
  ])("calls %s no longer valid", async (_, code, answer) => {
    serve(answer ? { "GET /api/v1/jam/invite": answer } : {});
    openInvite(code);
    expect(await screen.findByText("That Jam invite is no longer valid.")).toBeInTheDocument();
    if (!answer) expect(api!.requests).toEqual([]);
  });

  it.each([
    ["the service fails", () => failure("internal_error", 503)],
    ["the connection is lost", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("offers to try again when %s", async (_, answer) => {
    let attempts = 0;
    serve({
      "GET /api/v1/jam/invite": () => {
        attempts += 1;
        return attempts === 1 ? (answer() as Response) : jsonResponse(invite);
      },
    });
    openInvite("AB12CD");
    fireEvent.click(await screen.findByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("dialog", { name: "Join Ada's Jam" })).toBeInTheDocument();
    expect(screen.queryByText("That Jam invite is no longer valid.")).toBeNull();
  });
});

describe("the jam banner", () => {
  const members = [member("u-ada", "Ada", { avatarUrl: "https://img.test/ada.png" })];
  it.each([
    [{ name: "Road trip", hostUserId: "u-ada", members }, { title: "Road trip", hostName: "Ada", hostAvatarUrl: "https://img.test/ada.png" }],
    [{ name: null, hostUserId: "u-ada", members }, { title: "Ada's Jam", hostName: "Ada", hostAvatarUrl: "https://img.test/ada.png" }],
    [{ name: null, hostUserId: "u-gone", members }, { title: "Jam", hostName: "Host", hostAvatarUrl: null }],
  ])("reads %o as %o", (summary, props) => {
    expect(jamBannerFor(summary)).toEqual(props);
  });

  it("leads to the jam and shows a placeholder without the host's picture", () => {
    render(
      <RouteTableProvider value={routeTableOf([{ path: "/jam", Screen: () => null, access: "signedIn" }])}>
        <MemoryRouter>
          <JamBanner {...jamBannerFor({ name: null, hostUserId: "u-gone", members })!} />
        </MemoryRouter>
      </RouteTableProvider>,
    );
    const link = screen.getByRole("link", { name: "Jam" });
    expect(link).toHaveAttribute("href", "/jam");
    expect(within(link).getByTestId("jam-banner-placeholder")).toBeInTheDocument();
  });
});
