import type { QueryKey } from "@tanstack/react-query";
import { afterEach, describe, expect, it } from "vitest";
import { jsonResponse } from "@/testing/fetch";
import { runWrite } from "@/testing/writes";
import { failure, fakeApi, okResponse, type FakeApi, type Route } from "@/testing/fakeApi";
import { testQueryClient } from "@/testing/social";
import { useCreateBlendMutation, useJoinBlend, useRemoveBlend } from "./blendMembership";
import { useOpenBlendPlaylist } from "./blendPlaylist";
import { useSetBlocked, useToggleFollow } from "./follow";
import { useEndOrLeaveJam, useJoinJam, useRemoveJamMember, useUpdateJamPermissions } from "./jamMembership";
import { socialKeys } from "./keys";

// Each social write marks the reads whose data it changes, and only those: a follow leaves the
// jam alone, a jam change leaves the profiles alone, and nothing outside the feature is touched.

const reads: Record<string, QueryKey> = {
  profile: socialKeys.profile("ada"),
  friends: socialKeys.friendsActivity(),
  blocked: socialKeys.blocked(),
  blends: socialKeys.blends(),
  blendInvite: socialKeys.blendInvite("BLEND1"),
  jamSummary: socialKeys.jamSummary("u-1"),
  jamInvite: socialKeys.jamInvite("AB12CD"),
  me: ["account", "me"],
  library: ["library"],
};

type Write = () => { mutateAsync: (variables: never) => Promise<{ ok: boolean }> };

const writes: { name: string; use: Write; variables: unknown; route: string; answer: () => Response; marks: string[] }[] = [
  { name: "a follow", use: useToggleFollow, variables: { targetUserId: "u-ada" }, route: "POST /api/v1/social/follow", answer: () => jsonResponse({ isFollowing: true, followerCount: 3 }), marks: ["profile", "friends"] },
  { name: "a block", use: useSetBlocked, variables: { targetUserId: "u-ada", blocked: true }, route: "POST /api/v1/social/block", answer: () => jsonResponse({ isBlocked: true }), marks: ["profile", "friends", "blocked"] },
  { name: "an unblock", use: useSetBlocked, variables: { targetUserId: "u-ada", blocked: false }, route: "DELETE /api/v1/social/block", answer: () => jsonResponse({ isBlocked: false }), marks: ["profile", "friends", "blocked"] },
  { name: "ending a jam", use: useEndOrLeaveJam, variables: true, route: "POST /api/v1/jam/end", answer: okResponse, marks: ["jamSummary", "jamInvite"] },
  { name: "leaving a jam", use: useEndOrLeaveJam, variables: false, route: "POST /api/v1/jam/leave", answer: okResponse, marks: ["jamSummary", "jamInvite"] },
  { name: "a jam's permissions", use: useUpdateJamPermissions, variables: { guestsCanAddToQueue: false }, route: "PATCH /api/v1/jam/permissions", answer: () => jsonResponse({ guestsCanControlPlayback: false, guestsCanAddToQueue: false }), marks: ["jamSummary", "jamInvite"] },
  { name: "removing a jam member", use: useRemoveJamMember, variables: "u-bo", route: "POST /api/v1/jam/kick", answer: okResponse, marks: ["jamSummary", "jamInvite"] },
  { name: "joining a Blend", use: useJoinBlend, variables: { inviteCode: "BLEND1" }, route: "POST /api/v1/blend/join", answer: () => jsonResponse({ playlistId: "pl-1" }), marks: ["blends", "blendInvite"] },
  { name: "opening a Blend's playlist", use: useOpenBlendPlaylist, variables: "pub-1", route: "POST /api/v1/blend/pub-1/playlist", answer: () => jsonResponse({ playlistId: "pl-1" }), marks: ["blends", "blendInvite"] },
  { name: "removing a Blend", use: useRemoveBlend, variables: "pub-1", route: "DELETE /api/v1/blend/pub-1", answer: okResponse, marks: ["blends", "blendInvite"] },
];

let api: FakeApi | undefined;
afterEach(() => {
  expect(api?.unhandled ?? []).toEqual([]);
  api = undefined;
});

async function run(use: Write, variables: unknown, routes: Record<string, Route>) {
  api = fakeApi(routes);
  return runWrite(use, variables, testQueryClient(), reads);
}

describe("the social writes", () => {
  it.each(writes)("$name marks exactly the reads it changes", async ({ use, variables, route, answer, marks }) => {
    const outcome = await run(use, variables, { [route]: answer });
    expect(outcome.answer?.ok).toBe(true);
    expect(outcome.marked.sort()).toEqual([...marks].sort());
  });

  it.each(writes)("$name refused by the service marks nothing", async ({ use, variables, route }) => {
    const outcome = await run(use, variables, { [route]: () => failure("forbidden", 403) });
    expect(outcome.answer?.ok).toBe(false);
    expect(outcome.marked).toEqual([]);
  });

  it("a created Blend marks the Blend list", async () => {
    const created = { inviteCode: "BLEND2", inviteUrl: "https://tarvello.test/blend/BLEND2", playlistId: null };
    const outcome = await run(useCreateBlendMutation, undefined, { "POST /api/v1/blend": () => jsonResponse(created) });
    expect(outcome.marked.sort()).toEqual(["blendInvite", "blends"]);
  });

  it("a joined jam marks the jam reads", async () => {
    const joined = { publicId: "pub-1", seed: { sessionId: "jam-1", role: "guest", playbackMode: "local", canControlPlayback: false, canAddToQueue: true } };
    const outcome = await run(useJoinJam, { joinCode: "AB12CD" }, { "POST /api/v1/jam/join": () => jsonResponse(joined) });
    expect(outcome.answer?.ok).toBe(true);
    expect(outcome.marked.sort()).toEqual(["jamInvite", "jamSummary"]);
  });
});
