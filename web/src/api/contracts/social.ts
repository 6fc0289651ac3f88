import { z } from "zod";
import { CatalogItem } from "./catalog.ts";
import { PlaylistDetailResponse } from "./library.ts";
import { count, JamRole, nonEmpty, nullableText, positiveInt, RepeatMode, ShuffleMode, Track } from "./shared.ts";

// Shared listening sessions (jams), blends, friends, profiles, follows, blocks, privacy, devices.

const dayMs = 86_400_000;

export const JamPlaybackMode = z.enum(["local", "remote"]);
export type JamPlaybackMode = z.infer<typeof JamPlaybackMode>;

export const JamStatus = z.enum(["lobby", "active", "paused", "ended", "abandoned"]);
export type JamStatus = z.infer<typeof JamStatus>;

/** A session's join code as the service takes it. */
export const joinCode = z.string().trim().toUpperCase().regex(/^[A-Z0-9]{6,12}$/);

/** A blend's invite code as the service takes it. */
export const blendInviteCode = z.string().trim().regex(/^[A-Za-z0-9_-]{16,48}$/);

export const JamSeed = z.object({
  sessionId: z.string(),
  role: JamRole,
  playbackMode: JamPlaybackMode,
  canControlPlayback: z.boolean(),
  canAddToQueue: z.boolean(),
});
export type JamSeed = z.infer<typeof JamSeed>;

export const JamSnapshot = z.object({
  currentTrackId: nullableText(),
  isPlaying: z.boolean(),
  positionMs: count(),
  serverTimeMs: positiveInt(),
  sequence: count(),
  queue: z.array(z.string()),
  queueIndex: z.number().int(),
  shuffle: ShuffleMode,
  repeatMode: RepeatMode,
  guestsCanControlPlayback: z.boolean(),
  guestsCanAddToQueue: z.boolean(),
});
export type JamSnapshot = z.infer<typeof JamSnapshot>;

export const ActiveJamResponse = z.object({ jam: JamSeed.nullable(), snapshot: JamSnapshot.nullable() });
export type ActiveJamResponse = z.infer<typeof ActiveJamResponse>;

export const CreatedJam = z.object({ publicId: nonEmpty(), joinCode: nonEmpty(), seed: JamSeed });
export type CreatedJam = z.infer<typeof CreatedJam>;

export const JoinedJam = z.object({ publicId: nonEmpty(), seed: JamSeed });
export type JoinedJam = z.infer<typeof JoinedJam>;

export const JamInvite = z.object({
  publicId: nonEmpty(),
  joinCode: nonEmpty(),
  name: nullableText(),
  hostDisplayName: z.string(),
  hostAvatarUrl: nullableText(),
  participantCount: count(),
  viewerIsParticipant: z.boolean(),
  inviteUrl: nonEmpty(),
});
export type JamInvite = z.infer<typeof JamInvite>;

export const JamMember = z.object({
  userId: nonEmpty(),
  handle: z.string(),
  displayName: z.string(),
  avatarUrl: nullableText(),
  role: JamRole,
  isConnected: z.boolean(),
  tracksContributed: count(),
  joinedAtMs: count(),
});
export type JamMember = z.infer<typeof JamMember>;

export const JamRoom = z.object({
  sessionId: nonEmpty(),
  publicId: nonEmpty(),
  joinCode: nonEmpty(),
  name: nullableText(),
  hostUserId: nonEmpty(),
  status: JamStatus,
  viewerRole: JamRole,
  guestsCanControlPlayback: z.boolean(),
  guestsCanAddToQueue: z.boolean(),
  skipVoteRatio: z.number().int().min(1).max(100),
  maxParticipants: positiveInt(),
  inviteUrl: nonEmpty(),
  members: z.array(JamMember),
});
export type JamRoom = z.infer<typeof JamRoom>;

export const JamPermissions = z.object({ guestsCanControlPlayback: z.boolean(), guestsCanAddToQueue: z.boolean() });
export type JamPermissions = z.infer<typeof JamPermissions>;

export const JamTicket = z.object({
  ticket: nonEmpty(),
  expiresAtMs: positiveInt(),
  url: nonEmpty(),
  protocolVersion: positiveInt(),
});
export type JamTicket = z.infer<typeof JamTicket>;

export const CreatedBlend = z.object({ inviteCode: nonEmpty(), inviteUrl: nonEmpty(), playlistId: nullableText() });
export type CreatedBlend = z.infer<typeof CreatedBlend>;

export const JoinedBlend = z.object({ playlistId: nullableText() });
export type JoinedBlend = z.infer<typeof JoinedBlend>;

export const BlendInvite = z.object({
  inviteCode: nonEmpty(),
  inviteUrl: nonEmpty(),
  creatorDisplayName: z.string(),
  creatorAvatarUrl: nullableText(),
  memberDisplayNames: z.array(z.string()),
  memberCount: count(),
  memberLimit: positiveInt(),
  viewerIsMember: z.boolean(),
  playlistId: nullableText(),
});
export type BlendInvite = z.infer<typeof BlendInvite>;

export const BlendSummary = z.object({
  publicId: nonEmpty(),
  name: z.string(),
  status: z.string(),
  memberCount: count(),
  memberNames: z.array(z.string()),
  compatibilityScore: z.number().nullable(),
  lastRefreshedAtMs: count().nullable(),
  playlistId: nullableText(),
  inviteCode: nonEmpty(),
  inviteUrl: nonEmpty(),
});
export type BlendSummary = z.infer<typeof BlendSummary>;

export const BlendsResponse = z.object({ blends: z.array(BlendSummary) });
export type BlendsResponse = z.infer<typeof BlendsResponse>;

export const BlendParticipant = z.object({
  userId: nonEmpty(),
  displayName: z.string(),
  handle: z.string(),
  avatarUrl: nullableText(),
});
export type BlendParticipant = z.infer<typeof BlendParticipant>;

export const BlendInfo = z.object({
  blendId: nonEmpty(),
  participants: z.array(BlendParticipant),
  tasteMatchPercent: z.number().nullable(),
  description: z.string(),
  viewerIsParticipant: z.boolean(),
  isStale: z.boolean(),
  addedByLabels: z.record(z.string(), z.string()),
});
export type BlendInfo = z.infer<typeof BlendInfo>;

/** The playlist query's check: any playlist, a blend carrying its own data. */
export const BlendPlaylistDetail = PlaylistDetailResponse.extend({
  blend: BlendInfo.nullish(),
  suggestions: z.array(CatalogItem).optional(),
});
export type BlendPlaylistDetail = z.infer<typeof BlendPlaylistDetail>;

export const BlendPlaylistRef = z.object({ playlistId: nonEmpty() });
export type BlendPlaylistRef = z.infer<typeof BlendPlaylistRef>;

export const FriendActivityEntry = z.object({
  actorId: nonEmpty(),
  actorName: z.string(),
  actorHandle: nullableText(),
  trackId: nonEmpty(),
  trackTitle: z.string(),
  artistNames: z.array(z.string()),
  artworkUrl: nullableText(),
  positionMs: count(),
  durationMs: count(),
  isPlaying: z.boolean(),
  occurredAtMs: count(),
});
export type FriendActivityEntry = z.infer<typeof FriendActivityEntry>;

export const FriendsActivityResponse = z.object({ entries: z.array(FriendActivityEntry), serverTimeMs: positiveInt() });
export type FriendsActivityResponse = z.infer<typeof FriendsActivityResponse>;

export const FriendListening = z.object({
  userId: z.string(),
  handle: z.string(),
  displayName: z.string(),
  avatarUrl: nullableText(),
  status: z.enum(["playing", "paused", "recent"]),
  track: z
    .object({
      providerTrackId: z.string(),
      title: z.string(),
      artistNames: z.array(z.string()),
      artworkUrl: nullableText(),
      durationMs: count(),
    })
    .nullable(),
  positionMs: count(),
  anchorServerTimeMs: count(),
  platform: nullableText(),
  lastPlayedAt: nullableText(),
  jam: z.object({ joinCode: z.string(), name: nullableText(), participantCount: count() }).nullable(),
});
export type FriendListening = z.infer<typeof FriendListening>;

export const FriendsListeningResponse = z.object({ friends: z.array(FriendListening), serverTimeMs: positiveInt() });
export type FriendsListeningResponse = z.infer<typeof FriendsListeningResponse>;

export const ProfileRestriction = z.enum(["none", "private", "followers", "friends"]);
export type ProfileRestriction = z.infer<typeof ProfileRestriction>;

export const ProfilePlaylist = z.object({
  id: nonEmpty(),
  name: z.string(),
  artworkUrl: nullableText(),
  trackCount: count(),
  visibility: z.string(),
});
export type ProfilePlaylist = z.infer<typeof ProfilePlaylist>;

export const ProfileArtist = z.object({ id: nonEmpty(), name: z.string(), imageUrl: nullableText() });
export type ProfileArtist = z.infer<typeof ProfileArtist>;

export const UserProfile = z.object({
  userId: nonEmpty(),
  handle: z.string(),
  displayName: z.string(),
  bio: nullableText(),
  avatarUrl: nullableText(),
  accentColor: nullableText(),
  bannerUrl: z.string().nullish(),
  isVerified: z.boolean(),
  followerCount: count(),
  followingCount: count(),
  playlistCount: count(),
  isOwner: z.boolean(),
  isFollowing: z.boolean(),
  followsViewer: z.boolean(),
  canFollow: z.boolean(),
  restriction: ProfileRestriction,
  tasteMatchPercent: z.number().nullable(),
  playlists: z.array(ProfilePlaylist),
  topArtists: z.array(ProfileArtist),
  topTracks: z.array(Track),
  recentArtists: z.array(ProfileArtist).optional(),
  isBlockedByViewer: z.boolean().optional(),
});
export type UserProfile = z.infer<typeof UserProfile>;

export const FollowResult = z.object({ isFollowing: z.boolean(), followerCount: count() });
export type FollowResult = z.infer<typeof FollowResult>;

export const UserRef = z.object({
  userId: nonEmpty(),
  handle: z.string(),
  displayName: z.string(),
  avatarUrl: nullableText(),
});
export type UserRef = z.infer<typeof UserRef>;

export const BlockState = z.object({ isBlocked: z.boolean() });
export type BlockState = z.infer<typeof BlockState>;

export const BlockedUsersResponse = z.object({ users: z.array(UserRef) });
export type BlockedUsersResponse = z.infer<typeof BlockedUsersResponse>;

export const PrivacyLevel = z.enum(["public", "followers", "friends", "private"]);
export type PrivacyLevel = z.infer<typeof PrivacyLevel>;

export const ListeningPrivacy = z.object({ listeningActivity: PrivacyLevel, recentlyPlayed: PrivacyLevel });
export type ListeningPrivacy = z.infer<typeof ListeningPrivacy>;

export const ListeningPrivacyPatch = ListeningPrivacy.partial();
export type ListeningPrivacyPatch = z.infer<typeof ListeningPrivacyPatch>;

export const DeviceForgotten = z.object({ forgotten: z.boolean() });
export type DeviceForgotten = z.infer<typeof DeviceForgotten>;

/** Body of the presence report (the now-playing path of the legacy fetch). */
export const PresenceReport = z.object({
  trackId: z.string().trim().min(1).max(200).nullable(),
  positionMs: z.number().int().min(0).max(dayMs),
  durationMs: z.number().int().min(0).max(dayMs),
  isPlaying: z.boolean(),
  deviceId: z.string().uuid().nullable(),
  contextType: z.string().max(32),
  contextId: z.string().max(200).nullable(),
});
export type PresenceReport = z.infer<typeof PresenceReport>;

// Request bodies the service declares.

export const CreateJamBody = z.object({ name: z.string().trim().min(1).max(60).optional() });
export const JoinJamBody = z.object({ joinCode, playbackMode: JamPlaybackMode });
export const JamPermissionsPatch = JamPermissions.partial().refine(
  (p) => p.guestsCanControlPlayback !== undefined || p.guestsCanAddToQueue !== undefined,
  { message: "at least one permission is required" },
);
export const TargetUserBody = z.object({ targetUserId: z.string().uuid() });
export const KickJamBody = z.object({ userId: z.string().uuid() });
export const JoinBlendBody = z.object({ inviteCode: blendInviteCode });
