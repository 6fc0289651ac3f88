import * as C from "../../../../web/src/api/contracts/index.ts";
import { json } from "../http.ts";
import { fail, forbidden, notFound, parseBody } from "../request.ts";
import type { Route, RouteContext } from "../router.ts";
import { artistImage, artistNames, artistOf, iso, playlistArtwork, trackArt, trackView, userRef } from "../views.ts";
import { jamPositionAt, type Blend, type Jam, type JamMember, type UserState, type World } from "../world.ts";
import { libraryPlaylists } from "./library.ts";

// Shared listening sessions, blends, friends, profiles, follows, blocks and devices.

const maxJamMembers = 8;
const blendMemberLimit = 5;

// Jams.

function jamOf(world: World, userId: string): { jam: Jam; member: JamMember } | null {
  for (const jam of world.jams) {
    if (jam.status === "ended" || jam.status === "abandoned") continue;
    const member = jam.members.find((m) => m.userId === userId);
    if (member) return { jam, member };
  }
  return null;
}

function requireJam(ctx: RouteContext): { jam: Jam; member: JamMember } {
  return jamOf(ctx.world, ctx.userId) ?? notFound("Your listening session");
}

function requireHost(ctx: RouteContext): Jam {
  const { jam, member } = requireJam(ctx);
  if (member.role === "guest") forbidden("Only the host can do that.");
  return jam;
}

function seed(jam: Jam, member: JamMember): C.JamSeed {
  const privileged = member.role !== "guest";
  return {
    sessionId: jam.sessionId,
    role: member.role,
    playbackMode: member.playbackMode,
    canControlPlayback: privileged || jam.guestsCanControlPlayback,
    canAddToQueue: privileged || jam.guestsCanAddToQueue,
  };
}

function snapshot(world: World, jam: Jam): C.JamSnapshot {
  return {
    currentTrackId: jam.queue[jam.queueIndex] ?? null,
    isPlaying: jam.isPlaying,
    positionMs: jamPositionAt(world, jam, world.now()),
    serverTimeMs: world.now(),
    sequence: jam.sequence,
    queue: jam.queue,
    queueIndex: jam.queueIndex,
    shuffle: jam.shuffle ?? "off",
    repeatMode: jam.repeatMode ?? "off",
    guestsCanControlPlayback: jam.guestsCanControlPlayback,
    guestsCanAddToQueue: jam.guestsCanAddToQueue,
  };
}

const jamInviteUrl = (world: World, jam: Jam) => `${world.origin}/jam/${jam.publicId}`;

function leaveCurrentJam(world: World, userId: string): void {
  const current = jamOf(world, userId);
  if (!current) return;
  if (current.member.role === "host") {
    current.jam.status = "ended";
    world.events.emit("jam", { jam: current.jam, change: "ended" });
  } else {
    current.jam.members = current.jam.members.filter((m) => m.userId !== userId);
    world.events.emit("jam", { jam: current.jam, change: "removed", userId });
  }
}

function findJamByCode(world: World, raw: string | null): Jam {
  const code = C.joinCode.safeParse(raw ?? "");
  if (!code.success) fail(400, "invalid_input", "Join codes have 6 to 12 letters and digits.", { reason: "join_code" });
  return world.jams.find((j) => j.joinCode === code.data && (j.status === "active" || j.status === "lobby" || j.status === "paused")) ?? notFound("That session");
}

// Blends.

function blendView(world: World, b: Blend): C.BlendSummary {
  const names = b.memberIds.map((id) => world.user(id).displayName);
  return {
    publicId: b.publicId,
    name: names.join(" + "),
    status: b.status,
    memberCount: b.memberIds.length,
    memberNames: names,
    compatibilityScore: b.memberIds.length > 1 ? 72 : null,
    lastRefreshedAtMs: b.lastRefreshedAtMs,
    playlistId: b.playlistId,
    inviteCode: b.inviteCode,
    inviteUrl: `${world.origin}/blend?invite=${b.inviteCode}`,
  };
}

function findBlendByCode(world: World, raw: string | null): Blend {
  const code = C.blendInviteCode.safeParse(raw ?? "");
  if (!code.success) fail(400, "invalid_input", "That invitation code is not valid.", { reason: "invite_code" });
  return world.blends.find((b) => b.inviteCode === code.data && b.status !== "archived") ?? notFound("That blend");
}

/** The blend's playlist: the members' liked songs, taken in turns. */
function ensureBlendPlaylist(world: World, b: Blend): string {
  if (b.playlistId && world.playlists.has(b.playlistId)) return b.playlistId;
  const members = b.memberIds.map((id) => world.user(id));
  const likes = members.map((m) => [...m.likes.keys()]);
  const rows: { trackId: string; addedBy: string }[] = [];
  for (let i = 0; rows.length < 20 && likes.some((l) => i < l.length); i++) {
    likes.forEach((l, m) => {
      if (l[i] && !rows.some((r) => r.trackId === l[i])) rows.push({ trackId: l[i], addedBy: members[m].seed.id });
    });
  }
  const id = world.nextId(0x10);
  const now = world.now();
  world.playlists.set(id, {
    id,
    publicId: `pl-${id.slice(-6)}`,
    ownerId: b.creatorId,
    name: members.map((m) => m.displayName).join(" + "),
    description: "A mix of your tastes.",
    visibility: "private",
    isCollaborative: true,
    isPinned: false,
    excludeFromTaste: true,
    version: 1,
    rows: rows.map((r) => ({ playlistTrackId: world.nextId(0x70), trackId: r.trackId, addedAtMs: now, addedBy: r.addedBy })),
    savedBy: new Set(),
    snapshots: [],
    activity: [],
    createdAtMs: now,
    updatedAtMs: now,
    artworkUrl: null,
    blendId: b.publicId,
  });
  b.playlistId = id;
  b.status = "active";
  b.lastRefreshedAtMs = now;
  return id;
}

// Friends and profiles.

function findUser(world: World, id: string): UserState {
  const u = world.users.get(id);
  if (!u || u.deleted) notFound("That person");
  return u!;
}

function followerCount(world: World, userId: string): number {
  return [...world.users.values()].filter((u) => !u.deleted && u.following.has(userId)).length;
}

/** The people whose listening the viewer may see: those they follow, unless blocked either way. */
function friendsOf(world: World, viewer: UserState): UserState[] {
  return [...viewer.following]
    .map((id) => world.users.get(id))
    .filter((u): u is UserState => u !== undefined && !u.deleted && !viewer.blocked.has(u.seed.id) && !u.blocked.has(viewer.seed.id) && u.listeningPrivacy.listeningActivity !== "private");
}

function profile(world: World, viewer: UserState, u: UserState): C.UserProfile {
  const owner = viewer.seed.id === u.seed.id;
  const plays = world.playsOf(u.seed.id);
  const counts = new Map<string, number>();
  for (const p of plays) counts.set(p.trackId, (counts.get(p.trackId) ?? 0) + 1);
  const topTracks = [...counts.entries()].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])).slice(0, 5).map(([id]) => world.track(id)!);
  const topArtistIds = [...new Set(topTracks.map((t) => t.artistIds[0]))];
  const recentArtistIds = [...new Set([...plays].reverse().slice(0, 20).map((p) => world.track(p.trackId)!.artistIds[0]))].slice(0, 5);
  const artistRef = (id: string) => ({ id, name: artistOf(id).name, imageUrl: artistImage(world, artistOf(id)) });
  const playlists = libraryPlaylists(world, u.seed.id).filter((p) => p.ownerId === u.seed.id && (owner || p.visibility === "public"));
  return {
    userId: u.seed.id,
    handle: u.handle,
    displayName: u.displayName,
    bio: u.bio,
    avatarUrl: u.avatarUrl,
    accentColor: "#1db954",
    bannerUrl: u.bannerUrl,
    isVerified: false,
    followerCount: followerCount(world, u.seed.id),
    followingCount: u.following.size,
    playlistCount: playlists.length,
    isOwner: owner,
    isFollowing: viewer.following.has(u.seed.id),
    followsViewer: u.following.has(viewer.seed.id),
    canFollow: !owner && !u.blocked.has(viewer.seed.id),
    restriction: "none",
    tasteMatchPercent: owner ? null : 64,
    playlists: playlists.map((p) => ({ id: p.id, name: p.name, artworkUrl: playlistArtwork(world, p), trackCount: p.rows.length, visibility: p.visibility })),
    topArtists: topArtistIds.map(artistRef),
    topTracks: topTracks.map((t) => trackView(world, t)),
    recentArtists: recentArtistIds.map(artistRef),
    isBlockedByViewer: viewer.blocked.has(u.seed.id),
  };
}

export const socialRoutes: Route[] = [
  {
    method: "POST",
    path: "/api/v1/jam",
    handle: ({ world, userId, body }) => {
      const { name } = parseBody(C.CreateJamBody, body);
      leaveCurrentJam(world, userId);
      const n = world.jams.length + 1;
      const jam: Jam = {
        sessionId: world.nextId(0x80),
        publicId: `jam-${n}`,
        joinCode: `JAM${String(n).padStart(3, "0")}`,
        name: name ?? null,
        hostUserId: userId,
        status: "lobby",
        guestsCanControlPlayback: false,
        guestsCanAddToQueue: true,
        members: [{ userId, role: "host", playbackMode: "local", joinedAtMs: world.now() }],
        queue: [],
        queueIndex: 0,
        isPlaying: false,
        positionMs: 0,
        anchorServerTimeMs: world.now(),
        sequence: 0,
      };
      world.jams.push(jam);
      return json({ publicId: jam.publicId, joinCode: jam.joinCode, seed: seed(jam, jam.members[0]) }, 201);
    },
  },
  {
    method: "POST",
    path: "/api/v1/jam/join",
    handle: ({ world, userId, body }) => {
      const form = parseBody(C.JoinJamBody, body);
      const jam = findJamByCode(world, form.joinCode);
      let member = jam.members.find((m) => m.userId === userId);
      if (!member) {
        if (jam.members.length >= maxJamMembers) fail(409, "conflict", "This session is full.", { reason: "full" });
        leaveCurrentJam(world, userId);
        member = { userId, role: "guest", playbackMode: form.playbackMode, joinedAtMs: world.now() };
        jam.members.push(member);
      }
      member.playbackMode = form.playbackMode;
      return json({ publicId: jam.publicId, seed: seed(jam, member) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/jam/invite",
    handle: ({ world, userId, query }) => {
      const jam = findJamByCode(world, query.get("code"));
      const host = world.user(jam.hostUserId);
      return json({
        publicId: jam.publicId,
        joinCode: jam.joinCode,
        name: jam.name,
        hostDisplayName: host.displayName,
        hostAvatarUrl: host.avatarUrl,
        participantCount: jam.members.length,
        viewerIsParticipant: jam.members.some((m) => m.userId === userId),
        inviteUrl: jamInviteUrl(world, jam),
      });
    },
  },
  {
    method: "GET",
    path: "/api/v1/jam/active",
    handle: ({ world, userId }) => {
      const current = jamOf(world, userId);
      return json(current ? { jam: seed(current.jam, current.member), snapshot: snapshot(world, current.jam) } : { jam: null, snapshot: null });
    },
  },
  {
    method: "GET",
    path: "/api/v1/jam/room",
    handle: (ctx) => {
      const { jam, member } = requireJam(ctx);
      return json({
        sessionId: jam.sessionId,
        publicId: jam.publicId,
        joinCode: jam.joinCode,
        name: jam.name,
        hostUserId: jam.hostUserId,
        status: jam.status,
        viewerRole: member.role,
        guestsCanControlPlayback: jam.guestsCanControlPlayback,
        guestsCanAddToQueue: jam.guestsCanAddToQueue,
        skipVoteRatio: 50,
        maxParticipants: maxJamMembers,
        inviteUrl: jamInviteUrl(ctx.world, jam),
        members: jam.members.map((m) => {
          const u = ctx.world.user(m.userId);
          return { ...userRef(u), role: m.role, isConnected: true, tracksContributed: 0, joinedAtMs: m.joinedAtMs };
        }),
      });
    },
  },
  {
    method: "PATCH",
    path: "/api/v1/jam/permissions",
    handle: (ctx) => {
      const patch = parseBody(C.JamPermissionsPatch, ctx.body);
      const jam = requireHost(ctx);
      if (patch.guestsCanControlPlayback !== undefined) jam.guestsCanControlPlayback = patch.guestsCanControlPlayback;
      if (patch.guestsCanAddToQueue !== undefined) jam.guestsCanAddToQueue = patch.guestsCanAddToQueue;
      jam.sequence += 1;
      ctx.world.events.emit("jam", { jam, change: "settings" });
      return json({ guestsCanControlPlayback: jam.guestsCanControlPlayback, guestsCanAddToQueue: jam.guestsCanAddToQueue });
    },
  },
  {
    method: "POST",
    path: "/api/v1/jam/kick",
    handle: (ctx) => {
      const { userId } = parseBody(C.KickJamBody, ctx.body);
      const jam = requireHost(ctx);
      if (userId === jam.hostUserId) forbidden("The host cannot be removed.");
      if (!jam.members.some((m) => m.userId === userId)) notFound("That member");
      jam.members = jam.members.filter((m) => m.userId !== userId);
      ctx.world.events.emit("jam", { jam, change: "removed", userId });
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/jam/leave",
    handle: (ctx) => {
      requireJam(ctx);
      leaveCurrentJam(ctx.world, ctx.userId);
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/jam/end",
    handle: (ctx) => {
      const { jam, member } = requireJam(ctx);
      if (member.role !== "host") forbidden("Only the host can end the session.");
      jam.status = "ended";
      ctx.world.events.emit("jam", { jam, change: "ended" });
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/api/v1/jam/ticket",
    handle: ({ world, userId }) =>
      json({ ...world.issueTicket(userId), url: `${world.origin.replace(/^http/, "ws")}/ws`, protocolVersion: 1 }),
  },
  {
    method: "GET",
    path: "/api/v1/blend",
    handle: ({ world, userId }) => json({ blends: world.blends.filter((b) => b.memberIds.includes(userId) && b.status !== "archived").map((b) => blendView(world, b)) }),
  },
  {
    method: "POST",
    path: "/api/v1/blend",
    handle: ({ world, userId }) => {
      const n = world.blends.length + 1;
      const b: Blend = {
        publicId: `blend-${n}`,
        inviteCode: `BlendInvite${String(n).padStart(8, "0")}Code`,
        creatorId: userId,
        memberIds: [userId],
        playlistId: null,
        status: "forming",
        lastRefreshedAtMs: null,
      };
      world.blends.push(b);
      const view = blendView(world, b);
      return json({ inviteCode: view.inviteCode, inviteUrl: view.inviteUrl, playlistId: null }, 201);
    },
  },
  {
    method: "POST",
    path: "/api/v1/blend/join",
    handle: ({ world, userId, body }) => {
      const { inviteCode } = parseBody(C.JoinBlendBody, body);
      const b = findBlendByCode(world, inviteCode);
      if (!b.memberIds.includes(userId)) {
        if (b.memberIds.length >= blendMemberLimit) fail(409, "conflict", "This blend is full.", { reason: "full" });
        b.memberIds.push(userId);
        if (b.playlistId) world.playlists.delete(b.playlistId);
        b.playlistId = null;
      }
      return json({ playlistId: b.memberIds.length > 1 ? ensureBlendPlaylist(world, b) : null });
    },
  },
  {
    method: "GET",
    path: "/api/v1/blend/invite",
    handle: ({ world, userId, query }) => {
      const b = findBlendByCode(world, query.get("code"));
      const creator = world.user(b.creatorId);
      const view = blendView(world, b);
      return json({
        inviteCode: b.inviteCode,
        inviteUrl: view.inviteUrl,
        creatorDisplayName: creator.displayName,
        creatorAvatarUrl: creator.avatarUrl,
        memberDisplayNames: view.memberNames,
        memberCount: b.memberIds.length,
        memberLimit: blendMemberLimit,
        viewerIsMember: b.memberIds.includes(userId),
        playlistId: b.playlistId,
      });
    },
  },
  {
    method: "POST",
    path: "/api/v1/blend/:id/playlist",
    handle: ({ world, userId, params }) => {
      const b = world.blends.find((x) => x.publicId === params.id && x.memberIds.includes(userId)) ?? notFound("The blend");
      if (b.memberIds.length < 2) fail(409, "conflict", "Invite someone to this blend first.", { reason: "forming" });
      return json({ playlistId: ensureBlendPlaylist(world, b) });
    },
  },
  {
    method: "DELETE",
    path: "/api/v1/blend/:id",
    handle: ({ world, userId, params }) => {
      const b = world.blends.find((x) => x.publicId === params.id && x.memberIds.includes(userId)) ?? notFound("The blend");
      b.memberIds = b.memberIds.filter((id) => id !== userId);
      if (b.memberIds.length < 2) b.status = "archived";
      return json({ ok: true });
    },
  },
  {
    method: "GET",
    path: "/api/v1/friends/activity",
    handle: ({ world, userId, query }) => {
      const limit = Math.min(100, Math.max(1, Number.parseInt(query.get("limit") ?? "40", 10) || 40));
      const entries = friendsOf(world, world.user(userId))
        .flatMap((friend) =>
          world.playsOf(friend.seed.id).map((p) => {
            const t = world.track(p.trackId)!;
            return {
              actorId: friend.seed.id,
              actorName: friend.displayName,
              actorHandle: friend.handle,
              trackId: t.id,
              trackTitle: t.title,
              artistNames: artistNames(t),
              artworkUrl: trackArt(world, t),
              positionMs: p.msPlayed,
              durationMs: t.durationMs,
              isPlaying: false,
              occurredAtMs: p.startedAtMs,
            };
          }),
        )
        .sort((a, b) => b.occurredAtMs - a.occurredAtMs)
        .slice(0, limit);
      return json({ entries, serverTimeMs: world.now() });
    },
  },
  {
    method: "GET",
    path: "/api/v1/friends/listening",
    handle: ({ world, userId }) => {
      const friends = friendsOf(world, world.user(userId)).map((friend) => {
        const presence = friend.presence;
        const lastPlay = world.playsOf(friend.seed.id).at(-1);
        const t = presence?.trackId ? world.track(presence.trackId) : lastPlay ? world.track(lastPlay.trackId) : undefined;
        const jam = jamOf(world, friend.seed.id)?.jam;
        return {
          ...userRef(friend),
          status: presence ? (presence.isPlaying ? ("playing" as const) : ("paused" as const)) : ("recent" as const),
          track: t ? { providerTrackId: t.id, title: t.title, artistNames: artistNames(t), artworkUrl: trackArt(world, t), durationMs: t.durationMs } : null,
          positionMs: presence?.positionMs ?? 0,
          anchorServerTimeMs: presence?.reportedAtMs ?? world.now(),
          platform: presence ? "desktop" : null,
          lastPlayedAt: lastPlay ? iso(lastPlay.startedAtMs) : null,
          jam: jam ? { joinCode: jam.joinCode, name: jam.name, participantCount: jam.members.length } : null,
        };
      });
      return json({ friends, serverTimeMs: world.now() });
    },
  },
  {
    method: "GET",
    path: "/api/v1/profiles/:handle",
    handle: ({ world, userId, params }) => {
      const viewer = world.user(userId);
      const u = world.userByHandle(params.handle) ?? notFound("That profile");
      if (u.blocked.has(userId)) notFound("That profile");
      return json(profile(world, viewer, u));
    },
  },
  {
    method: "POST",
    path: "/api/v1/social/follow",
    handle: ({ world, userId, body }) => {
      const { targetUserId } = parseBody(C.TargetUserBody, body);
      const target = findUser(world, targetUserId);
      if (targetUserId === userId) fail(400, "invalid_input", "You cannot follow yourself.", { reason: "self" });
      if (target.blocked.has(userId)) forbidden("You cannot follow this person.");
      const following = world.user(userId).following;
      if (following.has(targetUserId)) following.delete(targetUserId);
      else following.add(targetUserId);
      return json({ isFollowing: following.has(targetUserId), followerCount: followerCount(world, targetUserId) });
    },
  },
  {
    method: "GET",
    path: "/api/v1/social/block",
    handle: ({ world, userId }) => json({ users: [...world.user(userId).blocked].map((id) => userRef(world.user(id))) }),
  },
  ...(["POST", "DELETE"] as const).map(
    (method): Route => ({
      method,
      path: "/api/v1/social/block",
      handle: ({ world, userId, body }) => {
        const { targetUserId } = parseBody(C.TargetUserBody, body);
        findUser(world, targetUserId);
        if (targetUserId === userId) fail(400, "invalid_input", "You cannot block yourself.", { reason: "self" });
        const viewer = world.user(userId);
        if (method === "POST") {
          viewer.blocked.add(targetUserId);
          viewer.following.delete(targetUserId);
          world.user(targetUserId).following.delete(userId);
        } else {
          viewer.blocked.delete(targetUserId);
        }
        return json({ isBlocked: viewer.blocked.has(targetUserId) });
      },
    }),
  ),
  {
    method: "DELETE",
    path: "/api/v1/connect/devices/:id",
    handle: ({ world, userId, params }) => json({ forgotten: world.forgetDevice(userId, params.id) }),
  },
];
