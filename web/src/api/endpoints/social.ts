// Shared listening sessions, blends, friends, profiles and devices.
import {
  ActiveJamResponse,
  BlendInvite,
  BlendPlaylistRef,
  BlendsResponse,
  BlockedUsersResponse,
  BlockState,
  CreatedBlend,
  CreatedJam,
  DeviceForgotten,
  FollowResult,
  FriendsActivityResponse,
  FriendsListeningResponse,
  JamInvite,
  JamPermissions,
  JamRoom,
  JamTicket,
  JoinedBlend,
  JoinedJam,
  OkResponse,
  UserProfile,
  type JamPlaybackMode,
} from "../contracts";
import { apiPath, call } from "./call";

export const createJam = (name?: string | null) =>
  call("/api/v1/jam", CreatedJam, { method: "POST", body: name ? { name } : {} });

export const joinJam = (joinCode: string, playbackMode: JamPlaybackMode) =>
  call("/api/v1/jam/join", JoinedJam, { method: "POST", body: { joinCode, playbackMode } });

export const fetchJamInvite = (code: string) => call("/api/v1/jam/invite", JamInvite, { query: { code } });

export const fetchActiveJam = () => call("/api/v1/jam/active", ActiveJamResponse);

export const fetchJamRoom = () => call("/api/v1/jam/room", JamRoom);

export const updateJamPermissions = (patch: Partial<JamPermissions>) =>
  call("/api/v1/jam/permissions", JamPermissions, { method: "PATCH", body: patch });

export const kickJamParticipant = (userId: string) =>
  call("/api/v1/jam/kick", OkResponse, { method: "POST", body: { userId } });

export const leaveJam = () => call("/api/v1/jam/leave", OkResponse, { method: "POST" });

export const endJam = () => call("/api/v1/jam/end", OkResponse, { method: "POST" });

export const requestJamTicket = () => call("/api/v1/jam/ticket", JamTicket, { method: "POST" });

export const fetchBlends = () => call("/api/v1/blend", BlendsResponse);

export const createBlend = () => call("/api/v1/blend", CreatedBlend, { method: "POST", change: "a new blend" });

export const joinBlend = (inviteCode: string) =>
  call("/api/v1/blend/join", JoinedBlend, { method: "POST", body: { inviteCode }, change: "a blend you joined" });

export const fetchBlendInvite = (code: string) => call("/api/v1/blend/invite", BlendInvite, { query: { code } });

export const resolveBlendPlaylist = (id: string) =>
  call(apiPath`/api/v1/blend/${id}/playlist`, BlendPlaylistRef, { method: "POST" });

export const removeBlend = (id: string) => call(apiPath`/api/v1/blend/${id}`, OkResponse, { method: "DELETE", change: "a removed blend" });

export const defaultFriendsActivityLimit = 40;

export const fetchFriendsActivity = (limit: number = defaultFriendsActivityLimit) =>
  call("/api/v1/friends/activity", FriendsActivityResponse, { query: { limit } });

export const fetchFriendsListening = () => call("/api/v1/friends/listening", FriendsListeningResponse);

export const fetchProfile = (handle: string) => call(apiPath`/api/v1/profiles/${handle}`, UserProfile);

export const toggleFollow = (targetUserId: string) =>
  call("/api/v1/social/follow", FollowResult, { method: "POST", body: { targetUserId }, change: "a follow" });

export const fetchBlockedUsers = () => call("/api/v1/social/block", BlockedUsersResponse);

/** Blocking and unblocking share the path and body; only the method differs. */
export const setUserBlocked = (targetUserId: string, blocked: boolean) =>
  call("/api/v1/social/block", BlockState, {
    method: blocked ? "POST" : "DELETE",
    body: { targetUserId },
    change: blocked ? "a blocked account" : "an unblocked account",
  });

export const forgetConnectDevice = (id: string) =>
  call(apiPath`/api/v1/connect/devices/${id}`, DeviceForgotten, { method: "DELETE", change: "a forgotten device" });
