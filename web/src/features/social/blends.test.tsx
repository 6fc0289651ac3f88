import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BlendInvite, BlendSummary } from "@/api/contracts";
import { jsonResponse } from "@/testing/fetch";
import { failure, fakeApi, okResponse, type FakeApi, type Route } from "@/testing/fakeApi";
import { loadBlendInvite } from "./api/blendInvite";
import { blendInviteDescription, blendJoinMessage, blendMemberLine, joinBlendAction } from "./blend/blendActions";
import { BlendInviteScreen } from "./screens/BlendInviteScreen";
import { BlendScreen } from "./screens/BlendScreen";
import { probe, renderSocial, shownToast } from "@/testing/social";

const inviteCode = "abcdefghijklmnop1234";

function blend(change: Partial<BlendSummary> = {}): BlendSummary {
  return {
    publicId: "b1",
    name: "Ada + You",
    status: "active",
    memberCount: 2,
    memberNames: ["Ada", "You"],
    compatibilityScore: 72.5,
    lastRefreshedAtMs: null,
    playlistId: "pl-1",
    inviteCode,
    inviteUrl: `https://tarvello.test/blend/${inviteCode}`,
    ...change,
  };
}

function invite(change: Partial<BlendInvite> = {}): BlendInvite {
  return {
    inviteCode,
    inviteUrl: `https://tarvello.test/blend/${inviteCode}`,
    creatorDisplayName: "ada",
    creatorAvatarUrl: null,
    memberDisplayNames: ["Ada"],
    memberCount: 1,
    memberLimit: 10,
    viewerIsMember: false,
    playlistId: null,
    ...change,
  };
}

let api: FakeApi | undefined;
const serve = (routes: Record<string, Route>) => {
  api = fakeApi(routes);
};
const deferred = <T,>() => {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
};

beforeEach(() => {
  // jsdom has neither an asynchronous clipboard nor a working copy command.
  document.execCommand = vi.fn(() => false);
});
afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  api = undefined;
});

describe("blend texts", () => {
  it.each([
    [[], 1, "1 members"],
    [[], 3, "3 members"],
    [["X", "Y"], 4, "X, Y +2"],
    [["X", "Y"], 2, "X, Y"],
  ])("names %o of %d members as %s", (names, count, line) => {
    expect(blendMemberLine(names, count)).toBe(line);
  });

  it.each([
    [[], "A Blend of music built from where your listening overlaps."],
    [["N"], "A Blend of music for N and you."],
    [["X", "Y", "Z"], "A Blend of music for X, Y and Z."],
  ])("describes an invitation from %o", (names, text) => {
    expect(blendInviteDescription(names)).toBe(text);
  });

  it.each([
    ["full", "This Blend is full."],
    ["busy", "Someone else is joining right now. Try again in a moment."],
    ["forbidden", "We could not join that Blend."],
    ["teapot", "We could not join that Blend. Try again."],
  ])("joining refused with %s reads %s", async (code, message) => {
    serve({ "POST /api/v1/blend/join": () => failure(code, 409) });
    const result = await joinBlendAction({ inviteCode: ` ${inviteCode} ` });
    expect(result.ok).toBe(false);
    expect(blendJoinMessage(result.ok ? "" : result.reason)).toBe(message);
    expect(api!.calls("POST /api/v1/blend/join")[0]!.json).toEqual({ inviteCode });
  });

  it("sends nothing for a code that is not text or is empty", async () => {
    serve({});
    expect(await joinBlendAction({ inviteCode: 7 })).toEqual({ ok: false, reason: "invalid_input" });
    expect(await loadBlendInvite("   ")).toBeNull();
    expect(api!.requests).toEqual([]);
  });
});

describe("the Blend screen", () => {
  it("creates one Blend for a double press and shows the link when it cannot be copied", async () => {
    const created = deferred<Response>();
    let blends: BlendSummary[] = [];
    serve({
      "GET /api/v1/blend": () => jsonResponse({ blends }),
      "POST /api/v1/blend": () => created.promise,
    });
    renderSocial(<BlendScreen />, { path: "/blend" });
    expect(await screen.findByText("No Blends yet")).toBeInTheDocument();
    const create = screen.getByRole("button", { name: "Create a Blend" });
    fireEvent.click(create);
    fireEvent.click(create);
    expect(create).toHaveTextContent("Creating…");
    expect(create).toBeDisabled();
    blends = [blend({ memberNames: [], memberCount: 1, compatibilityScore: null, status: "remixing", playlistId: null })];
    await act(async () => created.resolve(jsonResponse({ inviteCode, inviteUrl: `https://tarvello.test/blend/${inviteCode}`, playlistId: null })));
    expect(await screen.findByLabelText("Share this invite link")).toHaveValue(`https://tarvello.test/blend/${inviteCode}`);
    expect(api!.calls("POST /api/v1/blend")).toHaveLength(1);
    expect(shownToast()).toEqual({ message: "Blend created — copy the invite link to share it", variant: "success" });
    const card = await screen.findByRole("listitem", { name: "Ada + You" });
    expect(within(card).getByText("1 members")).toBeInTheDocument();
    expect(within(card).getByText("remixing")).toBeInTheDocument();
    expect(within(card).getByText("Waiting for enough listening history.")).toBeInTheDocument();
  });

  it("shows a rounded taste match and removes a Blend without asking", async () => {
    serve({
      "GET /api/v1/blend": () => jsonResponse({ blends: [blend()] }),
      "DELETE /api/v1/blend/b1": () => okResponse(),
    });
    renderSocial(<BlendScreen />, { path: "/blend" });
    const card = await screen.findByRole("listitem", { name: "Ada + You" });
    expect(within(card).getByText("73%")).toBeInTheDocument();
    expect(within(card).getByRole("link")).toHaveAttribute("href", "/playlist/pl-1");
    fireEvent.click(within(card).getByRole("button", { name: "More options for Ada + You" }));
    fireEvent.click(within(card).getByRole("menuitem", { name: "Remove Blend" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Blend removed successfully", variant: "success" }));
    await waitFor(() => expect(api!.calls("GET /api/v1/blend")).toHaveLength(2));
  });

  it("says so when a link cannot be copied", async () => {
    serve({ "GET /api/v1/blend": () => jsonResponse({ blends: [blend()] }) });
    renderSocial(<BlendScreen />, { path: "/blend" });
    const card = await screen.findByRole("listitem", { name: "Ada + You" });
    fireEvent.click(within(card).getByRole("button", { name: "More options for Ada + You" }));
    fireEvent.click(within(card).getByRole("menuitem", { name: "Copy Link" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "Failed to copy invite link", variant: "error" }));
    expect(within(card).queryByRole("menu")).toBeNull();
  });
});

describe("the Blend invitation", () => {
  const open = (code: string) => renderSocial(<BlendInviteScreen />, { path: `/blend/${code}`, pattern: "/blend/:inviteCode" });

  it("joins and opens the Blend's own page", async () => {
    serve({
      "GET /api/v1/blend/invite": () => jsonResponse(invite({ memberDisplayNames: ["X", "Y", "Z"] })),
      "POST /api/v1/blend/join": () => jsonResponse({ playlistId: "pl-9" }),
    });
    open(inviteCode);
    const dialog = await screen.findByRole("dialog", { name: "ada has invited you to join a Blend" });
    expect(within(dialog).getByText("A Blend of music for X, Y and Z.")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Join Blend" }));
    await waitFor(() => expect(probe.location).toBe("/playlist/pl-9"));
    expect(shownToast()).toEqual({ message: "You joined the Blend", variant: "success" });
    expect(api!.calls("GET /api/v1/blend/invite")[0]!.search).toBe(`?code=${inviteCode}`);
  });

  it("keeps the dialog when joining fails", async () => {
    serve({
      "GET /api/v1/blend/invite": () => jsonResponse(invite()),
      "POST /api/v1/blend/join": () => failure("full", 409),
    });
    open(inviteCode);
    fireEvent.click(await screen.findByRole("button", { name: "Join Blend" }));
    await waitFor(() => expect(shownToast()).toEqual({ message: "This Blend is full.", variant: "error" }));
    expect(screen.getByRole("button", { name: "Join Blend" })).toBeEnabled();
  });

  it.each([
    { name: "its creator, alone in it", names: ["Test Listener"], text: "A Blend of music for Test Listener, waiting for friends to join.", playlistId: null, to: "/blend" },
    { name: "a member who joined", names: ["ada", "Test Listener"], text: "A Blend of music for ada and Test Listener.", playlistId: "pl-4", to: "/playlist/pl-4" },
  ])("tells $name that they are in the Blend and opens it without joining again", async ({ names, text, playlistId, to }) => {
    serve({ "GET /api/v1/blend/invite": () => jsonResponse(invite({ viewerIsMember: true, memberDisplayNames: names, memberCount: names.length, playlistId })) });
    open(inviteCode);
    const dialog = await screen.findByRole("dialog", { name: "You're in this Blend" });
    expect(within(dialog).queryByText(/has invited you/)).toBeNull();
    expect(within(dialog).getByText(text)).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Open Blend" }));
    await waitFor(() => expect(probe.location).toBe(to));
    expect(api!.calls("POST /api/v1/blend/join")).toEqual([]);
  });

  it("reads as no longer valid when the service does not know the code", async () => {
    serve({ "GET /api/v1/blend/invite": () => failure("not_found", 404) });
    open("nope");
    expect(await screen.findByText("That Blend invite is no longer valid.")).toBeInTheDocument();
  });
});
