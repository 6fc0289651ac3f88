// The jam the user is in, summed up for the side panel and the jam screen: the room, its members
// and whether it plays. Null when the user is in no jam.
import { useQuery } from "@tanstack/react-query";
import { activeJamQuery, apiEndpoints, queryClient, unwrapResult } from "@/api";
import { socialKeys } from "./keys";

async function activeJamSummary(userId: string) {
  // Always asked afresh: the summary is refetched right after a jam starts, is joined or ends,
  // and a cached "no jam" from before would hide the change.
  const active = await queryClient.fetchQuery({ ...activeJamQuery, staleTime: 0 });
  if (active.jam === null) return null;
  const room = unwrapResult(await apiEndpoints.fetchJamRoom());
  return {
    sessionId: room.sessionId,
    publicId: room.publicId,
    name: room.name,
    joinCode: room.joinCode,
    status: room.status,
    role: room.viewerRole,
    participantCount: room.members.length,
    isPlaying: active.snapshot?.isPlaying ?? false,
    guestsCanControlPlayback: room.guestsCanControlPlayback,
    guestsCanAddToQueue: room.guestsCanAddToQueue,
    hostUserId: room.hostUserId,
    viewerId: userId,
    members: room.members.map(({ userId: memberId, handle, displayName, avatarUrl, role, isConnected }) => ({
      userId: memberId,
      handle,
      displayName,
      avatarUrl,
      role,
      isConnected,
    })),
  };
}

export type ActiveJamSummary = NonNullable<Awaited<ReturnType<typeof activeJamSummary>>>;

export const useActiveJamSummary = (userId: string) =>
  useQuery({ queryKey: socialKeys.jamSummary(userId), queryFn: () => activeJamSummary(userId) });
