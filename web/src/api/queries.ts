// The shared reads of the query cache: one definition per key, used by hooks, prefetching
// and invalidation alike.
import { queryOptions, useQuery } from "@tanstack/react-query";
import type { StatsPeriod } from "./contracts";
import { fetchImportOverview, fetchMe, fetchOnboardingOptions, fetchAccountSecurity, fetchDiscordSettings } from "./endpoints/account";
import { fetchCapsule, fetchCapsuleMonths } from "./endpoints/insights";
import { fetchStats } from "./endpoints/outside";
import { fetchActiveJam, fetchBlends, fetchFriendsActivity, fetchJamRoom, fetchProfile } from "./endpoints/social";
import { queryClient, unwrapResult } from "./queryClient";

export const meStaleTimeMs = 300_000;

export const meQuery = queryOptions({
  queryKey: ["me"],
  queryFn: async () => unwrapResult(await fetchMe()),
  staleTime: meStaleTimeMs,
});

export const useMe = () => useQuery(meQuery);
export const usePreferences = () => useQuery({ ...meQuery, select: (me) => me.preferences });

export const useStatsQuery = (period: StatsPeriod) =>
  useQuery({ queryKey: ["stats", period], queryFn: async () => unwrapResult(await fetchStats(period)) });

export const useCapsuleQuery = (periodKey: string) =>
  useQuery({ queryKey: ["capsule", periodKey], queryFn: async () => unwrapResult(await fetchCapsule(periodKey)) });

export const useCapsuleMonthsQuery = () =>
  useQuery({ queryKey: ["capsule-months"], queryFn: async () => unwrapResult(await fetchCapsuleMonths()) });

export const useImportOverviewQuery = () =>
  useQuery({ queryKey: ["import"], queryFn: async () => unwrapResult(await fetchImportOverview()) });

export const activeJamQuery = queryOptions({
  queryKey: ["jam", "active"],
  queryFn: async () => unwrapResult(await fetchActiveJam()),
});

async function activeJamSummary(userId: string) {
  // Always asked afresh: the summary is refetched right after a jam starts, is joined or ends,
  // and a cached "no jam" from before would hide the change.
  const active = await queryClient.fetchQuery({ ...activeJamQuery, staleTime: 0 });
  if (active.jam === null) return null;
  const room = unwrapResult(await fetchJamRoom());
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
  useQuery({ queryKey: ["jam", "active", "summary", userId], queryFn: () => activeJamSummary(userId) });

export const useBlendsQuery = () => useQuery({ queryKey: ["blends"], queryFn: async () => unwrapResult(await fetchBlends()) });

export const useFriendsActivityQuery = () =>
  useQuery({ queryKey: ["friends", "activity"], queryFn: async () => unwrapResult(await fetchFriendsActivity(30)) });

export const useProfileQuery = (handle: string) =>
  useQuery({
    queryKey: ["profile", handle],
    queryFn: async () => unwrapResult(await fetchProfile(handle)),
    enabled: handle !== "",
  });

export const useAccountSecurityQuery = () =>
  useQuery({ queryKey: ["account", "security"], queryFn: async () => unwrapResult(await fetchAccountSecurity()) });

export const useDiscordSettingsQuery = () =>
  useQuery({ queryKey: ["account", "discord"], queryFn: async () => unwrapResult(await fetchDiscordSettings()) });

export const useOnboardingOptionsQuery = () =>
  useQuery({ queryKey: ["onboarding", "options"], queryFn: async () => unwrapResult(await fetchOnboardingOptions()) });
